// The run journal through the window's logic: a measurement that was never
// saved comes back after a crash, and saved or discarded ones leave nothing.

#include <sys/mount.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/document.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/window_lifecycle.h"
#include "app/write_data_file.h"
#include "base/cp932.h"
#include "base/number_text.h"
#include "boards/simulated/simulated_board.h"
#include "formats/journal_file.h"
#include "state/derived_settings.h"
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
    // The folder is set before startup, so startup already sees the shared journal folder. Nothing
    // in this struct calls shutdown: a test that just drops a Program stands for a crash, and a
    // test that wants an orderly end calls shutdown itself.
    Program(const std::filesystem::path& state_folder)
    {
        ui.client = {960, 720};
        window.journal_folder = state_folder;
        startup(window);
    }
    void run_to_end()
    {
        run_command(window, Control::ContinueButton);
        // At most 1400 ticks. With 50 ms ticks that is 70 s, enough for the board's default sweep:
        // 4 V of travel a cycle at 0.2 V/s is 20 s, so three cycles take 60 s or about 1200 ticks.
        testing::tick_until_sweep_ends(window, clock, ui, 70 * 20);
    }

    // Declaration order matters from here to the window: the board is built from the clock and the
    // folder, and the window from the board, settings, clock and ui. Destruction runs in reverse,
    // so the window goes while what it refers to still exists.
    testing::TempDir folder;
    testing::ManualClock clock;
    SimulatedBoard board{clock, folder.path()};
    Settings settings{"kurvo", folder.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

// The fixture owns the journal folder and each Program borrows its path, so a journal outlives the
// program that wrote it and can be found by the next one.
class RunJournal : public ::testing::Test {
protected:
    // Pins the C library's date formatting, so that the date texts compared here do not depend on
    // a locale set elsewhere in the test process.
    void SetUp() override { std::setlocale(LC_TIME, "C"); }

    // A two-cycle run with its own annotation and sweep, ended by the board,
    // never saved; the program then dies. Returns the file it would have saved.
    std::string crashed_run()
    {
        // Held by a local pointer, so the program is destroyed on return without a shutdown; that
        // is the crash. The caller can then start another Program on the same folder.
        auto first = std::make_unique<Program>(state.path());
        first->board.SetAnalogueSweepTimes(0, 2);
        first->board.SetAnalogueSweepHigh(0, 2458);
        first->window.state.operator_name = "山田";
        first->window.state.sample_name = "K4[Fe(CN)6]";
        first->window.state.standby_potential_v = -0.2f;
        // Runs after the defaults above and before the first sample, so a test can override those
        // texts or swap in a larger store. An empty function is skipped.
        if (annotate) annotate(first->window);
        first->run_to_end();
        samples = first->window.state.sample_count;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_GT(samples, 100);
        EXPECT_EQ(first->window.state.cycle_count, 2);
        const std::filesystem::path file = state.path() / "expected.esv";
        // Written directly instead of through the save command, which would remove the journal the
        // tests need. The file's .esv extension keeps it out of journals().
        EXPECT_TRUE(write_data_file(first->window, file.string()));
        return file_bytes(file);
    }

    std::vector<std::filesystem::path> journals() const
    {
        std::vector<std::filesystem::path> found;
        // Iteration order is unspecified, so callers index the result just where a single journal
        // is expected. A journal renamed to end in .kept has another extension and is not counted.
        for (const auto& e : std::filesystem::directory_iterator(state.path()))
            if (e.path().extension() == ".journal") found.push_back(e.path());
        return found;
    }

    testing::TempDir state;
    int samples = 0;
    std::function<void(MainWindow&)> annotate;  // before the crashed run
};

// The full round trip: crash, restart, answer Yes, save again. Equal bytes at the end show that
// the header came back as well as the samples.
TEST_F(RunJournal, YesRestoresTheMeasurementAndSavesTheSameFile)
{
    const std::string expected = crashed_run();
    ASSERT_EQ(journals().size(), 1u);

    Program next(state.path());
    // Answers are queued before the call, because offer_recovery asks its question and acts on the
    // reply before it returns.
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);

    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_NE(next.ui.messages[0].text.find(std::to_string(samples) + " サンプル"),
              std::string::npos)
        << next.ui.messages[0].text;
    EXPECT_NE(next.ui.messages[0].text.find("2026/12/20 09:30:05"), std::string::npos);
    EXPECT_EQ(next.window.state.sample_count, samples);
    EXPECT_EQ(next.window.state.cycle_count, 2);
    // The restored measurement is still unsaved, so it must count as modified; otherwise closing
    // the window could drop it without a question.
    EXPECT_EQ(next.window.document.document_modified, kTrue);
    EXPECT_EQ(next.window.state.plotted_index, 0);  // the trace is redrawn from the start

    const std::filesystem::path file = state.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(next.window, file.string()));
    EXPECT_EQ(file_bytes(file), expected);

    // The restored measurement is journalled by the new program, which holds it.
    EXPECT_EQ(journals().size(), 1u);
    // A journal file exists, yet it does not count as abandoned, because the program that holds it
    // is still alive.
    EXPECT_TRUE(abandoned_journals(state.path()).empty());
}

// A store as a start with SampleCapacity would make it.
void make_store(MainWindow& window, int32_t capacity)
{
    // create_sample_store is given the state alone, so the capacity has to be in it before the
    // call.
    window.state.sample_capacity = capacity;
    create_sample_store(window.state);
}

// A run recorded at each potential step into a store of more than 32767
// samples comes back whole, and how it was recorded with it.
TEST_F(RunJournal, AStepRecordingBeyond32767SamplesComesBackWhole)
{
    annotate = [](MainWindow& w) {
        make_store(w, 60000);
        w.state.StepRecording = kTrue;
        w.state.StepDelta = 0.0001f;  // finer than the readings: every one is a sample
        // The step units are derived from StepDelta, so they are computed again after it changes.
        compute_step_units(w.state);
    };
    const std::string expected = crashed_run();
    // Guards the test itself: with fewer samples the run would never pass the largest signed
    // 16-bit index, and the comparison below would prove little.
    EXPECT_GT(samples, 32767);
    EXPECT_NE(expected.find(to_cp932(";電位分解能" + number_text(0.0001f) + " ")), std::string::npos);

    Program next(state.path());
    // The larger store must exist before the offer. A default store holds 8192 samples, and
    // recovery would cut the measurement to that number.
    make_store(next.window, 60000);
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);
    EXPECT_EQ(next.window.state.sample_count, samples);
    EXPECT_EQ(next.window.state.StepRecording, kTrue);
    const std::filesystem::path file = state.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(next.window, file.string()));
    EXPECT_EQ(file_bytes(file), expected);
}

// Annotation texts of 10,000 characters each are more than one journal
// record holds; the sweep settings and the texts the data file carries
// must still come back whole.
TEST_F(RunJournal, HugeAnnotationTextsCostNeitherTheSettingsNorTheFileHeader)
{
    // At three bytes a character in UTF-8, each text is 30,000 bytes, so the three together come
    // to 90,000.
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
    // Thirty bytes are the first ten characters. The comment, unlike the two names, is not
    // required to come back whole in the window, but the saved file must still match.
    EXPECT_EQ(next.window.state.comment_text.substr(0, 30), comment.substr(0, 30));
    const std::filesystem::path file = state.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(next.window, file.string()));
    EXPECT_TRUE(file_bytes(file) == expected);
}

// No is final: the journal is deleted and the window stays empty and unmodified. The question
// therefore has to warn about it, and the test checks for that sentence.
TEST_F(RunJournal, NoRemovesTheJournal)
{
    crashed_run();
    Program next(state.path());
    next.ui.answers = {Answer::No};
    offer_recovery(next.window);
    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_NE(next.ui.messages[0].text.find("\n「いいえ」を選ぶと、この測定は削除され、元に戻せません。"),
              std::string::npos)
        << "the question says what No does";
    EXPECT_EQ(next.window.state.sample_count, 0);
    EXPECT_EQ(next.window.document.document_modified, kFalse);
    EXPECT_TRUE(journals().empty());
}

TEST_F(RunJournal, ADamagedJournalRecoversTheSamplesBeforeTheDamageAndSaysSo)
{
    crashed_run();
    const std::filesystem::path path = journals().at(0);
    // Read in full before the next statement truncates the same file. The stream there is a
    // temporary, so the shortened journal is closed on disk before the next program starts.
    const std::string bytes = file_bytes(path);
    // Cut in the middle of a sample record, about half-way through.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2 + 7);

    Program next(state.path());
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);
    // The exact count depends on where the cut falls, so it is bounded first and then used to
    // check that the question names the same number as was restored.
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
    // This one byte is all that changes, so the journal is refused for its version and not for
    // damaged samples.
    bytes[8] = 9;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    Program next(state.path());
    offer_recovery(next.window);
    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_NE(next.ui.messages[0].text.find("削除せずに"), std::string::npos);
    std::filesystem::path kept = path;
    // Appends to the whole name, giving a name that ends in .journal.kept; replace_extension would
    // drop the .journal part.
    kept += ".kept";
    EXPECT_EQ(file_bytes(kept), bytes);
    EXPECT_EQ(next.window.state.sample_count, 0);

    // Reported once: the next start asks nothing.
    Program later(state.path());
    offer_recovery(later.window);
    EXPECT_TRUE(later.ui.messages.empty());
}

// Here the first program stays in scope to the end of the test, so its journal is in use and not
// left behind. The second must stay silent and leave the file alone.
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

TEST_F(RunJournal, AJournalOneProgramOffersIsNeitherOfferedNorDeletedByAnother)
{
    crashed_run();
    Program first(state.path());
    Program second(state.path());
    bool second_started = false;
    // Starts as true so that the test fails if the callback never runs.
    bool second_asked = true;
    std::size_t journals_left = 0;
    // Both programs start on the one settings folder; the second answers No
    // while the first still asks.
    first.ui.while_message_open = [&] {
        // The hook may be called again for a later message; the exchange lets the second program
        // start its recovery just once.
        if (std::exchange(second_started, true)) return;
        // No would delete the journal if it were offered, so a journal still present afterwards
        // shows that the second program did not touch it.
        second.ui.answers = {Answer::No};
        offer_recovery(second.window);
        second_asked = !second.ui.messages.empty();
        // Counted while the first program's question is open, since the first goes on to take over
        // the journal once it is answered.
        journals_left = journals().size();
    };
    first.ui.answers = {Answer::Yes};
    offer_recovery(first.window);
    EXPECT_FALSE(second_asked);
    EXPECT_EQ(journals_left, 1u);
    EXPECT_EQ(first.window.state.sample_count, samples);
    EXPECT_EQ(second.window.state.sample_count, 0);
}

// A program that recovers a measurement into a full folder cannot journal
// it afresh; it must keep the old journal, so that a second crash still
// leaves the measurement behind.
TEST_F(RunJournal, ARecoveredMeasurementSurvivesASecondCrashInAFullFolder)
{
    // A small file system is mounted over the journal folder so that it can really be filled. This
    // needs privileges, so the test is skipped where the mount is refused.
    if (::mount("tmpfs", state.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "no permission to mount a small file system";
    // Undoes the mount on each way out of the test, including a failed ASSERT. Programs declared
    // later are destroyed before it, and the fixture removes the folder after it. MNT_DETACH lets
    // it succeed even if a file there is still open.
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{state.path()};

    const std::string expected = crashed_run();
    const std::filesystem::path left = journals().at(0);
    const std::filesystem::path filler = state.path() / "filler";
    {
        // Writes 1 KiB blocks until one fails. The flush after each block brings it to the file
        // system, so that a full folder shows up as a stream error and ends the loop.
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(1024, 'f');
        while (fill.write(block.data(), block.size())) fill.flush();
    }
    {
        Program second(state.path());
        second.ui.answers = {Answer::Yes};
        offer_recovery(second.window);
        ASSERT_EQ(second.window.state.sample_count, samples);
        EXPECT_EQ(journals(), std::vector<std::filesystem::path>{left})
            << "the old journal stays, and no cut-short one of its own";
        // The second program dies, as the first did.
    }

    Program third(state.path());
    third.ui.answers = {Answer::Yes};
    offer_recovery(third.window);
    ASSERT_EQ(third.window.state.sample_count, samples);
    // Saved in the program's own folder, as the journal folder is still full.
    const std::filesystem::path file = third.folder.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(third.window, file.string()));
    EXPECT_EQ(file_bytes(file), expected);

    // With room again, the next run journals everything, and the old one goes.
    std::filesystem::remove(filler);
    third.run_to_end();
    // Once the new journal holds the whole store, the old one is redundant; the list must contain
    // the new path alone.
    EXPECT_EQ(journals(), std::vector<std::filesystem::path>{third.window.journal.path()});
    EXPECT_NE(third.window.journal.path(), left);
}

// A journal is the program's own file, but a damaged or hand-made one must
// not put into the measurement what no dialog would have let in.
TEST_F(RunJournal, EveryFieldOfTheRunRecordIsCheckedAsTheDialogsCheckIt)
{
    {
        // A journal made by hand, mixing usable and unusable values. The inner block destroys the
        // writer, so the journal is no longer held by anyone when it is offered.
        JournalWriter writer;
        ASSERT_TRUE(writer.create(state.path()));
        // The bad values fail in different ways: a CR inside a text, nan, 1e30 as an interval,
        // 1e39 beyond the range of a float, channel 9, 5000 above the 12-bit maximum of 4095,
        // trailing letters in 12abc and a negative rate.
        writer.append_text(JournalRecord::Run, {
            {"operator", "山\r田"}, {"sample", "試料"}, {"comment", "注釈"},
            {"xDelta", "nan"}, {"yDelta", "0.02"}, {"TimeInterval", "1e30"},
            {"nInputChannel0", "9"}, {"nInputChannel1", "1"}, {"nInputChannel2", "2"},
            {"nInputChannel3", "3"}, {"WithExtChannel", "0"}, {"TriggerEvent", "-1"},
            {"standby", "1e39"}, {"start", "2026-12-20 09:30:05"},
            {"start_text", "12-20-2026 09:30:05～"}, {"channel_text", "AD #0,#1- DA #0"},
            {"rest", "5000"}, {"begin", "2048"}, {"low", "12abc"}, {"high", "3000"},
            {"rate", "-5"}, {"times", "2"}, {"dir", "-1"}});
        writer.append_cycle(0);
        // 9000 samples against a store of 8192, so the last 808 cannot be restored and the
        // question has to say so.
        for (int i = 0; i < 9000; ++i)
            writer.append_sample(static_cast<int16_t>(2048 + i % 400), static_cast<int16_t>(i % 50), 0, 0);
        writer.append_text(JournalRecord::Stop, {{"stop", "2026-12-20 25:00:00"}});
        ASSERT_TRUE(writer.sync());
    }
    Program next(state.path());
    // The board's values before recovery, kept so that each refused field can be shown to have
    // left its setting alone.
    const uint16_t rate = next.board.GetAnalogueSweepRate(0);
    const int16_t low = next.board.GetAnalogueSweepLow(0);
    const int16_t rest = next.board.GetAnalogueSweepRest(0);
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);

    ASSERT_EQ(next.ui.messages.size(), 1u);
    const std::string& question = next.ui.messages[0].text;
    // The last text lists eight refused settings. The operator name is not among them, because it
    // is repaired and not refused.
    for (const char* said : {
             "（2026/12/20 09:30:05 開始、9000 サンプル）",
             "\n一度に保持できるのは 8192 サンプルまでのため、記録の 9000 サンプルのうち初めの 8192 "
             "サンプルだけを復元します。",
             "\n次の設定は記録の値が使えないため、今の設定のままにします: 電位計測チャンネル(X)、"
             "測定間隔、Ｘ変化量域値、待機電位、ボードの待機電位、下限電位、掃引速度、測定終了時刻。"})
        EXPECT_NE(question.find(said), std::string::npos) << question;

    const MeasurementState& s = next.window.state;
    EXPECT_EQ(s.sample_count, 8192);
    // The CR became a space, since a bare CR would break a line of the data file.
    EXPECT_EQ(s.operator_name, "山 田");
    EXPECT_EQ(s.nInputChannel0, 0);
    EXPECT_EQ(s.TimeInterval, 1.0f);
    EXPECT_EQ(s.xDelta, 0.01f);
    // Taken from the journal while xDelta beside it keeps its default: fields are judged one by
    // one, and a bad one does not cost its neighbours.
    EXPECT_EQ(s.yDelta, 0.02f);
    EXPECT_EQ(s.standby_potential_v, 0.0f);
    EXPECT_FALSE(s.run_stop_time.has_value());
    EXPECT_EQ(next.board.GetAnalogueSweepRate(0), rate);
    EXPECT_EQ(next.board.GetAnalogueSweepLow(0), low);
    EXPECT_EQ(next.board.GetAnalogueSweepRest(0), rest);  // 5000 is beyond the 12-bit board
    EXPECT_EQ(next.board.GetAnalogueSweepHigh(0), 3000);
    EXPECT_EQ(next.board.GetAnalogueSweepTimes(0), 2);

    const std::filesystem::path file = next.folder.path() / "recovered.esv";
    ASSERT_TRUE(write_data_file(next.window, file.string()));
    const std::string bytes = file_bytes(file);
    // Each CR needs an LF after it and each LF a CR before it. At either end of the file at()
    // throws, which fails the test too; for an LF at byte 0 the index wraps round to a huge value.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r') {
            ASSERT_EQ(bytes.at(at + 1), '\n') << "a CR alone at byte " << at;
        }
        if (bytes[at] == '\n') {
            ASSERT_EQ(bytes.at(at - 1), '\r') << "an LF alone at byte " << at;
        }
    }
    EXPECT_EQ(bytes.find("NaN"), std::string::npos);
}

TEST_F(RunJournal, SavingClearingOrClosingRemovesTheJournal)
{
    // Three deliberate ends of a measurement, as plain function pointers to lambdas without
    // captures. Dialog replies are queued before the command that asks for them.
    const std::vector<std::pair<const char*, void (*)(Program&)>> ends = {
        {"save", [](Program& p) {
             p.ui.save_choices.push_back(FileChoice{(p.folder.path() / "a.esv").string(), "a.esv"});
             run_command(p.window, Control::IDM_FILESAVEAS);
         }},
        {"new, not saving", [](Program& p) {
             p.ui.answers = {Answer::No};
             run_command(p.window, Control::IDM_FILENEW);
         }},
        {"exit without saving", [](Program& p) {
             p.ui.answers = {Answer::No};
             // The No given here is what allows the measurement to be dropped; shutdown without
             // this question keeps the journal.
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

// Saving removes the journal but leaves the samples in the store, and a second run adds to them.
// Its journal must therefore begin with the samples already there, or a recovery would bring back
// just the second part.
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

// Shutdown alone is not a decision to discard. No one answered a question, so the journal must
// remain and be offered at the next start.
TEST_F(RunJournal, AWindowEndedWithoutTheCloseQueryKeepsItsUnsavedMeasurement)
{
    auto first = std::make_unique<Program>(state.path());
    first->run_to_end();
    const int recorded = first->window.state.sample_count;
    // As the window's destructor does when the application quits without
    // asking to close it.
    shutdown(first->window);
    // Destroys the program, so that nothing holds the journal when the next one looks for it.
    first.reset();
    ASSERT_EQ(journals().size(), 1u);

    Program next(state.path());
    next.ui.answers = {Answer::Yes};
    offer_recovery(next.window);
    ASSERT_EQ(next.ui.messages.size(), 1u);
    EXPECT_EQ(next.window.state.sample_count, recorded);
}

// The counterpart of the test above: the same shutdown without a close query, but after a save,
// when there is nothing left to recover.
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
