// 保持 / 再開 and the quiet time: the run stays one run, the board stands
// still while held, and nothing is recorded meanwhile.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/plot_view.h"
#include "app/run_control.h"
#include "app/window_lifecycle.h"
#include "boards/simulated/simulated_board.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"
#include "state/quiet_time.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

using Strings = std::vector<std::string>;

// The simulated board's default sweep (0 V, +1 V, -1 V, 0 V at 0.2 V/s,
// three cycles), ticked every 50 ms on a hand-driven clock.
class RunHold : public ::testing::Test {
protected:
    RunHold()
    {
        ui.on_repaint = [this] { repaint_view(window); };
        startup(window);
        relayout_view(window);
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) testing::timer_tick(window, clock, ui);
    }
    int run_to_the_end() { return testing::tick_until_sweep_ends(window, clock, ui, 4000); }
    const std::string& status() const { return ui.state(Control::Panel3DStatusBar).caption; }
    int16_t code_of(double volts) { return board.ConvertAnalogueBinary(0, static_cast<float>(volts)); }

    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

TEST_F(RunHold, AHoldAtTheAnodicPeakKeepsOneRunWithItsDirectionAndCycle)
{
    const MeasurementState& s = window.state;
    run_command(window, Control::ContinueButton);
    ticks(25);  // 0.25 V on the first rise, at the couple's anodic peak
    const int held_at = s.sample_count;
    const int16_t last_x = s.x_samples[static_cast<std::size_t>(held_at - 1)];
    const TickMemory before = window.tick;
    ASSERT_EQ(board.GetAnalogueSweepCurrentTimes(0), 1);
    ASSERT_EQ(board.GetAnalogueSweepCurrentDir(0), 0);

    run_command(window, Control::HoldButton);
    EXPECT_EQ(ui.state(Control::IDM_CONTROLHOLD).caption, "再開(&R)");
    EXPECT_EQ(ui.state(Control::HoldButton).value, -1);
    EXPECT_EQ(status(), "[保持中 0 秒]" + annotation_summary(window));
    ticks(200);  // ten seconds
    EXPECT_EQ(status(), "[保持中 10 秒]" + annotation_summary(window));
    EXPECT_EQ(s.sample_count, held_at);
    EXPECT_EQ(s.cycle_count, 1);
    // The board stands where it was held, in the same cycle and direction.
    EXPECT_LE(std::abs(board.GetAnalogue(0) - last_x), 3);
    EXPECT_EQ(board.GetAnalogueSweepCurrentTimes(0), 1);
    EXPECT_EQ(board.GetAnalogueSweepCurrentDir(0), 0);

    run_command(window, Control::IDM_CONTROLHOLD);
    EXPECT_EQ(ui.state(Control::IDM_CONTROLHOLD).caption, "保持(&H)");
    EXPECT_EQ(ui.state(Control::HoldButton).value, 0);
    EXPECT_EQ(status(), annotation_summary(window));
    EXPECT_EQ(window.tick.last_direction, before.last_direction);
    EXPECT_EQ(window.tick.last_sweep_count, before.last_sweep_count);
    const int ticks_left = run_to_the_end();
    EXPECT_NEAR(ticks_left, 1202 - 25, 3);  // the hold added its time and no cycle

    // The trace goes on from where it was held, on up to HIGH: never back
    // to the begin potential.
    ASSERT_EQ(s.cycle_count, 3);
    const int16_t resumed_x = s.x_samples[static_cast<std::size_t>(held_at)];
    EXPECT_GE(resumed_x, last_x - 3);
    EXPECT_LE(resumed_x, last_x + 12);
    for (int i = held_at + 1; s.x_samples[static_cast<std::size_t>(i)] < code_of(0.99); ++i)
        EXPECT_GE(s.x_samples[static_cast<std::size_t>(i)],
                  s.x_samples[static_cast<std::size_t>(i - 1)] - 3)
            << i;
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(s.x_samples[static_cast<std::size_t>(s.cycle_starts[c])] -
                           SimulatedBoard::kZeroCode),
                  12)
            << c;
}

TEST_F(RunHold, TheHoldIsThereOnlyDuringARunAndEndsWithIt)
{
    EXPECT_FALSE(ui.state(Control::IDM_CONTROLHOLD).enabled);
    EXPECT_FALSE(ui.state(Control::HoldButton).enabled);
    run_command(window, Control::HoldButton);  // idle: nothing to hold
    EXPECT_FALSE(window.state.run_held);

    run_command(window, Control::ContinueButton);
    EXPECT_TRUE(ui.state(Control::IDM_CONTROLHOLD).enabled);
    EXPECT_TRUE(ui.state(Control::HoldButton).enabled);
    ticks(10);
    run_command(window, Control::HoldButton);
    ticks(40);
    ASSERT_NE(status().find("保持中 2 秒"), std::string::npos);

    // 中断 ends a held run like any other.
    run_command(window, Control::PauseButton);
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_FALSE(window.state.run_held);
    EXPECT_EQ(status(), annotation_summary(window));
    EXPECT_EQ(ui.state(Control::IDM_CONTROLHOLD).caption, "保持(&H)");
    EXPECT_EQ(ui.state(Control::HoldButton).value, 0);
    EXPECT_FALSE(ui.state(Control::IDM_CONTROLHOLD).enabled);
    EXPECT_FALSE(ui.state(Control::HoldButton).enabled);

    // The next run starts unheld and records.
    run_command(window, Control::ContinueButton);
    const int before = window.state.sample_count;
    ticks(20);
    EXPECT_GT(window.state.sample_count, before);
}

TEST_F(RunHold, AQuietTimeHoldsAtTheBeginPotentialAndDelaysTheFirstSample)
{
    board.SetAnalogueSweepBegin(0, code_of(-0.5));
    board.SetAnalogueSweepQuiet(0, 5000);
    run_command(window, Control::ContinueButton);
    ticks(1);  // the release
    EXPECT_EQ(status(), "[静止時間 あと 5 秒]" + annotation_summary(window));
    Strings shown{status()};
    int first_sample_tick = 0;
    for (int t = 1; t < 200 && window.state.sample_count == 0; ++t) {
        if (t < 100) {
            // At the begin potential, not at standby (0 V).
            EXPECT_LE(std::abs(board.GetAnalogue(0) - code_of(-0.5)), 3) << t;
        }
        ticks(1);
        if (status() != shown.back()) shown.push_back(status());
        first_sample_tick = t;
    }
    // Five seconds after the release, on change: as soon as the sweep has moved.
    EXPECT_GE(first_sample_tick, 100);
    EXPECT_LE(first_sample_tick, 105);
    const std::string summary = annotation_summary(window);
    EXPECT_EQ(shown, (Strings{"[静止時間 あと 5 秒]" + summary, "[静止時間 あと 4 秒]" + summary,
                              "[静止時間 あと 3 秒]" + summary, "[静止時間 あと 2 秒]" + summary,
                              "[静止時間 あと 1 秒]" + summary, summary}));
    EXPECT_LE(std::abs(window.state.x_samples[0] - code_of(-0.5)), 12);
    EXPECT_EQ(window.state.cycle_count, 1);
}

TEST_F(RunHold, TheQuietTimeWaitsWhileTheOperatorHolds)
{
    board.SetAnalogueSweepBegin(0, code_of(-0.5));
    board.SetAnalogueSweepQuiet(0, 2000);
    run_command(window, Control::ContinueButton);
    ticks(21);  // the release, then one second of the quiet time
    run_command(window, Control::HoldButton);
    ticks(60);
    EXPECT_NE(status().find("[保持中 3 秒]"), std::string::npos);
    run_command(window, Control::HoldButton);
    // Resumed, the quiet time goes on where it was and the board stays held.
    EXPECT_NE(status().find("[静止時間 あと 1 秒]"), std::string::npos);
    ticks(15);
    EXPECT_LE(std::abs(board.GetAnalogue(0) - code_of(-0.5)), 3);
    EXPECT_EQ(window.state.sample_count, 0);
    ticks(30);
    EXPECT_GT(window.state.sample_count, 0);
}

// The driver calls, on a board that answers as told.
class RunHoldCalls : public testing::MainWindowFixture {
protected:
    void tick()
    {
        clock.advance(std::chrono::milliseconds(kTimerIntervalMs));
        acquisition_tick(window);
        ui.run_posted();
    }
};

TEST_F(RunHoldCalls, HoldAndResumeAreTheDriversPauseAndRecordNothingBetween)
{
    window.state.TriggerEvent = kFalse;
    window.state.record_tick_count = 1;
    driver.current_times = 1;
    start_run(window);
    tick();
    driver.calls.clear();
    const int recorded = window.state.sample_count;
    run_command(window, Control::IDM_CONTROLHOLD);
    // The board reports another cycle and direction meanwhile: the tick
    // looks at neither, since it records nothing.
    driver.current_times = 2;
    driver.current_dir = 1;
    tick();
    tick();
    EXPECT_EQ(window.state.sample_count, recorded);
    EXPECT_EQ(window.state.cycle_count, 1);
    run_command(window, Control::IDM_CONTROLHOLD);
    EXPECT_EQ(driver.calls, (Strings{"PauseAnalogueSweep(0,1)", "PauseAnalogueSweep(0,0)"}));
}

TEST_F(RunHoldCalls, TheStatusBarShowsHowLongTheRunIsHeld)
{
    start_run(window);
    tick();
    run_command(window, Control::HoldButton);
    const std::string summary = annotation_summary(window);
    const struct {
        int seconds;
        const char* shown;
    } steps[] = {{59, "[保持中 59 秒]"}, {65, "[保持中 1 分 05 秒]"},
                 {3725, "[保持中 1 時間 02 分 05 秒]"}};
    int at = 0;
    for (const auto& step : steps) {
        clock.advance(std::chrono::seconds(step.seconds - at) - std::chrono::milliseconds(50));
        at = step.seconds;
        tick();
        EXPECT_EQ(control(Control::Panel3DStatusBar).caption, step.shown + summary);
    }
}

TEST_F(RunHoldCalls, AHoldBeforeTheReleaseKeepsTheBoardHeldAtItsBeginPotential)
{
    start_run(window);
    run_command(window, Control::HoldButton);
    driver.calls.clear();
    tick();  // the release puts the board at its begin potential; held again at once
    EXPECT_EQ(driver.calls, (Strings{"PauseAnalogueSweep(0,0)", "PauseAnalogueSweep(0,1)"}));
    EXPECT_EQ(window.state.sample_count, 0);
    run_command(window, Control::HoldButton);
    EXPECT_EQ(driver.calls.back(), "PauseAnalogueSweep(0,0)");
}

TEST_F(RunHoldCalls, ABoardWithoutAQuietTimeLeavesItToTheSettingsFile)
{
    window.state.QuietTime = 1.5f;
    start_run(window);
    driver.calls.clear();
    tick();
    EXPECT_EQ(driver.calls, (Strings{"PauseAnalogueSweep(0,0)", "PauseAnalogueSweep(0,1)"}));
    for (int t = 0; t < 29; ++t) tick();
    EXPECT_EQ(driver.calls.size(), 2u);
    tick();  // 1.5 s after the release
    EXPECT_EQ(driver.calls.back(), "PauseAnalogueSweep(0,0)");
}

// Where the board keeps no quiet time, the program's settings file does; it
// is written only once there is one, so the file keeps its eleven keys.
TEST(QuietTimeSetting, IsKeptInTheSettingsFileOnlyForABoardThatKeepsNone)
{
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::ManualClock clock;
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    const auto quiet_key = [&] { return settings.read_ini_text("QuietTime", "(none)"); };
    {
        MainWindow window{driver, settings, clock, ui.ports()};
        startup(window);
        EXPECT_EQ(quiet_time_ms(window), 0);
        shutdown(window);
    }
    EXPECT_EQ(quiet_key(), "(none)");

    for (const auto& [stored, ms] : {std::pair{"2.5", 2500}, {"-4", 0}, {"99999", 3600000},
                                     {"later", 0}}) {
        settings.write_ini_text("QuietTime", stored);
        MainWindow window{driver, settings, clock, ui.ports()};
        startup(window);
        EXPECT_EQ(quiet_time_ms(window), ms) << stored;
    }
    {
        settings.write_ini_text("QuietTime", "2.5");
        MainWindow window{driver, settings, clock, ui.ports()};
        startup(window);
        set_quiet_time_ms(window, 0);
        shutdown(window);
    }
    EXPECT_EQ(quiet_key(), "0");

    // A board that keeps its own: the program's key is neither read nor written.
    settings.write_ini_text("QuietTime", "9");
    driver.quiet_ms = 1200;
    MainWindow window{driver, settings, clock, ui.ports()};
    startup(window);
    EXPECT_EQ(quiet_time_ms(window), 1200);
    set_quiet_time_ms(window, 300);
    shutdown(window);
    EXPECT_EQ(quiet_key(), "9");
    EXPECT_EQ(driver.quiet_ms, 300);
}

}  // namespace
}  // namespace kurvo
