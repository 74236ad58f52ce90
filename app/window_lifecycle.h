#pragma once

namespace kurvo {

struct MainWindow;

// Runs when the main window is created; the last step enables IntTimer.
void startup(MainWindow& window);

// Runs on every close request; returns false when the close is refused.
bool close_query(MainWindow& window);

// Runs when the main window is destroyed: driver closed, settings written.
void shutdown(MainWindow& window);

// A close that cannot ask anything (the session ends, the program is told
// to stop): a sweep on the board is stopped, an unsaved measurement keeps
// its journal for the next start to offer, and shutdown runs. Nothing of
// the window may run afterwards.
void close_without_asking(MainWindow& window);

}  // namespace kurvo
