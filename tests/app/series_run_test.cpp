// 制御 → 連続測定 on the simulated board: one run per rate, each saved under
// its rate, the switch-on and switch-off messages once for the series, the
// run of how many in the status bar, 中断 and closing the window, the quiet
// time before each run, and what the dialog refuses.

#include "app/series_run.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/file_dialog.h"
#include "app/help_topics.h"
#include "app/plot_view.h"
#include "app/window_lifecycle.h"
#include "base/number_text.h"
#include "boards/simulated/simulated_board.h"
#include "formats/data_file_reader.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"
#include "state/quiet_time.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

// Compared as whole texts by count_messages, so they must match the program's wording to the
// character.
const char* const kSwitchOn = "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!";
const char* const kSwitchOff = "測定機器のスイッチを切ってください!";

// One cycle from 0 V to 0.5 V and back on the simulated board, ticked every
// 50 ms on a hand-driven clock.
class SeriesRun : public ::testing::Test {
protected:
    // The sweep is set on the board before startup. Low, begin and end are 0 V and high is 0.5 V,
    // so one cycle covers 1 V: at 0.5 V/s it takes 2 s, or 40 ticks. rate_before is read last, as
    // the rate a series has to put back when it ends.
    SeriesRun()
    {
        const auto code = [&](double v) {
            return board.ConvertAnalogueBinary(0, static_cast<float>(v));
        };
        board.SetAnalogueSweepRest(0, code(0));
        board.SetAnalogueSweepBegin(0, code(0));
        board.SetAnalogueSweepEnd(0, code(0));
        board.SetAnalogueSweepLow(0, code(0));
        board.SetAnalogueSweepHigh(0, code(0.5));
        board.SetAnalogueSweepTimes(0, 1);
        ui.on_repaint = [this] { repaint_view(window); };
        startup(window);
        relayout_view(window);
        window.state.sample_name = "フェロシアン化物";
        folder = dir.path() / "series";
        std::filesystem::create_directories(folder);
        rate_before = board.GetAnalogueSweepRate(0);
    }

    // Opens the dialog through its menu item with these fields and confirms.
    void start(const std::string& rates, const std::string& stem = "fc")
    {
        // The hook stands in for the operator and must be set before the command that opens the
        // dialog. It stays in ui after start returns, so rates and stem are captured by copy;
        // references would dangle.
        ui.on_series_dialog = [=, this](SeriesDialog& d) {
            d.TextRates = rates;
            d.TextFolder = folder.string();
            d.TextStem = stem;
            EXPECT_TRUE(d.ok(window)) << (ui.messages.empty() ? "" : ui.messages.back().text);
        };
        run_command(window, Control::IDM_CONTROLSERIES);
    }

    void tick() { testing::timer_tick(window, clock, ui); }

    // Ticks until the series is over, looking at the status bar on the way.
    int run_to_the_end(int limit = 4000)
    {
        int ticks = 0;
        // The limit ends the loop if the series does not. Callers therefore check series.active
        // themselves or compare the ticks returned.
        while (window.series.active && ticks < limit) {
            tick();
            // Read after each tick and kept for status_seen, because a later tick overwrites the
            // caption.
            statuses.push_back(ui.state(Control::Panel3DStatusBar).caption);
            ++ticks;
        }
        return ticks;
    }

    // Counts exact matches only; a message that merely contains the text is left out.
    int count_messages(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == text;
        return n;
    }

    bool status_seen(const std::string& part) const
    {
        for (const std::string& s : statuses)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }

    // Order matters: settings and board need dir, board needs clock, and window is built from all
    // of them. Destruction runs the other way, so window goes before what it was built from.
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
    std::filesystem::path folder;
    uint16_t rate_before = 0;
    std::vector<std::string> statuses;
};

TEST_F(SeriesRun, RunsEachRateOnceAndSavesItUnderItsRate)
{
    const int16_t number_before = window.state.SampleNumber;
    start("0.5 1 2");
    ASSERT_TRUE(window.series.active);
    ASSERT_EQ(window.state.sweep_running, kTrue);
    run_to_the_end();
    ASSERT_FALSE(window.series.active);

    const char* names[] = {"fc_0.500Vs.esv", "fc_1.000Vs.esv", "fc_2.000Vs.esv"};
    const double rates[] = {0.5, 1.0, 2.0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        const DataFileReadResult read = read_data_file(folder / names[k]);
        ASSERT_TRUE(read.file) << read.error;
        EXPECT_NEAR(read.file->comment.sweep_rate_v_per_s, rates[k], 0.0005);
        EXPECT_EQ(read.file->comment.sample_name, "フェロシアン化物");
        // Each file holds its own run alone: one cycle of 1 V at its rate.
        EXPECT_EQ(read.file->cycles.size(), 1u);
        // 1 V at the rate, one sample per 50 ms tick: 1 / 0.5 / 0.05 = 40, then 20 and 10. The
        // tolerance is a quarter plus 3, so 13 samples either way for the first file.
        const double expected_samples = 1.0 / rates[k] / 0.05;
        EXPECT_NEAR(static_cast<double>(read.file->samples.size()), expected_samples,
                    expected_samples * 0.25 + 3);
        // The status bar counts runs from 1, while series.run counts from 0. The first run reads
        // "[連続測定 1/3 0.500 V/s]".
        EXPECT_TRUE(status_seen("[連続測定 " + std::to_string(k + 1) + "/3 " +
                                format_number(rates[k], "#0.000 V/s") + "]"));
    }
    // The instrument is switched on once and off once for the whole series.
    EXPECT_EQ(count_messages(kSwitchOn), 1);
    EXPECT_EQ(count_messages(kSwitchOff), 1);
    // Exactly these two messages, so no question about saving or replacing came up between the
    // runs.
    EXPECT_EQ(ui.messages.size(), 2u);
    // Everything saved; the board sweeps at its own rate again.
    EXPECT_EQ(window.document.document_modified, kFalse);
    EXPECT_EQ(window.document.document_title, "fc_2.000Vs.esv");
    // The sample number goes up by one for each of the three runs.
    EXPECT_EQ(window.state.SampleNumber, number_before + 3);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), rate_before);
    // The series mark is gone and the bar shows the ordinary summary again.
    EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption, annotation_summary(window));
    EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption.find("連続測定"), std::string::npos);
    EXPECT_TRUE(ui.state(Control::IDM_CONTROLSERIES).enabled);
    EXPECT_TRUE(ui.state(Control::IDM_CONTROLCONTINUE).enabled);
}

TEST_F(SeriesRun, StopEndsTheSeriesAfterSavingTheRunGoing)
{
    start("0.5 1 2");
    while (window.series.run < 1) tick();
    // At 1 V/s a run lasts about 20 ticks, so ten of them leave it unfinished.
    for (int k = 0; k < 10; ++k) tick();  // half of the second run
    ASSERT_EQ(window.state.sweep_running, kTrue);
    // Noted before the Pause: the unfinished run must be saved with just the samples it had by
    // then.
    const int recorded = window.state.sample_count;
    run_command(window, Control::IDM_CONTROLPAUSE);

    EXPECT_FALSE(window.series.active);
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_TRUE(std::filesystem::exists(folder / "fc_0.500Vs.esv"));
    const DataFileReadResult second = read_data_file(folder / "fc_1.000Vs.esv");
    ASSERT_TRUE(second.file) << second.error;
    EXPECT_EQ(static_cast<int>(second.file->samples.size()), recorded);
    EXPECT_FALSE(std::filesystem::exists(folder / "fc_2.000Vs.esv"));
    EXPECT_EQ(count_messages(kSwitchOff), 1);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), rate_before);
    // Five more seconds, far longer than the third run would take, show that nothing starts later.
    for (int k = 0; k < 100; ++k) tick();
    EXPECT_FALSE(std::filesystem::exists(folder / "fc_2.000Vs.esv"));
}

TEST_F(SeriesRun, ClosingTheWindowSavesTheRunGoing)
{
    start("0.5 1");
    // Ten of the first run's 40 ticks, so the sweep is still going when the window is asked to
    // close.
    for (int k = 0; k < 10; ++k) tick();
    ui.answers = {Answer::Yes};  // stop the sweep?
    // One answer is enough: the unfinished run goes to its series file, and the second run does
    // not start.
    EXPECT_TRUE(close_query(window));
    EXPECT_FALSE(window.series.active);
    EXPECT_TRUE(std::filesystem::exists(folder / "fc_0.500Vs.esv"));
    EXPECT_FALSE(std::filesystem::exists(folder / "fc_1.000Vs.esv"));
}

TEST_F(SeriesRun, TheQuietTimeIsHeldBeforeEachRun)
{
    set_quiet_time_ms(window, 1000);
    start("1 2");
    // At 50 ms a tick, 1 V takes 20 ticks at 1 V/s and 10 at 2 V/s, and each quiet second takes 20
    // more: 70 in all, give or take 6.
    const int ticks = run_to_the_end();
    // The sweeps (20 and 10 ticks) and a second of quiet before each.
    EXPECT_NEAR(ticks, 20 + 10 + 2 * 20, 6);
    EXPECT_TRUE(status_seen("[静止時間 あと 1 秒][連続測定 1/2 1.000 V/s]"));
    EXPECT_TRUE(status_seen("[静止時間 あと 1 秒][連続測定 2/2 2.000 V/s]"));
    // Nothing recorded while the board held its begin potential: the files
    // hold their sweeps alone.
    const std::pair<const char*, int> sweeps[] = {{"fc_1.000Vs.esv", 20}, {"fc_2.000Vs.esv", 10}};
    for (const auto& [name, sweep_ticks] : sweeps) {
        const DataFileReadResult read = read_data_file(folder / name);
        ASSERT_TRUE(read.file) << name;
        // Had the quiet second been recorded as well, a file would hold about 20 samples more than
        // its sweep, well over the 2 allowed.
        EXPECT_LE(static_cast<int>(read.file->samples.size()), sweep_ticks + 2) << name;
    }
}

TEST_F(SeriesRun, ANameTakenDuringTheSeriesEndsItAndKeepsTheRun)
{
    start("0.5 1 2");
    while (window.series.run < 1) tick();
    // The dialog accepted the names when the series started, so this one can only be noticed when
    // the second run is about to be saved.
    std::ofstream(folder / "fc_1.000Vs.esv") << "someone else's";
    run_to_the_end();
    EXPECT_FALSE(window.series.active);
    EXPECT_EQ(testing::file_bytes(folder / "fc_1.000Vs.esv"), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(folder / "fc_2.000Vs.esv"));
    ASSERT_FALSE(ui.messages.empty());
    // Looked for in the last message, since the switch-on message came earlier.
    EXPECT_NE(ui.messages.back().text.find("fc_1.000Vs.esv がすでにあるため"), std::string::npos)
        << ui.messages.back().text;
    // The run is still in the window, to be saved by hand.
    EXPECT_EQ(window.document.document_modified, kTrue);
    EXPECT_GT(window.state.sample_count, 0);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), rate_before);
}

TEST_F(SeriesRun, AsksFirstWhetherToSaveAMeasurementNotSavedYet)
{
    // An ordinary run, outside any series, leaves the unsaved data the question is about.
    run_command(window, Control::ContinueButton);
    testing::tick_until_sweep_ends(window, clock, ui, 1000);
    ASSERT_EQ(window.document.document_modified, kTrue);
    // Clears the messages of that run, so that the question can be counted alone.
    ui.messages.clear();
    ui.answers = {Answer::Cancel};
    start("0.5 1");
    // Cancel leaves everything as it was: no series, no sweep, and the samples still in the
    // window.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "変更を (無題) に保存しますか?");
    EXPECT_FALSE(window.series.active);
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_GT(window.state.sample_count, 0);

    // No gives up the old samples, and the series starts.
    ui.answers = {Answer::No};
    start("0.5 1");
    EXPECT_TRUE(window.series.active);
    // The series' first file holds its own run only.
    run_to_the_end();
    const DataFileReadResult read = read_data_file(folder / "fc_0.500Vs.esv");
    ASSERT_TRUE(read.file);
    // A leftover from the ordinary run would show as a second cycle or as more samples than the 40
    // or so that 0.5 V/s gives.
    EXPECT_EQ(read.file->cycles.size(), 1u);
    EXPECT_LT(read.file->samples.size(), 60u);
}

TEST_F(SeriesRun, TheDialogRefusesWhatCannotBeASeriesAndStaysOpen)
{
    // Needed by the last case, whose rates are fine in themselves and fail only on this name.
    std::ofstream(folder / "fc_0.200Vs.esv") << "x";
    struct Case {
        std::string rates, folder, stem, says;
    };
    const std::string here = folder.string();
    // Each case has one thing wrong, so the message can only be about that. "0.1 0.2" has a free
    // name for 0.1 and is still refused: one taken name is enough.
    const std::vector<Case> cases = {
        {"0.1 fast", here, "fc", "掃引速度「fast」は数値ではありません"},
        {"", here, "fc", "掃引速度を 1 つ以上入力してください"},
        {"0.1 0.1", here, "fc", "掃引速度 0.1 V/s が 2 回あります"},
        {"0.1 3", here, "fc", "掃引速度 3 V/s はボードの限界 (2.441 V/s) を超えています"},
        {"0.0125", here, "fc", "0.001 V/s 刻みの値にしてください"},
        {"0.1", "", "fc", "保存先のフォルダを入力してください"},
        {"0.1", here + "/missing", "fc", "がありません"},
        {"0.1", here, "", "ファイル名の先頭 (名前) を入力してください"},
        {"0.1", here, "a/b", "「/」は使えません"},
        {"0.1 0.2", here, "fc", "フォルダにはすでに fc_0.200Vs.esv があります"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ui.messages.clear();
        SeriesDialog dialog;
        // Opening fills in the fields, so the case's values have to be written afterwards.
        dialog.open(window);
        dialog.TextRates = c.rates;
        dialog.TextFolder = c.folder;
        dialog.TextStem = c.stem;
        EXPECT_FALSE(dialog.ok(window));
        EXPECT_TRUE(dialog.is_open);
        EXPECT_FALSE(dialog.confirmed);
        // One message per refusal, with the dialog left open for the operator to correct the
        // entry.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.says), std::string::npos) << ui.messages[0].text;
    }
    EXPECT_FALSE(window.series.active);
    EXPECT_EQ(window.state.sweep_running, kFalse);
}

TEST_F(SeriesRun, TheDialogOpensWithWhatWasConfirmedLast)
{
    // The proposed stem is made from the sample number, here CV12.
    window.state.SampleNumber = 12;
    SeriesDialog first;
    first.open(window);
    EXPECT_EQ(first.TextRates, "0.01 0.02 0.05 0.1 0.2 0.5");
    EXPECT_EQ(first.TextStem, "CV12");
    EXPECT_EQ(first.TextFolder, file_dialog_folder(window.file_dialog).string());
    first.cancel(window);
    EXPECT_FALSE(first.is_open);

    // 参照: the Save As dialog gives the folder and the stem.
    ui.save_choices = {FileChoice{(folder / "ferro.esv").string(), "ferro.esv"}};
    // The name chosen in Save As is split: its folder goes to TextFolder, and "ferro.esv" without
    // its ending becomes the stem. The dialog offers the current stem with .esv added.
    SeriesDialog second;
    second.open(window);
    second.browse(window);
    EXPECT_EQ(ui.save_initial_names.back(), "CV12.esv");
    EXPECT_EQ(second.TextFolder, folder.string());
    EXPECT_EQ(second.TextStem, "ferro");
    second.TextRates = "0.5";
    ui.answers = {};
    // Only confirming makes these values the ones the next dialog opens with.
    ASSERT_TRUE(second.ok(window));

    SeriesDialog third;
    third.open(window);
    EXPECT_EQ(third.TextRates, "0.5");
    EXPECT_EQ(third.TextFolder, folder.string());
    EXPECT_EQ(third.TextStem, "ferro");
    third.help(window);
    // The dialog's help and the menu item's help lead to the same topic.
    EXPECT_EQ(ui.help_contexts.back(), kSeriesHelpContext);
    EXPECT_EQ(item_help_context(Control::IDM_CONTROLSERIES), kSeriesHelpContext);
}

TEST_F(SeriesRun, TheItemIsThereOnlyWhileNoRunIs)
{
    EXPECT_TRUE(ui.state(Control::IDM_CONTROLSERIES).enabled);
    run_command(window, Control::ContinueButton);
    EXPECT_FALSE(ui.state(Control::IDM_CONTROLSERIES).enabled);
    // The command is sent although its item is disabled, as a caller other than the menu might do.
    // It must be ignored, with no dialog shown.
    run_command(window, Control::IDM_CONTROLSERIES);
    EXPECT_TRUE(ui.dialogs_shown.empty());
    // Stopping the run makes the item available again.
    run_command(window, Control::PauseButton);
    EXPECT_TRUE(ui.state(Control::IDM_CONTROLSERIES).enabled);
}

}  // namespace
}  // namespace kurvo
