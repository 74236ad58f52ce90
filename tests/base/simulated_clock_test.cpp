#include "base/simulated_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kurvo {
namespace {

// Local time zones differ from UTC by whole minutes, so a start on a whole
// UTC minute is on a whole local minute too.
TEST(SimulatedClockTest, LocalTimeAdvancesWithTheSimulatedTime)
{
    constexpr std::time_t kWholeMinute = 1797750000;
    SimulatedClock clock(kWholeMinute);
    const DateTime start = clock.local_now();
    EXPECT_EQ(start.second, 0);
    EXPECT_EQ(clock.steady_now().count(), 0);

    clock.advance(std::chrono::milliseconds(61500));
    const DateTime later = clock.local_now();
    EXPECT_EQ(clock.steady_now(), std::chrono::milliseconds(61500));
    EXPECT_EQ(later.second, 1);
    EXPECT_EQ(later.minute, (start.minute + 1) % 60);

    clock.advance(std::chrono::hours(24));
    const DateTime next_day = clock.local_now();
    EXPECT_EQ(next_day.minute, later.minute);
    EXPECT_NE(next_day.day, later.day);
}

}  // namespace
}  // namespace kurvo
