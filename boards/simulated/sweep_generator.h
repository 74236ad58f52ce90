#pragma once

#include <cstdint>

namespace kurvo {

// The board's potential program: standby, begin, the two turning
// potentials, the end potential, the rate and the cycle count. All
// potentials are output codes; the position is kept in 1/65535 code so
// that a rate code moves the output by rate/65535 code per tick exactly.
struct SweepSettings {
    int16_t rest = 0;
    int16_t begin = 0;
    int16_t end = 0;
    int16_t low = 0;
    int16_t high = 0;
    uint16_t rate = 0;   // 65535: one output code per tick
    int16_t times = 1;   // > 0 a count, <= 0 endless
    int16_t dir = 0;     // 0 rising first, anything else falling first
    // Kept with the program for the program, which holds the sweep at
    // Begin this long before it starts; the generator itself does not use it.
    int32_t quiet_ms = 0;
};

// Sweep generator 0 of the board, advanced tick by tick. A cycle runs from
// Begin to the first turning potential, to the other one and back to
// Begin; after the last cycle the output goes to End and the sweep ends.
// Each tick moves the output by the rate toward the current target and
// makes at most one phase change, so degenerate settings (LOW above HIGH,
// Begin outside LOW..HIGH, a zero range) cannot stall a tick.
class SweepGenerator {
public:
    static constexpr int64_t kUnitsPerCode = 65535;

    // Before the first start the output stands at the standby potential.
    explicit SweepGenerator(const SweepSettings& initial = {});

    SweepSettings settings;

    // Puts out the standby potential and waits for the release; begins
    // at once when not held.
    void start();
    // Ends the sweep where the output is and drops the hold.
    void stop();
    void hold(bool on);

    // Runs the given number of ticks; held time and a rate of 0 change
    // nothing. Whole legs and repeated identical cycles are jumped over,
    // so a gap of millions of ticks costs a few steps.
    void advance(int64_t ticks);

    bool active() const { return phase_ != Phase::idle && phase_ != Phase::done; }
    bool held() const { return held_; }
    // 1 for the first cycle, counting up; 0 before the first release.
    int64_t cycle() const { return cycle_; }
    bool falling() const;
    int64_t position_units() const { return position_; }
    // Position rounded to the nearest output code.
    int64_t output_code() const;

private:
    enum class Phase { idle, standby, first_leg, second_leg, return_leg, to_end, done };

    bool sweeping() const;
    int64_t target_units() const;
    bool at_or_beyond_target() const;
    void begin_sweep();
    // Moves to the next phase; true when this completed a cycle and the
    // next one begins.
    bool next_phase();

    Phase phase_ = Phase::idle;
    bool held_ = false;
    bool to_end_rising_ = false;
    int64_t position_ = 0;
    int64_t cycle_ = 0;
};

}  // namespace kurvo
