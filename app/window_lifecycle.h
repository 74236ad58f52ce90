#pragma once

namespace kurvo {

struct MainWindow;

// Runs when the main window is created; the last step enables IntTimer.
void startup(MainWindow& window);

// Runs on every close request; returns false when the close is refused.
bool close_query(MainWindow& window);

// Runs when the main window is destroyed: driver closed, settings written.
void shutdown(MainWindow& window);

}  // namespace kurvo
