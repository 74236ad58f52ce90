// Readings timed by the simulated board: at every tick of its own, exactly
// what the board answers when it is asked at that tick.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "boards/simulated/simulated_board.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using std::chrono::milliseconds;
using testing::ManualClock;
using testing::TempDir;

constexpr std::array<int16_t, 4> kAllChannels{0, 1, 2, 3};

// A board with a sweep of one cycle between -0.2 V and +0.2 V at 0.5 V/s
// (rate code 13422 of 65535 per 1 ms tick), started and released.
struct SweepingBoard {
    explicit SweepingBoard(const std::string& ini = {})
    {
        if (!ini.empty()) std::ofstream(folder.path() / "analog.ini") << ini;
        board = std::make_unique<SimulatedBoard>(clock, folder.path());
        board->SetAnalogueSweepLow(0, board->ConvertAnalogueBinary(0, -0.2f));
        board->SetAnalogueSweepHigh(0, board->ConvertAnalogueBinary(0, 0.2f));
        board->SetAnalogueSweepRate(0, 13422);
        board->SetAnalogueSweepTimes(0, 1);
        board->StartAnalogueSweep(0);
    }
    std::vector<TimedReading> drain(std::span<const int16_t> channels, int32_t capacity = 1000)
    {
        std::vector<TimedReading> r(static_cast<std::size_t>(capacity));
        const int32_t n = board->GetAnalogueTimedReadings(
            channels.data(), static_cast<int16_t>(channels.size()), r.data(), capacity);
        r.resize(static_cast<std::size_t>(n));
        return r;
    }

    TempDir folder;
    ManualClock clock;
    std::unique_ptr<SimulatedBoard> board;
};

TEST(TimedReadings, EachTickReadsWhatTheBoardAnswersAtThatTick)
{
    // Noise of a few codes, so that a reading taken at the wrong tick shows.
    const std::string ini = "[Board]\nNoise=3\n";
    SweepingBoard timed(ini);
    SweepingBoard asked(ini);
    ASSERT_EQ(timed.drain(kAllChannels).size(), 0u);  // the channels from now on

    std::vector<TimedReading> readings;
    std::vector<TimedReading> expected;
    // The whole sweep, read at every tick of the board...
    for (int tick = 0; tick < 2000; ++tick) {
        asked.clock.advance(milliseconds(1));
        SimulatedBoard& b = *asked.board;
        TimedReading r{};
        for (std::size_t c = 0; c < 4; ++c) r.codes[c] = b.GetAnalogue(static_cast<int16_t>(c));
        r.direction = b.GetAnalogueSweepCurrentDir(0);
        r.cycle = b.GetAnalogueSweepCurrentTimes(0);
        expected.push_back(r);
    }
    // The drains, on the timed board's own clock.
    for (int t = 0; t < 2000; t += 50) {
        timed.clock.advance(milliseconds(50));
        // ...and drained every 50 ms, but once only after 1.3 s.
        if (t >= 500 && t < 1800) continue;
        const std::vector<TimedReading> got = timed.drain(kAllChannels);
        readings.insert(readings.end(), got.begin(), got.end());
    }
    ASSERT_EQ(readings.size(), expected.size());
    int16_t highest_cycle = 0;
    bool fell = false;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        SCOPED_TRACE(k);
        for (std::size_t c = 0; c < 4; ++c) ASSERT_EQ(readings[k].codes[c], expected[k].codes[c]);
        ASSERT_EQ(readings[k].direction, expected[k].direction);
        ASSERT_EQ(readings[k].cycle, expected[k].cycle);
        highest_cycle = std::max(highest_cycle, readings[k].cycle);
        fell = fell || readings[k].direction != 0;
    }
    EXPECT_EQ(highest_cycle, 1);
    EXPECT_TRUE(fell);
}

// The output moves by the rate at every tick, turns on LOW and HIGH, and is
// what the electrode potential reads.
TEST(TimedReadings, TheOutputIsThePotentialPutOut)
{
    SweepingBoard b;
    b.drain(kAllChannels);
    b.clock.advance(milliseconds(1300));
    const std::vector<TimedReading> r = b.drain(kAllChannels, 2000);
    ASSERT_EQ(r.size(), 1300u);
    const double units_per_volt = 4096 / 10.0 * 65535;
    for (std::size_t k = 1; k < r.size(); ++k) {
        const int32_t moved = r[k].output - r[k - 1].output;
        if (r[k].direction == r[k - 1].direction) {
            EXPECT_EQ(moved, r[k].direction == 0 ? 13422 : -13422) << k;
        }
        const double volts = r[k].output / units_per_volt - 5.0;
        EXPECT_NEAR(volts, (r[k].codes[0] - 2048) * 10.0 / 4096, 2 * 10.0 / 4096) << k;
    }
    const auto [low, high] = std::minmax_element(
        r.begin(), r.end(), [](const auto& a, const auto& c) { return a.output < c.output; });
    EXPECT_NEAR(high->output / units_per_volt - 5.0, 0.2, 0.003);
    EXPECT_NEAR(low->output / units_per_volt - 5.0, -0.2, 0.003);
}

TEST(TimedReadings, ChannelsCapacityAndWhatIsKept)
{
    SweepingBoard b;
    const std::array<int16_t, 2> xy{0, 1};
    const std::array<int16_t, 2> yx{1, 0};

    // Nothing is read before channels are asked for.
    b.clock.advance(milliseconds(30));
    EXPECT_EQ(b.drain(xy).size(), 0u);
    b.clock.advance(milliseconds(30));
    const std::vector<TimedReading> first = b.drain(xy, 20);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first[0].codes[2], 0);  // channels not asked for read 0
    // The rest follows at the next call, in order.
    const std::vector<TimedReading> rest = b.drain(xy);
    ASSERT_EQ(rest.size(), 10u);
    EXPECT_EQ(rest[0].output - first[19].output, 13422);

    // Other channels drop what was read for the old ones.
    b.clock.advance(milliseconds(30));
    EXPECT_EQ(b.drain(yx).size(), 0u);
    b.clock.advance(milliseconds(5));
    const std::vector<TimedReading> swapped = b.drain(yx);
    ASSERT_EQ(swapped.size(), 5u);
    EXPECT_EQ(swapped[4].codes[0], b.board->GetAnalogue(1));
    EXPECT_EQ(swapped[4].codes[1], b.board->GetAnalogue(0));

    // No channels: no readings.
    b.drain({});
    b.clock.advance(milliseconds(30));
    EXPECT_EQ(b.drain({}).size(), 0u);
    EXPECT_EQ(b.drain(xy).size(), 0u);

    // Left alone, the board keeps the newest readings.
    b.clock.advance(milliseconds(10'000));
    const std::vector<TimedReading> kept = b.drain(xy, 10'000);
    ASSERT_EQ(kept.size(), SimulatedBoard::kExactTicks);
    EXPECT_EQ(kept.back().codes[0], b.board->GetAnalogue(0));
    for (int i = 0; i < 3; ++i) {
        b.clock.advance(milliseconds(1500));
        b.board->GetAnalogue(0);  // each call steps the board, reading every tick
    }
    EXPECT_EQ(b.drain(xy, 10'000).size(), SimulatedBoard::kTimedReadingsKept);
}

}  // namespace
}  // namespace kurvo
