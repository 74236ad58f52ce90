#pragma once

#include <string>

namespace kurvo {

struct MainWindow;

// Each command to the companion waits at most the link's time-out of 200
// tenths of a second.
constexpr int kTriggerTimeoutMs = 20000;

// Tells the companion program to continue and to save its data as the next
// numbered trigger file. The command only starts the trigger: the ticks take
// the companion's answers (advance_trigger), so the window goes on
// measuring while it waits. A companion that cannot be reached, rejects a
// command or does not answer in time is reported and the trigger ends.
void send_trigger(MainWindow& window);

// Run by every tick: takes the companion's answer to the command that
// waits, sends the next one, or ends the trigger at its time-out.
void advance_trigger(MainWindow& window);

// While a trigger waits, a second trigger, a save and a close are refused:
// tells the operator that `what_then` ("保存して" ...) has to wait and
// returns true. Returns false when no trigger waits.
bool refuse_while_trigger_waits(MainWindow& window, const std::string& what_then);

}  // namespace kurvo
