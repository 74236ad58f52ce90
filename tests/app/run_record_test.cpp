// Every field of the journal's run record, each set unlike its default:
// journalled by one program and recovered by the next, it must come back
// in its place, in the window's state or on the board.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/run_journal.h"
#include "app/run_record.h"
#include "app/window_lifecycle.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

// Two programs given the same state_folder share one journal folder, while each has its own
// settings folder, clock, driver and window. The members are in order of need: settings takes the
// path of folder, and window is built from driver, settings, clock and ui, so those must come
// before it and outlive it. The journal folder is set before startup runs.
struct Program {
    explicit Program(const std::filesystem::path& state_folder)
    {
        window.journal_folder = state_folder;
        startup(window);
    }

    testing::TempDir folder;
    testing::ManualClock clock;
    testing::FakeDriver driver;
    Settings settings{"kurvo", folder.path()};
    testing::FakeWindow ui;
    MainWindow window{driver, settings, clock, ui.ports()};
};

// What the run record is to carry, named, as text.
std::vector<std::pair<std::string, std::string>> carried(const Program& p)
{
    const MeasurementState& s = p.window.state;
    const testing::FakeDriver& d = p.driver;
    // Parts are written without padding, so 09:58:01 on 20 December 2026 reads "2026-12-20
    // 9:58:1". A time that was never set reads "none", which no real time can equal.
    const auto time = [](const std::optional<DateTime>& t) {
        return t ? std::to_string(t->year) + "-" + std::to_string(t->month) + "-" +
                       std::to_string(t->day) + " " + std::to_string(t->hour) + ":" +
                       std::to_string(t->minute) + ":" + std::to_string(t->second)
                 : std::string("none");
    };
    // Name and value travel together so that a failed comparison names its field. Floats pass
    // through std::to_string, which prints six decimals: 0.35f becomes "0.350000", and a
    // difference below that goes unnoticed. The sweep entries are read from the driver and not
    // from the window, so they match after a recovery only if the board itself was set again. A
    // field added to the record needs a line here and a value unlike its default in the test.
    return {
        {"nInputChannel0", std::to_string(s.nInputChannel0)},
        {"nInputChannel1", std::to_string(s.nInputChannel1)},
        {"nInputChannel2", std::to_string(s.nInputChannel2)},
        {"nInputChannel3", std::to_string(s.nInputChannel3)},
        {"WithExtChannel", std::to_string(s.WithExtChannel)},
        {"TriggerEvent", std::to_string(s.TriggerEvent)},
        {"TimeInterval", std::to_string(s.TimeInterval)},
        {"xDelta", std::to_string(s.xDelta)},
        {"yDelta", std::to_string(s.yDelta)},
        {"standby_potential_v", std::to_string(s.standby_potential_v)},
        {"operator_name", s.operator_name},
        {"sample_name", s.sample_name},
        {"comment_text", s.comment_text},
        {"run_start_text", s.run_start_text},
        {"channel_text", s.channel_text},
        {"run_start_time", time(s.run_start_time)},
        {"run_stop_time", time(s.run_stop_time)},
        {"store_full_time", time(s.store_full_time)},
        {"merged_cycles", std::to_string(s.merged_cycles)},
        {"sweep rest", std::to_string(d.rest)},
        {"sweep begin", std::to_string(d.begin)},
        {"sweep end", std::to_string(d.end)},
        {"sweep low", std::to_string(d.low)},
        {"sweep high", std::to_string(d.high)},
        {"sweep rate", std::to_string(d.rate)},
        {"sweep times", std::to_string(d.times)},
        {"sweep dir", std::to_string(d.dir)},
    };
}

// Three programs take part. The first sets its fields, runs and pauses; a fresh one supplies the
// defaults; the third starts on the first one's journal folder and recovers.
TEST(RunRecord, EveryFieldSurvivesAJournalAndARecovery)
{
    testing::TempDir state;
    std::vector<std::pair<std::string, std::string>> journalled;
    RunRecordFields record;
    {
        // Held by pointer inside a block, so the first program is gone before the third one starts
        // on the same folder.
        auto first = std::make_unique<Program>(state.path());
        MeasurementState& s = first->window.state;
        s.nInputChannel0 = 3;
        s.nInputChannel1 = 2;
        s.nInputChannel2 = 0;
        s.nInputChannel3 = 1;
        s.WithExtChannel = 1;
        s.TriggerEvent = kFalse;
        s.TimeInterval = 0.35f;
        s.xDelta = 0.023f;
        s.yDelta = 0.041f;
        s.standby_potential_v = -0.37f;
        s.operator_name = "山田 花子";
        s.sample_name = "K4[Fe(CN)6] 5 mM";
        s.comment_text = "電極を研磨してから測定";
        s.store_full_time = DateTime{2026, 12, 20, 9, 58, 1};
        // A full cycle table that has merged cycles into its last.
        s.cycle_count = s.cycle_capacity;
        s.merged_cycles = 17;
        testing::FakeDriver& d = first->driver;
        d.rest = 1900;
        // Begin and end share 1800, between low 1700 and high 2400, while rest has a value of its
        // own. A recovery that mixed up begin and end would therefore not show here.
        d.begin = d.end = 1800;
        d.low = 1700;
        d.high = 2400;
        d.rate = 12345;
        d.times = 7;
        d.dir = -1;
        // The settings above are in place before the run starts.
        run_command(first->window, Control::ContinueButton);
        first->driver.current_times = 1;
        first->driver.inputs[3] = 2500;
        for (int t = 0; t < 10; ++t) testing::timer_tick(first->window, first->clock, first->ui);
        // The local time is moved on before the Pause, so that a start and a stop time read from
        // the clock differ.
        first->clock.set_local({2026, 12, 20, 10, 4, 45});
        run_command(first->window, Control::PauseButton);
        // Taken only after the Pause. run_start_text, channel_text and the start and stop times
        // are not assigned in this test, so they have to come from the run itself.
        journalled = carried(*first);
        record = run_record(first->window);
        // The program dies here: no close, no shutdown.
    }

    // Each field is set unlike a fresh start, so that a field that does not
    // come back shows.
    const Program fresh(state.path() / "elsewhere");
    const auto defaults = carried(fresh);
    // Both loops below use one index for two lists, so the sizes must agree before they run.
    ASSERT_EQ(defaults.size(), journalled.size());
    for (std::size_t i = 0; i < journalled.size(); ++i)
        EXPECT_NE(journalled[i].second, defaults[i].second) << journalled[i].first;

    Program next(state.path());
    // The answer is queued before the question is put; offer_recovery restores the run only on a
    // yes.
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);
    // Without samples nothing was recovered, and the comparisons below would only repeat that
    // failure field by field.
    ASSERT_GT(next.window.state.sample_count, 0);
    const auto recovered = carried(next);
    for (std::size_t i = 0; i < journalled.size(); ++i)
        EXPECT_EQ(recovered[i], journalled[i]);
    // Read back, the record gives itself again, key for key.
    EXPECT_EQ(run_record(next.window), record);
}

}  // namespace
}  // namespace kurvo
