#pragma once

namespace kurvo {

struct MainWindow;

// Each command to the companion waits at most the link's time-out of 200
// tenths of a second.
constexpr int kTriggerTimeoutMs = 20000;

// Tells the companion program to continue and to save its data as the next
// numbered trigger file. A companion that cannot be reached, rejects a
// command or does not answer in time is reported and the command ends.
void send_trigger(MainWindow& window);

// Lets the operator choose a file in the main window's file dialog; its
// folder becomes the prefix of the trigger file names.
void choose_trigger_directory(MainWindow& window);

}  // namespace kurvo
