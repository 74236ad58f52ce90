#pragma once

#include <chrono>

#include "base/clock.h"

namespace kurvo::testing {

// A clock that moves only when the test says so, or by a step each time it
// is read (work that takes time, such as a save).
class ManualClock final : public Clock {
public:
    std::chrono::microseconds steady_now() const override
    {
        now_ += step_on_read_;
        return now_;
    }
    DateTime local_now() const override { return date_time_; }

    void advance(std::chrono::microseconds step) { now_ += step; }
    void advance_on_each_read(std::chrono::microseconds step) { step_on_read_ = step; }
    void set_local(DateTime value) { date_time_ = value; }

private:
    mutable std::chrono::microseconds now_{0};
    std::chrono::microseconds step_on_read_{0};
    DateTime date_time_{2026, 12, 20, 9, 30, 5};
};

}  // namespace kurvo::testing
