#pragma once

#include <chrono>
#include <ctime>

#include "base/clock.h"

namespace kurvo {

// A clock that moves only when told to, for runs on simulated time: the
// monotonic time starts at 0 and the local date and time start at a given
// moment and advance with it.
class SimulatedClock final : public Clock {
public:
    explicit SimulatedClock(std::time_t start);

    std::chrono::microseconds steady_now() const override { return now_; }
    DateTime local_now() const override;

    void advance(std::chrono::microseconds step) { now_ += step; }

private:
    std::time_t start_;
    std::chrono::microseconds now_{0};
};

}  // namespace kurvo
