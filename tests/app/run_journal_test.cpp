// The run journal through the window's logic: a measurement that was never
// saved comes back after a crash, and saved or discarded ones leave nothing.

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/document.h"
#include "app/run_journal.h"
#include "app/window_lifecycle.h"
#include "app/write_data_file.h"
#include "boards/simulated/simulated_board.h"
#include "formats/journal_file.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

using testing::file_bytes;

// One start of the program: its own board and settings folder, a shared
// state folder for the journals.
struct Program {
    Program(const std::filesystem::path& state_folder)
    {
        ui.client = {960, 720};
        window.journal_folder = state_folder;
        startup(window);
    }
    void run_to_end()
    {
        run_command(window, Control::ContinueButton);
        testing::tick_until_sweep_ends(window, clock, ui, 70 * 20);
    }

    testing::TempDir folder;
    testing::ManualClock clock;
    SimulatedBoard board{clock, folder.path()};
    Settings settings{"kurvo", folder.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

class RunJournal : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_TIME, "C"); }

    // A two-cycle run with its own annotation and sweep, ended by the board,
    // never saved; the program then dies. Returns the file it would have saved.
    std::string crashed_run()
    {
        auto first = std::make_unique<Program>(state.path());
        first->board.SetAnalogueSweepTimes(0, 2);
        first->board.SetAnalogueSweepHigh(0, 2458);
        first->window.state.operator_name = "山田";
        first->window.state.sample_name = "K4[Fe(CN)6]";
        first->window.state.standby_potential_v = -0.2f;
        if (annotate) annotate(first->window);
        first->run_to_end();
        samples = first->window.state.sample_count;
        EXPECT_GT(samples, 100);
        EXPECT_EQ(first->window.state.cycle_count, 2);
        const std::filesystem::path file = state.path() / "expected.esv";
        EXPECT_TRUE(write_data_file(first->window, file.string()));
        return file_bytes(file);
    }

    std::vector<std::filesystem::path> journals() const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(state.path()))
            if (e.path().extension() == ".journal") found.push_back(e.path());
        return found;
    }

    testing::TempDir state;
    int samples = 0;
    std::function<void(MainWindow&)> annotate;  // before the crashed run
};

TEST_F(RunJournal, YesRestoresTheMeasurementAndSavesTheSameFile)
{
    const std::string expected = crashed_run();
    ASSERT_EQ(journals().size(), 1u);

    Program next(state.path());
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);

    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_NE(next.ui.messages[0].text.find(std::to_string(samples) + " サンプル"),
              std::string::npos)
        << next.ui.messages[0].text;
    EXPECT_NE(next.ui.messages[0].text.find("2026/12/20 09:30:05"), std::string::npos);
    EXPECT_EQ(next.window.state.sample_count, samples);
    EXPECT_EQ(next.window.state.cycle_count, 2);
    EXPECT_EQ(next.window.document.document_modified, kTrue);
    EXPECT_EQ(next.window.state.plotted_index, 0);  // the trace is redrawn from the start

    const std::filesystem::path file = state.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(next.window, file.string()));
    EXPECT_EQ(file_bytes(file), expected);

    // The restored measurement is journalled by the new program, which holds it.
    EXPECT_EQ(journals().size(), 1u);
    EXPECT_TRUE(abandoned_journals(state.path()).empty());
}

// Annotation texts of 10,000 characters each are more than one journal
// record holds; the sweep settings and the texts the data file carries
// must still come back whole.
TEST_F(RunJournal, HugeAnnotationTextsCostNeitherTheSettingsNorTheFileHeader)
{
    std::string operator_name, sample_name, comment;
    for (int i = 0; i < 10000; ++i) {
        operator_name += "山";
        sample_name += "試";
        comment += "注";
    }
    annotate = [&](MainWindow& w) {
        w.state.operator_name = operator_name;
        w.state.sample_name = sample_name;
        w.state.comment_text = comment;
    };
    const std::string expected = crashed_run();

    Program next(state.path());
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);

    ASSERT_EQ(next.window.state.sample_count, samples);
    // Compared whole, not printed: the texts are tens of kilobytes.
    EXPECT_TRUE(next.window.state.operator_name == operator_name);
    EXPECT_TRUE(next.window.state.sample_name == sample_name);
    EXPECT_EQ(next.window.state.comment_text.substr(0, 30), comment.substr(0, 30));
    const std::filesystem::path file = state.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(next.window, file.string()));
    EXPECT_TRUE(file_bytes(file) == expected);
}

TEST_F(RunJournal, NoRemovesTheJournal)
{
    crashed_run();
    Program next(state.path());
    next.ui.answers = {Answer::No};
    offer_recovery(next.window);
    EXPECT_EQ(next.window.state.sample_count, 0);
    EXPECT_EQ(next.window.document.document_modified, kFalse);
    EXPECT_TRUE(journals().empty());
}

TEST_F(RunJournal, ADamagedJournalRecoversTheSamplesBeforeTheDamageAndSaysSo)
{
    crashed_run();
    const std::filesystem::path path = journals().at(0);
    const std::string bytes = file_bytes(path);
    // Cut in the middle of a sample record, about half-way through.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2 + 7);

    Program next(state.path());
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);
    const int recovered = next.window.state.sample_count;
    EXPECT_GT(recovered, 10);
    EXPECT_LT(recovered, samples);
    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_NE(next.ui.messages[0].text.find("壊れる前の " + std::to_string(recovered) + " サンプル"),
              std::string::npos)
        << next.ui.messages[0].text;
}

TEST_F(RunJournal, AJournalOfAnotherVersionIsKeptAsideAndReported)
{
    crashed_run();
    const std::filesystem::path path = journals().at(0);
    std::string bytes = file_bytes(path);
    bytes[8] = 9;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    Program next(state.path());
    offer_recovery(next.window);
    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_NE(next.ui.messages[0].text.find("削除せずに"), std::string::npos);
    std::filesystem::path kept = path;
    kept += ".kept";
    EXPECT_EQ(file_bytes(kept), bytes);
    EXPECT_EQ(next.window.state.sample_count, 0);

    // Reported once: the next start asks nothing.
    Program later(state.path());
    offer_recovery(later.window);
    EXPECT_TRUE(later.ui.messages.empty());
}

TEST_F(RunJournal, AJournalOfAProgramStillRunningIsNotOffered)
{
    Program running(state.path());
    running.run_to_end();
    ASSERT_EQ(journals().size(), 1u);
    Program second(state.path());
    offer_recovery(second.window);
    EXPECT_TRUE(second.ui.messages.empty());
    EXPECT_EQ(journals().size(), 1u);
}

TEST_F(RunJournal, SavingClearingOrClosingRemovesTheJournal)
{
    const std::vector<std::pair<const char*, void (*)(Program&)>> ends = {
        {"save", [](Program& p) {
             p.ui.save_choices.push_back(FileChoice{(p.folder.path() / "a.esv").string(), "a.esv"});
             run_command(p.window, Control::IDM_FILESAVEAS);
         }},
        {"new", [](Program& p) { run_command(p.window, Control::IDM_FILENEW); }},
        {"exit without saving", [](Program& p) {
             p.ui.answers = {Answer::No};
             ASSERT_TRUE(close_query(p.window));
             shutdown(p.window);
         }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        Program p(state.path());
        p.run_to_end();
        ASSERT_EQ(journals().size(), 1u);
        end(p);
        EXPECT_TRUE(journals().empty());
    }
}

TEST_F(RunJournal, ASecondRunAfterASaveJournalsTheWholeStore)
{
    Program p(state.path());
    p.board.SetAnalogueSweepTimes(0, 1);
    p.run_to_end();
    const int first = p.window.state.sample_count;
    p.ui.save_choices.push_back(FileChoice{(p.folder.path() / "a.esv").string(), "a.esv"});
    run_command(p.window, Control::IDM_FILESAVEAS);
    ASSERT_TRUE(journals().empty());

    p.run_to_end();
    ASSERT_GT(p.window.state.sample_count, first);
    const JournalContents j = read_journal(journals().at(0));
    EXPECT_EQ(static_cast<int>(j.samples.size()), p.window.state.sample_count);
    EXPECT_EQ(static_cast<int>(j.cycle_starts.size()), p.window.state.cycle_count);
}

TEST_F(RunJournal, AWindowEndedWithoutTheCloseQueryKeepsItsUnsavedMeasurement)
{
    auto first = std::make_unique<Program>(state.path());
    first->run_to_end();
    const int recorded = first->window.state.sample_count;
    // As the window's destructor does when the application quits without
    // asking to close it.
    shutdown(first->window);
    first.reset();
    ASSERT_EQ(journals().size(), 1u);

    Program next(state.path());
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);
    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_EQ(next.window.state.sample_count, recorded);
}

TEST_F(RunJournal, ANotModifiedMeasurementLeavesNoJournalAtShutdown)
{
    Program p(state.path());
    p.run_to_end();
    p.ui.save_choices.push_back(FileChoice{(p.folder.path() / "a.esv").string(), "a.esv"});
    run_command(p.window, Control::IDM_FILESAVEAS);
    ASSERT_EQ(p.window.document.document_modified, kFalse);
    shutdown(p.window);
    EXPECT_TRUE(journals().empty());
}

}  // namespace
}  // namespace kurvo
