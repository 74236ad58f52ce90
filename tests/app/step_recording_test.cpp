// Recording at each potential step, from the readings the board timed
// itself: what the tick takes, what it keeps, and what goes to the store.

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/run_control.h"
#include "formats/journal_file.h"
#include "state/derived_settings.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

// 1 mV on the fake board's 10/4096 V per code, in 1/65535 of a code.
constexpr double kMillivoltUnits = 0.001 / (10.0 / 4096) * 65535;

class StepRecording : public testing::MainWindowFixture {
protected:
    StepRecording()
    {
        MeasurementState& s = window.state;
        driver.timed.emplace();
        s.board_times_readings = true;
        s.StepRecording = kTrue;
        s.StepDelta = 0.001f;
        compute_step_units(s);
        window.timed_readings.resize(kTimedReadingsPerCall);
    }

    // A reading at this many millivolts of output, its codes standing for it.
    static TimedReading at_mv(double mv, int16_t direction = 0, int16_t cycle = 1)
    {
        TimedReading r{};
        r.output = static_cast<int32_t>(std::lround((mv + 5000.0) * kMillivoltUnits));
        r.codes[0] = static_cast<int16_t>(std::lround(2048 + mv / 1000 / (10.0 / 4096)));
        r.codes[1] = static_cast<int16_t>(1000 + mv);
        r.codes[2] = 111;
        r.codes[3] = 222;
        r.direction = direction;
        r.cycle = cycle;
        return r;
    }
    void board_reads(std::initializer_list<TimedReading> readings)
    {
        driver.timed->insert(driver.timed->end(), readings);
    }
    void tick()
    {
        acquisition_tick(window);
        ui.run_posted();
    }
    // A run past its release, with the readings of its hold taken.
    void run_released()
    {
        const int releases = driver.count("PauseAnalogueSweep(0,0)");
        start_run(window);
        board_reads({at_mv(0, 0, 0), at_mv(0, 0, 0)});
        tick();
        ASSERT_EQ(driver.count("PauseAnalogueSweep(0,0)"), releases + 1);
        ui.messages.clear();
    }
    std::vector<int16_t> stored_y() const
    {
        const MeasurementState& s = window.state;
        return {s.y_samples.begin(), s.y_samples.begin() + s.sample_count};
    }
};

TEST_F(StepRecording, ASampleEachTimeTheOutputHasMovedByTheStep)
{
    run_released();
    // 0.4 mV apart rising, a turn at 2.0 mV, 0.4 mV apart falling, a new
    // cycle at 1.2 mV.
    board_reads({at_mv(0.0), at_mv(0.4), at_mv(0.8), at_mv(1.2), at_mv(1.6), at_mv(2.0, 1),
                 at_mv(1.6, 1), at_mv(1.2, 1), at_mv(0.8, 1), at_mv(1.2, 0, 2), at_mv(1.6, 0, 2)});
    tick();
    // The first of the run, each 1 mV or more from the last kept, the turn
    // and the cycle's first reading.
    EXPECT_EQ(stored_y(), (std::vector<int16_t>{1000, 1001, 1002, 1000, 1001}));
    const MeasurementState& s = window.state;
    ASSERT_EQ(s.cycle_count, 2);
    EXPECT_EQ(s.cycle_starts[0], 0);
    EXPECT_EQ(s.cycle_starts[1], 4);
    EXPECT_EQ(control(Control::Panel3DTimes).caption, " 2");
    // Read-outs and indicators show the last recorded reading.
    EXPECT_EQ(control(Control::XText).caption, " 0.000");
    EXPECT_EQ(control(Control::Option3DUp).value, -1);
    EXPECT_EQ(window.tick.last_y_code, 1001);
}

TEST_F(StepRecording, TheStepIsSetInVoltsAndNeverBelowTheFinestOutput)
{
    const struct {
        float step_v;
        double units;
    } cases[] = {
        {0.001f, kMillivoltUnits},
        {0.01f, 10 * kMillivoltUnits},
        {0.0f, 1.0},
        {-1.0f, 1.0},
    };
    for (const auto& c : cases) {
        window.state.StepDelta = c.step_v;
        compute_step_units(window.state);
        EXPECT_NEAR(window.state.step_units, c.units, 1e-6 * c.units) << c.step_v;
    }
}

TEST_F(StepRecording, TheHoldIsNotRecordedAndTheRunsFirstReadingIs)
{
    // During the switch-on message nothing is stored.
    ui.while_message_open = [&] {
        board_reads({at_mv(0, 0, 0), at_mv(50, 0, 0)});
        acquisition_tick(window);
    };
    start_run(window);
    ui.while_message_open = nullptr;
    EXPECT_EQ(driver.timed_calls, 1);
    EXPECT_EQ(window.state.sample_count, 0);
    // The release tick takes what the board read while held: not stored.
    board_reads({at_mv(50, 0, 0), at_mv(50, 0, 0)});
    tick();
    EXPECT_EQ(driver.count("PauseAnalogueSweep(0,0)"), 1);
    EXPECT_EQ(window.state.sample_count, 0);
    // The first reading of the run is stored, though the output stood still.
    board_reads({at_mv(50, 0, 1), at_mv(50.5, 0, 1)});
    tick();
    EXPECT_EQ(stored_y(), (std::vector<int16_t>{1050}));
    EXPECT_EQ(window.state.cycle_count, 1);
}

TEST_F(StepRecording, ExtraChannelsComeFromTheSameReadings)
{
    MeasurementState& s = window.state;
    s.nInputChannel0 = 5;
    s.nInputChannel1 = 4;
    for (const int16_t with_extra : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(with_extra);
        s.WithExtChannel = with_extra;
        s.extra1_samples[s.sample_count] = -7;
        run_released();
        EXPECT_EQ(driver.timed_channels,
                  with_extra ? (std::vector<int16_t>{5, 4, 2, 3}) : (std::vector<int16_t>{5, 4}));
        const int32_t at = s.sample_count;
        board_reads({at_mv(10)});
        tick();
        ASSERT_EQ(s.sample_count, at + 1);
        EXPECT_EQ(s.extra1_samples[static_cast<std::size_t>(at)], with_extra ? 111 : -7);
        stop_run(window);
    }
    EXPECT_EQ(driver.input_reads, 0);  // nothing read apart from the board's readings
}

TEST_F(StepRecording, AFullStoreKeepsItsSamplesAndTheRunGoesOn)
{
    fill_store(window.state.sample_capacity - 2);
    run_released();
    board_reads({at_mv(0), at_mv(1.5), at_mv(3), at_mv(4.5)});
    tick();
    const MeasurementState& s = window.state;
    EXPECT_EQ(s.sample_count, s.sample_capacity);
    EXPECT_EQ(control(Control::StatusText).caption, "0.0%");
    EXPECT_EQ(s.y_samples[static_cast<std::size_t>(s.sample_capacity) - 1], 1001);
    EXPECT_EQ(s.y_samples[static_cast<std::size_t>(s.sample_capacity)], 1004);
    EXPECT_EQ(s.sweep_running, kTrue);
}

// Every recorded sample and cycle start reaches the journal.
TEST_F(StepRecording, EverySampleIsJournalled)
{
    run_released();
    for (int t = 0; t < 30; ++t) {
        for (int k = 0; k < 40; ++k) board_reads({at_mv(2.0 * (t * 40 + k))});
        tick();
    }
    stop_run(window);
    const JournalContents journal = read_journal(window.journal.path());
    ASSERT_EQ(journal.samples.size(), 1200u);
    EXPECT_EQ(journal.samples[1199].y, stored_y()[1199]);
    EXPECT_EQ(journal.cycle_starts, (std::vector<int32_t>{0}));
}

// A board that cannot time its readings records as the other method says,
// and a board left reading at its tick stops once step recording ends.
TEST_F(StepRecording, WithoutTimedReadingsTheOtherMethodRecords)
{
    MeasurementState& s = window.state;
    s.TriggerEvent = kFalse;
    s.record_tick_count = 1;
    board_reads({at_mv(0)});
    tick();
    EXPECT_EQ(driver.timed_calls, 1);
    EXPECT_EQ(driver.input_reads, 0);

    s.board_times_readings = false;
    driver.inputs[0] = 2500;
    tick();
    EXPECT_EQ(driver.timed_calls, 2);  // the readings at the board's tick stop
    EXPECT_TRUE(driver.timed_channels.empty());
    EXPECT_EQ(window.tick.last_x_code, 2500);
    tick();
    EXPECT_EQ(driver.timed_calls, 2);
    EXPECT_EQ(driver.input_reads, 4);
}

}  // namespace
}  // namespace kurvo
