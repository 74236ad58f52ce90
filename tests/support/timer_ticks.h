#pragma once

#include <chrono>

#include "app/acquisition.h"
#include "state/main_window.h"
#include "tests/support/fake_window.h"

namespace kurvo::testing {

// One timer event after one timer interval of board time: the tick, then
// what it queued for after its return. The clock is any the test advances
// by hand (ManualClock, SimulatedClock).
template <typename HandClock>
void timer_tick(MainWindow& window, HandClock& clock, FakeWindow& ui)
{
    clock.advance(std::chrono::milliseconds(kTimerIntervalMs));
    acquisition_tick(window);
    ui.run_posted();
}

// Ticks until the sweep has ended by itself, at most `limit` ticks so that
// a fault cannot hang the test; returns the ticks run.
template <typename HandClock>
int tick_until_sweep_ends(MainWindow& window, HandClock& clock, FakeWindow& ui, int limit)
{
    int ticks = 0;
    while (window.state.sweep_running != 0 && ticks < limit) {
        timer_tick(window, clock, ui);
        ++ticks;
    }
    return ticks;
}

}  // namespace kurvo::testing
