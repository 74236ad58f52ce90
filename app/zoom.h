#pragma once

namespace kurvo {

struct MainWindow;
struct ViewRecord;

// Zoom steps go from -8 to 8; each step is a factor of √2.
constexpr int kMinZoomStep = -8;
constexpr int kMaxZoomStep = 8;

void expand_horizontal(ViewRecord& view);
void shrink_horizontal(ViewRecord& view);
void expand_vertical(ViewRecord& view);
void shrink_vertical(ViewRecord& view);
// Step 1 on both axes (the home position), not the startup step 0.
void reset_zoom(ViewRecord& view);

// The View menu's commands and their toolbar buttons: the zoom step, then
// a new layout of the plot.
void expand_horizontal_command(MainWindow& window);
void shrink_horizontal_command(MainWindow& window);
void expand_vertical_command(MainWindow& window);
void shrink_vertical_command(MainWindow& window);
// Home: zoom step 1 on both axes and both scroll bars back to 0.
void home_command(MainWindow& window);

}  // namespace kurvo
