#pragma once

namespace kurvo {

struct MainWindow;

// 保持 / 再開 (IDM_CONTROLHOLD, HoldButton): holds the running sweep where it
// is, or lets it go on from there. The run stays one run: the board keeps its
// direction and cycle, and the ticks keep reading but record nothing.
void hold_or_resume(MainWindow& window);

// The hold command is there only while a run is.
void enable_hold_command(MainWindow& window, bool running);

// At the release of a run, the board stands at its begin potential: it is
// held there for the quiet time (and for a hold the operator made already).
void begin_quiet_time(MainWindow& window);

// Every tick of a run: counts the quiet time down, lets the sweep start when
// it is over, and shows the hold or the time left in the status bar. True
// while nothing may be recorded.
bool sweep_held(MainWindow& window);

// The run ends, held or not: the hold and the quiet time end with it.
void end_hold(MainWindow& window);

}  // namespace kurvo
