#include "base/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/manual_clock.h"

namespace kurvo {
namespace {

// Two starts of the program differ in their monotonic time or their date
// and time, and so in their seeds.
TEST(ClockSeedTest, DiffersWithTheTime)
{
    testing::ManualClock clock;
    const uint64_t first = seed_from(clock);
    EXPECT_EQ(seed_from(clock), first);
    clock.advance(std::chrono::microseconds(1));
    const uint64_t a_moment_later = seed_from(clock);
    EXPECT_NE(a_moment_later, first);
    clock.set_local({2026, 12, 20, 9, 30, 6});
    EXPECT_NE(seed_from(clock), a_moment_later);
    // A reboot starts the monotonic time again; the date tells the starts apart.
    testing::ManualClock next_day;
    next_day.set_local({2026, 12, 21, 9, 30, 5});
    EXPECT_NE(seed_from(next_day), first);
}

}  // namespace
}  // namespace kurvo
