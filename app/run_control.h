#pragma once

#include "state/window_ports.h"

namespace kurvo {

struct MainWindow;

// Whether a run asks the operator to switch the instrument on at its start
// and off at its end: a series asks once, before its first run and after
// its last.
enum class SwitchPrompt { ask, skip };

void start_run(MainWindow& window, SwitchPrompt prompt = SwitchPrompt::ask);
void stop_run(MainWindow& window, SwitchPrompt prompt = SwitchPrompt::ask);

// OptionButton: starts or stops the driver's sweep, nothing else.
void toggle_driver_sweep(MainWindow& window);

void open_sweep_settings(MainWindow& window);

// A marker dropped on the plot at view x.
void drop_marker_on_plot(MainWindow& window, Control dragged, double x);
// A marker dropped on another marker.
void drop_marker_on_marker(MainWindow& window, Control target, Control dragged);
void double_click_marker(MainWindow& window, Control marker);

}  // namespace kurvo
