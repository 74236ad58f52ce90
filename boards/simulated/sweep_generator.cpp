/*
 * Moves an output potential along a sweep in exact integer steps. start(), or releasing a hold at
 * standby, puts the output at Begin. advance() then compares the position with the target of the
 * current phase, spends the ticks that leg needs and lets next_phase() choose the next leg. Phase,
 * position and cycle count carry over between calls, so a sweep can be run in pieces. Settings are
 * read at each step, not copied at the start.
 */
#include "boards/simulated/sweep_generator.h"

#include <algorithm>

namespace kurvo {

namespace {

// One potential fits 32 bits, but the distance between two can reach 65535 * 65535 = 4294836225,
// so the arithmetic is 64-bit.
int64_t units(int16_t code)
{
    return int64_t{code} * SweepGenerator::kUnitsPerCode;
}

// Plain division rounds toward zero, which is the wrong way below 0: -7233 / 65535 gives 0, this
// gives -1.
int64_t floor_div(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

SweepGenerator::SweepGenerator(const SweepSettings& initial)
    : settings(initial), position_(units(initial.rest))
{
}

void SweepGenerator::start()
{
    phase_ = Phase::standby;
    position_ = units(settings.rest);
    cycle_ = 0;
    if (!held_) {
        begin_sweep();
    }
}

void SweepGenerator::stop()
{
    phase_ = Phase::idle;
    // A hold belongs to one sweep; a later start without a hold begins at once.
    held_ = false;
}

void SweepGenerator::hold(bool on)
{
    held_ = on;
    // Releasing a hold in mid-sweep must not restart it; advance() then goes on from the same
    // position.
    if (!on && phase_ == Phase::standby) {
        begin_sweep();
    }
}

void SweepGenerator::begin_sweep()
{
    position_ = units(settings.begin);
    phase_ = Phase::first_leg;
    cycle_ = 1;
}

bool SweepGenerator::sweeping() const
{
    return phase_ == Phase::first_leg || phase_ == Phase::second_leg ||
           phase_ == Phase::return_leg || phase_ == Phase::to_end;
}

bool SweepGenerator::falling() const
{
    const bool falls_first = settings.dir != 0;
    switch (phase_) {
    case Phase::first_leg:
    case Phase::return_leg:
        return falls_first;
    case Phase::second_leg:
        return !falls_first;
    case Phase::to_end:
        return !to_end_rising_;
    default:
        return false;
    }
}

int64_t SweepGenerator::target_units() const
{
    const bool falls_first = settings.dir != 0;
    switch (phase_) {
    case Phase::first_leg:
        return units(falls_first ? settings.low : settings.high);
    case Phase::second_leg:
        return units(falls_first ? settings.high : settings.low);
    case Phase::return_leg:
        return units(settings.begin);
    default:
        return units(settings.end);
    }
}

// The direction comes from the phase, not from the side the target is on. Rising first with HIGH 5
// and LOW 8, the second leg falls from 5 toward 8, counts as beyond it and only turns.
bool SweepGenerator::at_or_beyond_target() const
{
    const int64_t target = target_units();
    return falling() ? position_ <= target : position_ >= target;
}

bool SweepGenerator::next_phase()
{
    switch (phase_) {
    case Phase::first_leg:
        phase_ = Phase::second_leg;
        return false;
    case Phase::second_leg:
        phase_ = Phase::return_leg;
        return false;
    case Phase::return_leg:
        if (settings.times > 0 && cycle_ >= settings.times) {
            // Already at End: keep the last direction for the one tick left.
            const int64_t end = units(settings.end);
            // Must come before phase_ changes, because falling() still has to answer for the
            // return leg.
            to_end_rising_ = end != position_ ? end > position_ : !falling();
            phase_ = Phase::to_end;
            return false;
        }
        ++cycle_;
        phase_ = Phase::first_leg;
        return true;
    case Phase::to_end:
        phase_ = Phase::done;
        return false;
    default:
        return false;
    }
}

void SweepGenerator::advance(int64_t ticks)
{
    // A rate of 0 has to leave here, since the rate is a divisor below.
    if (ticks <= 0 || held_ || settings.rate == 0) {
        return;
    }
    const int64_t rate = settings.rate;
    bool seen_cycle_start = false;
    int64_t cycle_start_position = 0;
    int64_t ticks_left_at_cycle_start = 0;

    while (ticks > 0 && sweeping()) {
        // A tick moves toward the target, stopping on it, and turns once
        // the output is at or beyond it; a leg that starts there only turns.
        if (at_or_beyond_target()) {
            --ticks;
        } else {
            const int64_t target = target_units();
            const int64_t distance = target > position_ ? target - position_ : position_ - target;
            // Rounded up, as the last tick may be a short one: distance 65535 at rate 40000 needs
            // 2 ticks.
            const int64_t needed = (distance + rate - 1) / rate;
            if (ticks < needed) {
                // ticks * rate < distance + rate: no overflow.
                position_ += falling() ? -ticks * rate : ticks * rate;
                return;
            }
            position_ = target;
            ticks -= needed;
        }
        if (!next_phase()) {
            continue;
        }
        // A cycle that starts where the previous one did repeats it tick
        // for tick, so whole cycles are skipped while they fit.
        if (seen_cycle_start && cycle_start_position == position_) {
            // Every phase costs at least one tick, so the period is never 0. With Begin and LOW 0,
            // HIGH 10, rising at one code per tick, it is 10 + 10 + 1 = 21.
            const int64_t period = ticks_left_at_cycle_start - ticks;
            int64_t skipped = ticks / period;
            if (settings.times > 0) {
                // The last cycle is left to run normally, so that next_phase() can lead it to End:
                // at cycle 3 of 5 at most 2 are skipped.
                skipped = std::min<int64_t>(skipped, settings.times - cycle_);
            }
            cycle_ += skipped;
            ticks -= skipped * period;
        }
        seen_cycle_start = true;
        cycle_start_position = position_;
        ticks_left_at_cycle_start = ticks;
    }
}

int64_t SweepGenerator::output_code() const
{
    // Adding half a code before flooring rounds to nearest: -40000 + 32767 = -7233 gives code -1.
    return floor_div(position_ + kUnitsPerCode / 2, kUnitsPerCode);
}

}  // namespace kurvo
