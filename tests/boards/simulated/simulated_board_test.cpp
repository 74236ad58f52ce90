/*
 * Drives the simulated board through its driver calls on a clock the tests advance by hand, so
 * hours of sweeping need no waiting and readings can be compared code for code. A sweep is
 * configured with the Set calls, may be paused, is started, and then moves as the clock is
 * advanced; the Get calls report potential, cell response, direction and cycle for that moment.
 * The fixture's board shares one clock and one temporary folder with the test body, while tests
 * that compare boards over time give them separate clocks. The folder has no analog.ini until a
 * test writes one.
 */
#include "boards/simulated/simulated_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "boards/simulated/board_choice.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using std::chrono::milliseconds;
using testing::ManualClock;
using testing::TempDir;

// Members are built in declaration order, so the folder and the clock must stay above the board
// that is constructed from them. They are also destroyed after it.
class SimulatedBoardTest : public ::testing::Test {
protected:
    TempDir folder;
    ManualClock clock;
    SimulatedBoard board{clock, folder.path()};

    // Replaces the whole file, so no key from an earlier call is left over. The stream is a
    // temporary and closes at the end of the statement, which puts the text on disk before the
    // board is next asked.
    void write_ini(const std::string& text)
    {
        std::ofstream(folder.path() / "analog.ini") << text;
    }
};

TEST_F(SimulatedBoardTest, ReportsItsScaleAndDefaultSweep)
{
    EXPECT_EQ(board.GetAnalogueZero(0), 2048);
    EXPECT_EQ(board.GetAnalogueExtent(0), 4096);
    EXPECT_EQ(board.GetAnalogueMaximum(0), 10000);
    EXPECT_EQ(board.GetAnalogueTimeTick(0), 1000);

    // One code is 10 V / 4096, about 2.44 mV, so 1 V is 409.6 codes. Low and High are therefore -1
    // V and +1 V, rounded to 410 codes either side of 2048.
    EXPECT_EQ(board.GetAnalogueSweepRest(0), 2048);
    EXPECT_EQ(board.GetAnalogueSweepBegin(0), 2048);
    EXPECT_EQ(board.GetAnalogueSweepLow(0), 1638);
    EXPECT_EQ(board.GetAnalogueSweepHigh(0), 2458);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), 5369);
    EXPECT_EQ(board.GetAnalogueSweepTimes(0), 3);
    EXPECT_EQ(board.GetAnalogueSweepDir(0), 0);
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 0);
}

TEST_F(SimulatedBoardTest, ConvertsVoltsToCodesWithClamping)
{
    // Codes are rounded, not cut off: 1 V is 2048 + 409.6 and becomes 2458. 5 V would be 4096, one
    // past the top code, and so gives 4095. NaN lies on neither side of the limits and is given
    // the 0 V code.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float volts;
        int16_t code;
    } cases[] = {
        {0.0f, 2048},   {1.0f, 2458},     {-1.0f, 1638},   {0.2f, 2130},
        {-5.0f, 0},     {4.9975f, 4095},  {5.0f, 4095},    {-5.1f, 0},
        {1.0e6f, 4095}, {-1.0e6f, 0},     {inf, 4095},     {-inf, 0},
        {std::numeric_limits<float>::quiet_NaN(), 2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board.ConvertAnalogueBinary(0, c.volts), c.code) << c.volts;
    }
}

TEST_F(SimulatedBoardTest, ConvertsCodesToVoltsWithClamping)
{
    // The way back shows the rounding: 2458 is 410 codes above zero, 4100 / 4096 = 1.0009766 V
    // rather than 1 V. Codes outside the converter's range, down to the int16_t extremes, read as
    // the nearest end.
    const struct {
        int16_t code;
        float volts;
    } cases[] = {
        {2048, 0.0f},      {2458, 1.0009766f}, {0, -5.0f},    {4095, 4.9975586f},
        {-1, -5.0f},       {-32768, -5.0f},    {4096, 4.9975586f}, {32767, 4.9975586f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(board.ConvertAnalogueFloat(0, c.code), c.volts) << c.code;
    }
}

TEST_F(SimulatedBoardTest, DefaultSweepRunsThreeCyclesThenEnds)
{
    // A pause set before the start holds the new sweep at the standby potential: it counts as
    // active, which reads as -1, but no cycle has begun and the count stays 0.
    board.PauseAnalogueSweep(0, 1);
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(2000));
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), -1);
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 0);
    EXPECT_NEAR(board.GetAnalogue(0), 2048, 1);  // standby 0 V

    board.PauseAnalogueSweep(0, 0);
    // The first entry is read before the clock moves again, so the expected list starting with 1
    // also shows that releasing the pause begins cycle 1 at once.
    std::vector<int16_t> cycles{board.GetAnalogueSweepCurrentTimes(0)};
    int turns = 0;
    int16_t direction = board.GetAnalogueSweepCurrentDir(0);
    int16_t x_min = 4095, x_max = 0, y_min = 4095, y_max = 0;
    int elapsed_ms = 0;
    // The limit on elapsed time ends the loop if the sweep never does; the check on elapsed_ms
    // below then fails instead of the test hanging.
    while (board.IsActiveAnalogueSweep(0) != 0 && elapsed_ms < 100000) {
        clock.advance(milliseconds(50));
        elapsed_ms += 50;
        const int16_t x = board.GetAnalogue(0);
        const int16_t y = board.GetAnalogue(1);
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
        if (board.GetAnalogueSweepCurrentDir(0) != direction) {
            direction = board.GetAnalogueSweepCurrentDir(0);
            ++turns;
        }
        if (board.GetAnalogueSweepCurrentTimes(0) != cycles.back()) {
            cycles.push_back(board.GetAnalogueSweepCurrentTimes(0));
        }
    }
    // 20.02 s per cycle, then one tick to settle on End.
    EXPECT_EQ(elapsed_ms, 60100);
    EXPECT_EQ(cycles, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(turns, 6);  // three times at HIGH, three at LOW
    EXPECT_EQ(direction, 0);
    EXPECT_NEAR(x_min, 1638, 1);
    EXPECT_NEAR(x_max, 2458, 1);
    EXPECT_NEAR(board.GetAnalogue(0), 2048, 1);
    // The default cell's peaks give about 1 V either way, well inside the range.
    const auto volts = [](int16_t code) { return (code - 2048) * SimulatedBoard::kVoltsPerCode; };
    EXPECT_GT(volts(y_max), 0.8);
    EXPECT_LT(volts(y_max), 1.3);
    EXPECT_LT(volts(y_min), -0.6);
    EXPECT_GT(volts(y_min), -1.3);
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 3);
}

TEST_F(SimulatedBoardTest, StopEndsTheSweepWhereItIs)
{
    board.StartAnalogueSweep(0);
    // From Begin to High is 410 codes, 1.001 V, which at 0.2 V/s takes 5005 ms, so the pause
    // catches the sweep right at High.
    clock.advance(milliseconds(5005));
    board.PauseAnalogueSweep(0, 1);
    clock.advance(milliseconds(3000));
    // Unlike a pause before the start, one in mid-sweep holds the potential reached; a return to
    // standby would read 2048 here.
    EXPECT_NEAR(board.GetAnalogue(0), 2458, 1);
    board.StopAnalogueSweep(0);
    clock.advance(milliseconds(3000));
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_EQ(board.GetAnalogueSweepCurrentDir(0), 0);
    EXPECT_NEAR(board.GetAnalogue(0), 2458, 1);
}

TEST_F(SimulatedBoardTest, SettingsChangedMidSweepApplyFromThenOn)
{
    board.SetAnalogueSweepTimes(0, -1);
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(1000));
    // Rate 0 freezes the sweep without ending it. The 0.2 V already covered is 81.92 codes, hence
    // the 82 below.
    board.SetAnalogueSweepRate(0, 0);
    clock.advance(std::chrono::hours(1));
    // 1 s at 0.2 V/s: 0.2 V above Begin, and no further.
    EXPECT_NEAR(board.GetAnalogue(0), 2048 + 82, 1);
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 1);
}

TEST_F(SimulatedBoardTest, SweepPotentialsHoldOnlyCodesTheConverterCanOutput)
{
    struct Setting {
        int16_t (SimulatedBoard::*set)(int16_t, int16_t);
        int16_t (SimulatedBoard::*get)(int16_t);
    };
    // Setter and getter are paired as member pointers so that the four potentials go through the
    // same codes. A clamped value still returns 0, so a caller learns of the clamping only by
    // reading back.
    const Setting settings[] = {
        {&SimulatedBoard::SetAnalogueSweepRest, &SimulatedBoard::GetAnalogueSweepRest},
        {&SimulatedBoard::SetAnalogueSweepBegin, &SimulatedBoard::GetAnalogueSweepBegin},
        {&SimulatedBoard::SetAnalogueSweepLow, &SimulatedBoard::GetAnalogueSweepLow},
        {&SimulatedBoard::SetAnalogueSweepHigh, &SimulatedBoard::GetAnalogueSweepHigh},
    };
    const struct {
        int16_t set, read_back;
    } codes[] = {{5000, 4095}, {4096, 4095}, {4095, 4095}, {2048, 2048}, {0, 0},
                 {-1, 0},      {32767, 4095}, {-32768, 0}};
    for (const Setting& setting : settings) {
        for (const auto& c : codes) {
            SCOPED_TRACE(c.set);
            EXPECT_EQ((board.*setting.set)(0, c.set), 0);
            EXPECT_EQ((board.*setting.get)(0), c.read_back);
        }
    }

    // A finer converter holds more.
    write_ini("[Board]\nResolution=14\n");
    // A second board is built because the fixture's was constructed before the file existed. With
    // 14 bits the top code is 2^14 - 1 = 16383, so 5000 is now kept as given.
    SimulatedBoard fine(clock, folder.path());
    EXPECT_EQ(fine.SetAnalogueSweepHigh(0, 5000), 0);
    EXPECT_EQ(fine.GetAnalogueSweepHigh(0), 5000);
    EXPECT_EQ(fine.SetAnalogueSweepHigh(0, 20000), 0);
    EXPECT_EQ(fine.GetAnalogueSweepHigh(0), 16383);
}

TEST_F(SimulatedBoardTest, WhatIsReadBackIsWhatIsOutput)
{
    // The standby potential is output while the sweep is held.
    board.SetAnalogueSweepRest(0, 5000);
    board.PauseAnalogueSweep(0, 1);
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(100));
    EXPECT_NEAR(board.GetAnalogue(0), board.GetAnalogueSweepRest(0), 1);
    EXPECT_FLOAT_EQ(board.ConvertAnalogueFloat(0, board.GetAnalogueSweepRest(0)),
                    board.ConvertAnalogueFloat(0, 4095));
    // The next run relies on this call lifting the pause: a pause outlasts a start, and nothing
    // below releases it.
    board.StopAnalogueSweep(0);

    // An end beyond the top code is reached at the top code: one cycle of
    // 20 s and 25 s from 0 V up to 5 V, not 36 s towards a code it never gets to.
    board.SetAnalogueSweepEnd(0, 5000);
    board.SetAnalogueSweepTimes(0, 1);
    board.StartAnalogueSweep(0);
    // 20 s plus 25 s is over by 46 s. Heading for code 5000 would take about 56 s, and the sweep
    // would still be active here.
    clock.advance(milliseconds(46000));
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_NEAR(board.GetAnalogue(0), 4095, 1);
}

TEST_F(SimulatedBoardTest, OnlyGeneratorZeroExists)
{
    // A refused call must also leave generator 0 alone, which is why its High and its idle state
    // are checked after the two failures.
    EXPECT_EQ(board.SetAnalogueSweepHigh(1, 3000), -1);
    EXPECT_EQ(board.StartAnalogueSweep(2), -1);
    EXPECT_EQ(board.GetAnalogueSweepHigh(0), 2458);
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_EQ(board.SetAnalogueSweepHigh(0, 3000), 0);
    EXPECT_EQ(board.GetAnalogueSweepHigh(0), 3000);
}

TEST_F(SimulatedBoardTest, UnusedInputsReadTheZeroCode)
{
    // The sweep is running so that the inputs in use have moved away from zero: after 3 s the
    // potential is 0.6 V, about 246 codes above 2048. A channel wrongly mapped to it would show.
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(3000));
    const int16_t channels[] = {4, 7, 100, -1, -32768};
    for (const int16_t channel : channels) {
        EXPECT_EQ(board.GetAnalogue(channel), 2048) << channel;
    }
}

TEST_F(SimulatedBoardTest, ReadingsRepeatWithinATickAndStayInRange)
{
    board.SetAnalogueSweepRest(0, 0);  // standby at -5 V: readings pinned at the bottom
    board.PauseAnalogueSweep(0, 1);
    board.StartAnalogueSweep(0);
    for (int step = 0; step < 50; ++step) {
        // Steps of a quarter tick put reads both inside a tick and across its edge. Between the
        // reads compared below the clock stands still, so they must agree.
        clock.advance(std::chrono::microseconds(250));
        for (int16_t channel = 0; channel < 4; ++channel) {
            const int16_t first = board.GetAnalogue(channel);
            EXPECT_EQ(board.GetAnalogue(channel), first);
            EXPECT_EQ(board.GetAnalogueNew(channel), first);
            EXPECT_GE(first, 0);
            EXPECT_LE(first, 4095);
        }
    }
}

// The program's 50 ms reads and an extra read every millisecond must see the
// same board; so must one read after a long gap as far as the sweep goes,
// while the cell, crossing the gap in a few long steps, reads close to the
// one stepped tick by tick.
TEST(SimulatedBoardDeterminismTest, ReadingsDoNotDependOnHowOftenTheyAreTaken)
{
    TempDir folder;
    ManualClock sparse_clock, dense_clock, gap_clock;
    SimulatedBoard sparse(sparse_clock, folder.path());
    SimulatedBoard dense(dense_clock, folder.path());
    SimulatedBoard gap(gap_clock, folder.path());
    // The three boards get the same calls at the same clock time, so later differences can come
    // only from how the clock is advanced and how often the board is read.
    for (SimulatedBoard* board : {&sparse, &dense, &gap}) {
        board->SetAnalogueSweepTimes(0, -1);
        board->PauseAnalogueSweep(0, 1);
        board->StartAnalogueSweep(0);
        board->PauseAnalogueSweep(0, 0);
    }
    const auto readings = [](SimulatedBoard& board) {
        return std::array<int16_t, 6>{board.GetAnalogue(0), board.GetAnalogue(1),
                                      board.GetAnalogue(2), board.GetAnalogue(3),
                                      board.GetAnalogueSweepCurrentDir(0),
                                      board.GetAnalogueSweepCurrentTimes(0)};
    };
    // Past both turning potentials and into the second cycle.
    for (int ms = 50; ms <= 22000; ms += 50) {
        sparse_clock.advance(milliseconds(50));
        // The dense board is read on each tick, the sparse one on each fiftieth, and the cell's
        // channels must still match exactly. Readings that changed with the number of reads would
        // fail here.
        for (int i = 0; i < 50; ++i) {
            dense_clock.advance(milliseconds(1));
            readings(dense);
        }
        ASSERT_EQ(readings(sparse), readings(dense)) << ms << " ms";
    }

    gap_clock.advance(milliseconds(22000));
    const std::array<int16_t, 6> stepped = readings(sparse);
    const std::array<int16_t, 6> crossed = readings(gap);
    // Entries 0, 4 and 5 are potential, direction and cycle, which must come out exact over any
    // gap. Entries 1 to 3 depend on the cell and may be off by 8 codes, about 20 mV.
    for (const std::size_t exact : {0u, 4u, 5u}) EXPECT_EQ(crossed[exact], stepped[exact]) << exact;
    for (const std::size_t close : {1u, 2u, 3u}) EXPECT_NEAR(crossed[close], stepped[close], 8) << close;

    // An hour later, crossed in one read each.
    sparse_clock.advance(std::chrono::hours(1));
    gap_clock.advance(std::chrono::hours(1));
    const std::array<int16_t, 6> after_sparse = readings(sparse);
    const std::array<int16_t, 6> after_gap = readings(gap);
    for (const std::size_t exact : {0u, 4u, 5u}) EXPECT_EQ(after_gap[exact], after_sparse[exact]);
    for (const std::size_t close : {1u, 2u, 3u}) EXPECT_NEAR(after_gap[close], after_sparse[close], 8);
    // Integer division counts the finished cycles of 20020 ms: 3622000 / 20020 gives 180, so the
    // sweep is in cycle 181.
    EXPECT_EQ(gap.GetAnalogueSweepCurrentTimes(0), (22 + 3600) * 1000 / 20020 + 1);
}

TEST_F(SimulatedBoardTest, CycleCounterWrapsWithoutShowingZero)
{
    // Zero range, fastest rate: three ticks per cycle.
    board.SetAnalogueSweepLow(0, 2048);
    board.SetAnalogueSweepHigh(0, 2048);
    board.SetAnalogueSweepRate(0, 65535);
    board.SetAnalogueSweepTimes(0, -1);
    board.StartAnalogueSweep(0);
    // After 32766 full cycles the sweep is in cycle 32767, the largest int16_t. The next must read
    // 1, since 0 is what a sweep that has not begun its first cycle reports.
    clock.advance(milliseconds(3 * 32766));
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 32767);
    clock.advance(milliseconds(3));
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 1);
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), -1);
}

TEST_F(SimulatedBoardTest, TextFunctionsFillAtMostTheGivenSize)
{
    const std::string ini = (folder.path() / "analog.ini").string();
    const struct {
        int16_t (SimulatedBoard::*get)(char*, int16_t);
        int16_t size;
        std::string expected;
    } cases[] = {
        {&SimulatedBoard::GetDriverName, 255, "KURVO Simulated Board"},
        {&SimulatedBoard::GetDriverName, 5, "KURVO"},
        {&SimulatedBoard::GetDriverName, 0, ""},
        {&SimulatedBoard::GetDriverName, -3, ""},
        {&SimulatedBoard::GetDriverVersion, 255, "1.0"},
        {&SimulatedBoard::GetDriverVersion, 1, "1"},
        {&SimulatedBoard::GetIniFileName, 255, ini},
        {&SimulatedBoard::GetIniFileName, 4, ini.substr(0, 4)},
    };
    for (const auto& c : cases) {
        // The filler shows where writing stops. The functions return the number of characters
        // placed and add no terminating zero, so the character after the text must still be the
        // filler.
        std::string buffer(300, '#');
        const int16_t placed = (board.*c.get)(buffer.data(), c.size);
        ASSERT_EQ(placed, static_cast<int16_t>(c.expected.size())) << c.expected;
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(buffer[c.expected.size()], '#');  // nothing beyond the text
    }
    EXPECT_EQ(board.GetDriverName(nullptr, 255), 0);
}

TEST_F(SimulatedBoardTest, DeviceTypeComesFromTheBoardIni)
{
    EXPECT_EQ(board.GetAnalogueDeviceType(0), 1);  // no file yet
    // The same board sees each new file, so the type is looked up at the call and not kept from
    // construction. Section and key ignore case, text that is no number gives the default 1, and
    // 99999 is limited to 32767.
    const struct {
        const char* ini;
        int16_t type;
    } cases[] = {
        {"[Board]\nDeviceType=0\n", 0},
        {"[board]\ndevicetype= 7\n", 7},
        {"[Board]\nDeviceType=none\n", 1},
        {"[Board]\nDeviceType=99999\n", 32767},
        {"[System]\nCPU=lab\n", 1},
    };
    for (const auto& c : cases) {
        write_ini(c.ini);
        EXPECT_EQ(board.GetAnalogueDeviceType(0), c.type) << c.ini;
    }
}

// The idle board's potential input, the standby code plus its noise, once
// per tick.
std::vector<int16_t> idle_readings(SimulatedBoard& board, ManualClock& clock)
{
    std::vector<int16_t> readings;
    for (int i = 0; i < 2000; ++i) {
        clock.advance(milliseconds(1));
        readings.push_back(board.GetAnalogue(0));
    }
    return readings;
}

// Each seed draws its own noise, of the configured size; the same seed on
// the same clock draws the same. Seed 0 is the board given none, whose
// noise the program's files have always had; the window's board choice
// passes its seed on.
TEST(SimulatedBoardNoiseTest, FollowsTheSeed)
{
    TempDir folder;
    std::ofstream(folder.path() / "analog.ini") << "[Board]\nNoise=20\n";
    // Each call builds a fresh clock and board, so the series start at the same time and differ
    // only by seed. The empty optional selects the constructor without a seed, which 0 must
    // reproduce.
    const auto readings = [&](std::optional<uint64_t> seed) {
        ManualClock clock;
        if (!seed) {
            SimulatedBoard board(clock, folder.path());
            return idle_readings(board, clock);
        }
        SimulatedBoard board(clock, folder.path(), *seed);
        return idle_readings(board, clock);
    };
    const std::vector<int16_t> unseeded = readings(std::nullopt);
    EXPECT_EQ(readings(0), unseeded);
    const std::vector<int16_t> seeded = readings(987654321);
    EXPECT_EQ(readings(987654321), seeded);
    for (const std::vector<int16_t>& drawn : {unseeded, seeded, readings(987654322)}) {
        EXPECT_GE(*std::min_element(drawn.begin(), drawn.end()), 2048 - 20);
        EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), 2048 + 20);
        EXPECT_LE(*std::min_element(drawn.begin(), drawn.end()), 2048 - 18);
        EXPECT_GE(*std::max_element(drawn.begin(), drawn.end()), 2048 + 18);
    }
    const auto differing = [](const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    // If the 41 codes from -20 to +20 were equally likely, two unrelated series would agree in
    // about 49 of 2000 readings. The bound of 1800 leaves ample room, and the second check shows
    // that neighbouring seeds are unrelated too.
    EXPECT_GT(differing(unseeded, seeded), 1800u);
    EXPECT_GT(differing(seeded, readings(987654322)), 1800u);

    ManualClock clock;
    DriverChoice chosen = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK, 987654321);
    // The cast gives null if another kind of driver was opened, and the assertion stops the test
    // before it is used. The driver stays owned by chosen, which must outlive this pointer.
    auto* board = dynamic_cast<SimulatedBoard*>(chosen.driver.get());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(idle_readings(*board, clock), seeded);
}

TEST(SimulatedBoardIniTest, UnreadableIniReadsAsDefault)
{
    TempDir folder;
    ManualClock clock;
    // A directory under the file's name exists but cannot be read as text, a different case from
    // the missing file tested above.
    std::filesystem::create_directory(folder.path() / "analog.ini");
    SimulatedBoard board(clock, folder.path());
    EXPECT_EQ(board.GetAnalogueDeviceType(0), 1);
}

}  // namespace
}  // namespace kurvo
