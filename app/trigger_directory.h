#pragma once

namespace kurvo {

struct MainWindow;

// Lets the operator choose a file in the main window's file dialog; its
// folder becomes the prefix of the trigger file names.
void choose_trigger_directory(MainWindow& window);

}  // namespace kurvo
