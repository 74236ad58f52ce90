// Whole runs on the simulated board, driven tick by tick by a hand clock.

#include <algorithm>
#include <chrono>
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "base/cp932.h"
#include "boards/simulated/simulated_board.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

class SimulatedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::setlocale(LC_TIME, "C");
        ui.client = {960, 720};
        startup(window);
    }

    void tick() { testing::timer_tick(window, clock, ui); }

    // Ticks until the run has ended by itself (bounded, so a fault cannot hang).
    int run_until_idle(int max_ticks)
    {
        return testing::tick_until_sweep_ends(window, clock, ui, max_ticks);
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

TEST_F(SimulatedRun, ThreeCycleRunDrawsLiveAndEndsByItself)
{
    // Cycle numbers the driver reports, as each recording tick saw them.
    std::vector<std::pair<int, int>> counter_changes;  // (sample index, new cycle number)
    int last_cycle = 0;
    std::vector<int> segments_per_tick;
    ui.while_message_open = [&] {
        // Ticks keep coming while a message is open; none may record or stop again.
        for (int i = 0; i < 3; ++i) tick();
    };

    run_command(window, Control::IDM_CONTROLCONTINUE);
    ASSERT_EQ(window.state.sweep_running, kTrue);
    EXPECT_EQ(window.state.sample_count, 0);  // ticks during the switch-on message stored nothing
    EXPECT_TRUE(ui.state(Control::PanelSweepPad).visible);

    ui.while_message_open = [&] { for (int i = 0; i < 3; ++i) tick(); };
    int ticks = 0;
    while (window.state.sweep_running != 0 && ticks < 70 * 20) {
        const int lines_before = ui.lines_drawn();
        const int before = window.state.sample_count;
        clock.advance(50ms);
        const int cycle = board.GetAnalogueSweepCurrentTimes(0);
        acquisition_tick(window);
        ui.run_posted();
        ++ticks;
        if (window.state.sample_count > before && cycle != last_cycle) {
            counter_changes.emplace_back(before, cycle);
            last_cycle = cycle;
        }
        segments_per_tick.push_back(ui.lines_drawn() - lines_before);
    }

    // Three 20 s cycles: the run ended by itself after about a minute.
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_GT(ticks, 59 * 20);
    EXPECT_LT(ticks, 62 * 20);
    int switch_off = 0;
    for (const auto& m : ui.messages) switch_off += m.text == "測定機器のスイッチを切ってください!";
    EXPECT_EQ(switch_off, 1);
    EXPECT_EQ(window.document.document_modified, kTrue);
    EXPECT_FALSE(ui.state(Control::PanelSweepPad).visible);

    // Three cycle starts, each at the sample where the driver's counter changed.
    ASSERT_EQ(window.state.cycle_count, 3);
    ASSERT_EQ(counter_changes.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(window.state.cycle_starts[k], counter_changes[k].first);
        EXPECT_EQ(counter_changes[k].second, k + 1);
    }
    EXPECT_EQ(window.state.cycle_starts[0], 0);
    EXPECT_EQ(ui.state(Control::Panel3DTimes).caption, " 3");

    // Drawn live: the trace never grew by more than 31 segments a tick and,
    // at the end, every stored sample is joined.
    for (int n : segments_per_tick) EXPECT_LE(n, 31);
    EXPECT_GT(window.state.sample_count, 200);
    EXPECT_EQ(window.state.plotted_index, window.state.sample_count - 1);
}

TEST_F(SimulatedRun, TwoCyclesSavedAsCodePage932AndTheNumberAdvances)
{
    board.SetAnalogueSweepTimes(0, 2);
    run_command(window, Control::ContinueButton);
    run_until_idle(50 * 20);
    ASSERT_EQ(window.state.sweep_running, kFalse);
    ASSERT_EQ(window.state.cycle_count, 2);
    const int samples = window.state.sample_count;

    const std::filesystem::path file = dir.path() / "CV.esv";
    ui.save_choices.push_back(FileChoice{file.string(), "CV.esv"});
    run_command(window, Control::IDM_FILESAVEAS);
    EXPECT_EQ(ui.save_initial_names.back(), "CV.esv");
    EXPECT_EQ(ui.caption, "KURVO - CV.esv");
    EXPECT_EQ(window.document.document_modified, kFalse);
    EXPECT_EQ(window.state.SampleNumber, 1);

    const std::string bytes = testing::file_bytes(file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos);  // no byte-order mark
    const std::string text = from_cp932(bytes);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines.front(), ";CV曲線 ｻﾝﾌﾟﾙ#:CV");
    int data_lines = 0, label_blocks = 0;
    std::vector<std::string> cycle_lines;
    for (const std::string& line : lines) {
        if (line == "^A:Potential") ++label_blocks;
        if (line.find("サイクル目") != std::string::npos) cycle_lines.push_back(line);
        if (!line.empty() && line[0] != ';' && line[0] != '^') ++data_lines;
    }
    EXPECT_EQ(cycle_lines, (std::vector<std::string>{";  1 サイクル目", ";  2 サイクル目"}));
    EXPECT_EQ(label_blocks, 3);              // one per boundary and the closing one
    EXPECT_EQ(data_lines, samples + 2);      // each boundary sample twice
    // The board tells its current range, 100 µA/V: the last line says it.
    EXPECT_EQ(lines[lines.size() - 2].rfind(";ｙ軸分解能", 0), 0u);
    EXPECT_EQ(lines.back(), ";電流レンジ : 1E-04 A/V");
    const std::string row12 = ";掃引回数 : 2 回";
    EXPECT_NE(std::find(lines.begin(), lines.end(), row12), lines.end());

    // The next proposal has the next number, and the settings written at exit keep it.
    run_command(window, Control::IDM_FILESAVEAS);  // cancelled: no choice scripted
    EXPECT_EQ(ui.save_initial_names.back(), "CV1.esv");
    ASSERT_TRUE(close_query(window));
    shutdown(window);
    EXPECT_EQ(settings.read_ini_number("SampleNumber", -1), 1);
}

TEST_F(SimulatedRun, EveryRunAfterAClearSavesItsFirstCycleLine)
{
    for (const char* name : {"CV.esv", "CV1.esv"}) {
        SCOPED_TRACE(name);
        run_command(window, Control::ClearButton);
        run_command(window, Control::ContinueButton);
        for (int t = 0; t < 3 * 20; ++t) tick();  // three seconds: still in cycle 1
        run_command(window, Control::PauseButton);
        ASSERT_EQ(window.state.sweep_running, kFalse);
        const std::filesystem::path file = dir.path() / name;
        ui.save_choices.push_back(FileChoice{file.string(), name});
        run_command(window, Control::IDM_FILESAVEAS);

        const std::string text = from_cp932(testing::file_bytes(file));
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            lines.push_back(text.substr(at, end - at));
        ASSERT_GT(lines.size(), 8u);
        // The first sample, its label block, the cycle line, the first sample again.
        EXPECT_EQ(lines[2], "^A:Potential");
        EXPECT_EQ(lines[6], ";  1 サイクル目");
        EXPECT_EQ(lines[7], lines[1]);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("サイクル目") != std::string::npos;
                                }),
                  1);
    }
}

TEST_F(SimulatedRun, ClosingAfterARunAsksToSaveAndCancelKeepsTheData)
{
    board.SetAnalogueSweepTimes(0, 1);
    run_command(window, Control::IDM_CONTROLCONTINUE);
    run_until_idle(25 * 20);
    ASSERT_EQ(window.state.sweep_running, kFalse);

    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(close_query(window));
    ui.answers = {Answer::Yes};  // untitled: Save As opens, and is cancelled
    EXPECT_FALSE(close_query(window));
    EXPECT_EQ(ui.save_initial_names.size(), 1u);
    EXPECT_GT(window.state.sample_count, 0);
    ui.answers = {Answer::No};
    EXPECT_TRUE(close_query(window));
}

}  // namespace
}  // namespace kurvo
