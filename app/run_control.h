#pragma once

#include "state/window_ports.h"

namespace kurvo {

struct MainWindow;

void start_run(MainWindow& window);
void stop_run(MainWindow& window);

// OptionButton: starts or stops the driver's sweep, nothing else.
void toggle_driver_sweep(MainWindow& window);

void open_sweep_settings(MainWindow& window);

// A marker dropped on the plot at view x.
void drop_marker_on_plot(MainWindow& window, Control dragged, double x);
// A marker dropped on another marker.
void drop_marker_on_marker(MainWindow& window, Control target, Control dragged);
void double_click_marker(MainWindow& window, Control marker);

}  // namespace kurvo
