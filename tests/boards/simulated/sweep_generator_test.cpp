/*
 * Checks the sweep generator by tick counts alone, with no clock or board, against positions that
 * can be worked out by hand. A small sweep that moves one code per tick serves the traced tests,
 * so a tick number translates directly into an output code. The remaining tests cover fractional
 * rates, long jumps and odd ranges. Order matters throughout: a hold set before start() gives the
 * standby, while a hold set later freezes the sweep where it is.
 */
#include "boards/simulated/sweep_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kurvo {
namespace {

// Standby 100, begin 10, end 5, turning at 0 and 20, one code per tick:
// 40 ticks per cycle.
SweepSettings small_sweep(int16_t times, int16_t dir)
{
    SweepSettings s;
    s.rest = 100;
    s.begin = 10;
    s.end = 5;
    s.low = 0;
    s.high = 20;
    // Positions are counted in 65535ths of a code and the rate is what each tick adds, so 65535
    // moves exactly one code per tick.
    s.rate = 65535;
    s.times = times;
    s.dir = dir;
    return s;
}

struct Checkpoint {
    int64_t tick;  // ticks since the release
    int64_t output;
    bool falling;
    int64_t cycle;
    bool active;
};

// The checkpoints hold ticks since the release but advance() takes a distance, so each step
// advances by the difference. The generator must stand at its release on entry and the ticks must
// not decrease. A first point at tick 0 advances by nothing and reads the state right after the
// release.
void expect_trace(SweepGenerator& sweep, const std::vector<Checkpoint>& trace)
{
    int64_t now = 0;
    for (const Checkpoint& point : trace) {
        sweep.advance(point.tick - now);
        now = point.tick;
        SCOPED_TRACE("tick " + std::to_string(point.tick));
        EXPECT_EQ(sweep.output_code(), point.output);
        EXPECT_EQ(sweep.falling(), point.falling);
        EXPECT_EQ(sweep.cycle(), point.cycle);
        EXPECT_EQ(sweep.active(), point.active);
    }
}

TEST(SweepGeneratorTest, StandsByHeldThenRunsTwoCyclesAndGoesToEnd)
{
    SweepGenerator sweep(small_sweep(2, 0));
    EXPECT_FALSE(sweep.active());
    EXPECT_EQ(sweep.cycle(), 0);

    // With the hold set before start(), the sweep waits at the standby code in cycle 0, and these
    // 5000 ticks are not taken from the first cycle.
    sweep.hold(true);
    sweep.start();
    sweep.advance(5000);
    EXPECT_TRUE(sweep.active());
    EXPECT_EQ(sweep.output_code(), 100);
    EXPECT_EQ(sweep.cycle(), 0);
    EXPECT_FALSE(sweep.falling());

    sweep.hold(false);
    expect_trace(sweep, {
        {0, 10, false, 1, true},   // jumps to Begin at the release
        {9, 19, false, 1, true},
        {10, 20, true, 1, true},   // turns on reaching HIGH
        {30, 0, false, 1, true},   // turns on reaching LOW
        {39, 9, false, 1, true},
        {40, 10, false, 2, true},  // back at Begin: second cycle
        {50, 20, true, 2, true},
        {70, 0, false, 2, true},
        {80, 10, true, 2, true},   // last cycle done: on to End
        {84, 6, true, 2, true},
        {85, 5, false, 2, false},  // at End: finished
        {100000, 5, false, 2, false},
    });
}

TEST(SweepGeneratorTest, FallingFirstTurnsAtLowThenHigh)
{
    SweepGenerator sweep(small_sweep(1, -1));
    sweep.start();  // no hold: begins at once
    expect_trace(sweep, {
        {0, 10, true, 1, true},
        {10, 0, false, 1, true},
        {30, 20, true, 1, true},
        {40, 10, true, 1, true},   // End 5 lies below: on down to End
        {45, 5, false, 1, false},
    });
}

TEST(SweepGeneratorTest, HeldTimeDoesNotAdvance)
{
    SweepGenerator sweep(small_sweep(0, 0));
    sweep.start();
    sweep.advance(5);
    sweep.hold(true);
    sweep.advance(1000000);
    // 10 + 5 = 15: a hold in mid-sweep keeps the position and does not go back to the standby code
    // 100.
    EXPECT_EQ(sweep.output_code(), 15);
    EXPECT_TRUE(sweep.active());
    sweep.hold(false);
    sweep.advance(5);
    EXPECT_EQ(sweep.output_code(), 20);
    EXPECT_EQ(sweep.cycle(), 1);
}

TEST(SweepGeneratorTest, EndlessSweepNeverEnds)
{
    for (const int16_t times : {int16_t{0}, int16_t{-1}}) {
        SCOPED_TRACE(times);
        SweepGenerator sweep(small_sweep(times, 0));
        sweep.start();
        // 250000 whole cycles of 40 ticks, then 10 ticks up from 10 to 20 in cycle 250001.
        sweep.advance(40 * 250000 + 10);
        EXPECT_TRUE(sweep.active());
        EXPECT_EQ(sweep.cycle(), 250001);
        EXPECT_EQ(sweep.output_code(), 20);
    }
}

TEST(SweepGeneratorTest, StopLeavesTheOutputAndDropsTheHold)
{
    SweepGenerator sweep(small_sweep(0, 0));
    sweep.start();
    sweep.advance(7);
    sweep.hold(true);
    sweep.stop();
    sweep.advance(100);
    EXPECT_FALSE(sweep.active());
    EXPECT_FALSE(sweep.falling());
    EXPECT_EQ(sweep.output_code(), 17);
    EXPECT_EQ(sweep.cycle(), 1);

    // Begin is put out at once instead of the standby code, which shows that stop() dropped the
    // hold.
    sweep.start();
    EXPECT_EQ(sweep.output_code(), 10);
    EXPECT_EQ(sweep.cycle(), 1);
}

TEST(SweepGeneratorTest, ZeroRateNeverMoves)
{
    SweepSettings settings = small_sweep(1, 0);
    settings.rate = 0;
    SweepGenerator sweep(settings);
    sweep.start();
    sweep.advance(10000000);
    EXPECT_EQ(sweep.position_units(), 10 * SweepGenerator::kUnitsPerCode);
    EXPECT_EQ(sweep.cycle(), 1);
    EXPECT_TRUE(sweep.active());
}

TEST(SweepGeneratorTest, SlowRateMovesInExactFractions)
{
    SweepSettings settings = small_sweep(0, 0);
    settings.rate = 1;
    SweepGenerator sweep(settings);
    sweep.start();
    sweep.advance(65534);
    // One unit short of the next code: nothing may be rounded away on the way there.
    EXPECT_EQ(sweep.position_units(), 10 * SweepGenerator::kUnitsPerCode + 65534);
    sweep.advance(1);
    EXPECT_EQ(sweep.position_units(), 11 * SweepGenerator::kUnitsPerCode);
}

// Jumping over a gap must land exactly where stepping tick by tick does.
TEST(SweepGeneratorTest, GapsLandWhereSingleTicksDo)
{
    struct Case {
        const char* name;
        SweepSettings settings;
        int64_t ticks;
    };
    // The fields follow the order rest, begin, end, low, high, rate, times, dir. The first case
    // takes about 20018 ticks per cycle (1640 codes * 65535 / 5369), so 70000 ticks also cover the
    // finish after three cycles.
    const Case cases[] = {
        {"board default", {2048, 2048, 2048, 1638, 2458, 5369, 3, 0}, 70000},
        {"endless", {0, 10, 10, 0, 20, 65535, 0, 0}, 12345},
        {"LOW above HIGH", {0, 20, 20, 30, 10, 30000, -1, 0}, 20000},
        {"begin below LOW", {0, -50, 100, 0, 20, 40000, 5, 0}, 20000},
        {"zero range", {7, 7, 7, 7, 7, 1000, 0, -1}, 10000},
        {"one code, slowest", {0, 0, 0, 0, 1, 1, 2, -1}, 500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepGenerator jumped(c.settings);
        SweepGenerator chunked(c.settings);
        SweepGenerator stepped(c.settings);
        jumped.start();
        chunked.start();
        stepped.start();
        jumped.advance(c.ticks);
        // Chunks of 1, 4, 13, 40 and so on start at ever different phases of the sweep; min()
        // trims the last one to the total.
        for (int64_t done = 0, chunk = 1; done < c.ticks; done += chunk, chunk = chunk * 3 + 1) {
            chunked.advance(std::min(chunk, c.ticks - done));
        }
        for (int64_t i = 0; i < c.ticks; ++i) {
            stepped.advance(1);
        }
        for (const SweepGenerator* other : {&chunked, &stepped}) {
            EXPECT_EQ(jumped.position_units(), other->position_units());
            EXPECT_EQ(jumped.cycle(), other->cycle());
            EXPECT_EQ(jumped.falling(), other->falling());
            EXPECT_EQ(jumped.active(), other->active());
        }
    }
}

TEST(SweepGeneratorTest, DegenerateSettingsNeitherHangNorStall)
{
    const SweepSettings cases[] = {
        {0, 5, 5, 5, 5, 65535, 0, 0},                  // zero range, endless
        {0, 0, 0, -32768, 32767, 1, -1, 0},            // widest range, slowest rate
        {0, 32767, 0, 100, -100, 65535, 0, -1},        // LOW above HIGH, begin far out
    };
    for (const SweepSettings& settings : cases) {
        SweepGenerator sweep(settings);
        sweep.start();
        // Far too many ticks to step through one by one, and at rate 65535 the plain product of
        // ticks and rate would exceed 64 bits.
        sweep.advance(int64_t{1} << 50);
        EXPECT_TRUE(sweep.active());
        EXPECT_GE(sweep.cycle(), 1);
    }

    // A zero range still counts its cycles and ends after the last one.
    SweepGenerator finite({0, 5, 5, 5, 5, 65535, 3, 0});
    finite.start();
    finite.advance(3);
    // Three ticks reach only the second cycle, so a cycle without any distance still takes time.
    EXPECT_EQ(finite.cycle(), 2);
    finite.advance(7);
    EXPECT_FALSE(finite.active());
    EXPECT_EQ(finite.cycle(), 3);
}

}  // namespace
}  // namespace kurvo
