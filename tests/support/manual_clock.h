#pragma once

#include <chrono>

#include "base/clock.h"

namespace kurvo::testing {

// A clock that moves only when the test says so.
class ManualClock final : public Clock {
public:
    std::chrono::microseconds steady_now() const override { return now_; }
    DateTime local_now() const override { return date_time_; }

    void advance(std::chrono::microseconds step) { now_ += step; }
    void set_local(DateTime value) { date_time_ = value; }

private:
    std::chrono::microseconds now_{0};
    DateTime date_time_{2026, 12, 20, 9, 30, 5};
};

}  // namespace kurvo::testing
