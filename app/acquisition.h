#pragma once

namespace kurvo {

struct MainWindow;

// IntTimer's tick, every 50 ms for the life of the window: reads X and Y,
// releases the hold of a starting run, records by time or by change (not
// while the run is held), extends the trace, takes the answer a trigger
// waits for and ends the run when the driver's sweep is over.
void acquisition_tick(MainWindow& window);

}  // namespace kurvo
