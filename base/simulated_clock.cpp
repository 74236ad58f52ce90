/*
 * Derives the local date and time from the start moment plus the time advanced so far, in the
 * process's time zone.
 */
#include "base/simulated_clock.h"

namespace kurvo {

SimulatedClock::SimulatedClock(std::time_t start) : start_(start) {}

DateTime SimulatedClock::local_now() const
{
    // The cast truncates: 1,999,999 µs advanced still counts as 1 s.
    const std::time_t now =
        start_ + static_cast<std::time_t>(
                     std::chrono::duration_cast<std::chrono::seconds>(now_).count());
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace kurvo
