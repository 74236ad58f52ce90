#pragma once

#include <cstdint>

namespace kurvo {

struct MainWindow;

// The longest quiet time the sweep dialog takes: an hour.
constexpr int32_t kLongestQuietMs = 3600 * 1000;

// The quiet time before a sweep, in milliseconds. The board keeps it with its
// sweep program when its driver can; otherwise the program keeps it in its
// settings file (QuietTime, in seconds).
bool board_keeps_quiet_time(MainWindow& window);
int32_t quiet_time_ms(MainWindow& window);
void set_quiet_time_ms(MainWindow& window, int32_t milliseconds);

}  // namespace kurvo
