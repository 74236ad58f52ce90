#pragma once

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// Creates the sample arrays and the cycle table once, at startup.
void create_sample_store(MeasurementState& state);

// Empties the store: counters to 0, run flag off, nothing of an opened file,
// untitled caption, repaint, "100.0%" free. The arrays keep their contents
// and the modified flag stays.
void clear_measurement(MainWindow& window);

// "#0.0%" text of the store's free share.
void show_free_share(MainWindow& window);

}  // namespace kurvo
