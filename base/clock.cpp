/*
 * Reads the platform's monotonic and wall clocks, and packs both readings of a clock into one
 * seed.
 */
#include "base/clock.h"

#include <ctime>

namespace kurvo {

std::chrono::microseconds SystemClock::steady_now() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::time_t SystemClock::calendar_now() const
{
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

DateTime SystemClock::local_now() const
{
    const std::time_t now = calendar_now();
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec};
}

uint64_t seed_from(const Clock& clock)
{
    const DateTime t = clock.local_now();
    // Not a true day count: giving every month 31 days is enough to keep different dates on
    // different numbers.
    const uint64_t days = (static_cast<uint64_t>(t.year) * 12 + t.month) * 31 + t.day;
    const uint64_t seconds = ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
    // The monotonic time tells apart two starts within one second.
    return seconds * 1000000 + static_cast<uint64_t>(clock.steady_now().count());
}

}  // namespace kurvo
