#pragma once

#include "state/window_ports.h"

namespace kurvo {

struct MainWindow;

// Runs the command of a menu item or toolbar button; a toolbar button runs
// exactly the command of its menu item. Commands that arrive while a data
// file is being written are ignored.
void run_command(MainWindow& window, Control source);

}  // namespace kurvo
