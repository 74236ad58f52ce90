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
// The View menu's commands and their toolbar buttons: the zoom step, with
// what stands in the middle of the plot kept there, then a new layout.
void expand_horizontal_command(MainWindow& window);
void shrink_horizontal_command(MainWindow& window);
void expand_vertical_command(MainWindow& window);
void shrink_vertical_command(MainWindow& window);
// Home: the sweep window, LOW to HIGH and the current range's span.
void home_command(MainWindow& window);
// 全体表示: the live trace and the overlays.
void fit_command(MainWindow& window);

}  // namespace kurvo
