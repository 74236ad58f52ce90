#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace kurvo {

// A calendar date and a time of day, as the local clock shows it.
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The only source of time in the program. Tests inject a hand-driven clock,
// the program uses SystemClock.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary start; drives the board's sweep.
    virtual std::chrono::microseconds steady_now() const = 0;
    // Wall-clock date and time in the local time zone.
    virtual DateTime local_now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::microseconds steady_now() const override;
    DateTime local_now() const override;
    // Seconds since the epoch, where a run on simulated time starts.
    std::time_t calendar_now() const;
};

// A number that differs from one start of the program to the next, from the
// clock's present time: the seed of what must not repeat between runs.
uint64_t seed_from(const Clock& clock);

}  // namespace kurvo
