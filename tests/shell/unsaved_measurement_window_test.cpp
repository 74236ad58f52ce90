// Nothing the operator measured is lost through the real window: Open
// reads the file, New and C ask first, Save As asks before it replaces a
// file, a full store is told while the ticks go on, and the signals of a
// session's end close without a question.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include "app/headless_run.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/plot_canvas.h"
#include "shell/termination_signals.h"
#include "state/settings.h"
#include "tests/shell/file_dialog_operator.h"
#include "tests/shell/modal_answerer.h"
#include "tests/shell/window_ticks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One start of the program, on the simulated board.
struct Program {
    explicit Program(const fs::path& folder)
        : board(clock, folder), settings("kurvo", folder), window(board, settings, clock, folder)
    {
        window.logic().journal_folder = folder / "state";
        window.logic().file_dialog.start_folder = folder;
        window.show();
        QApplication::processEvents();
    }

    testing::ManualClock clock;
    SimulatedBoard board;
    Settings settings;
    shell::KurvoWindow window;
};

class UnsavedMeasurementWindow : public ::testing::Test {
protected:
    // Lets the window's own timer run, 50 ms of board time per interval,
    // until done() or the board time is up.
    template <typename Done>
    void run_until(Program& p, Done done, std::chrono::milliseconds board_time)
    {
        testing::run_window_until(p.clock, done, board_time);
    }

    // A run of the default cell, started from the menu and stopped from the
    // toolbar once it holds some samples.
    void record_a_little(Program& p)
    {
        p.window.action(Control::IDM_CONTROLCONTINUE)->trigger();
        run_until(p, [&] { return p.window.logic().state.sample_count > 20; }, 20s);
        p.window.button(Control::PauseButton)->click();
        ASSERT_EQ(p.window.logic().state.sweep_running, kFalse);
        ASSERT_EQ(p.window.logic().document.document_modified, kTrue);
    }

    static std::size_t journals_in(const fs::path& folder)
    {
        std::size_t n = 0;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".journal";
        return n;
    }

    static int red_pixels(shell::KurvoWindow& window) { return testing::red_pixels(window); }

    testing::TempDir dir;
    testing::ModalAnswerer answerer;
    testing::FileDialogOperator files;
};

TEST_F(UnsavedMeasurementWindow, OpenShowsTheFilesTraceAndSaveWritesItsBytesBack)
{
    const fs::path file = dir.path() / "CV3.esv";
    SimulateOptions options;
    ASSERT_EQ(parse_simulate_options({"--cycles", "1", "--rate", "0.5", file.string()}, options), "");
    ASSERT_EQ(run_simulation(options, dir.path() / "elsewhere", 1797750000).error, "");
    const std::string bytes = testing::file_bytes(file);

    Program p(dir.path() / "program");
    const int empty_plot = red_pixels(p.window);
    files.typed = {QString::fromStdString(file.string())};
    p.window.action(Control::IDM_FILEOPEN)->trigger();
    const MeasurementState& s = p.window.logic().state;
    run_until(p, [&] { return s.plotted_index + 1 >= s.sample_count; }, 10s);

    EXPECT_TRUE(answerer.texts.empty());
    EXPECT_EQ(p.window.windowTitle().toStdString(), "KURVO - CV3.esv");
    EXPECT_GT(s.sample_count, 100);
    EXPECT_GT(red_pixels(p.window), empty_plot + 200);  // the trace is drawn

    p.window.action(Control::IDM_FILESAVE)->trigger();
    EXPECT_TRUE(answerer.texts.empty());
    EXPECT_TRUE(testing::file_bytes(file) == bytes);
    EXPECT_EQ(p.window.logic().document.document_modified, kFalse);
}

TEST_F(UnsavedMeasurementWindow, NewAndTheCButtonAskFirstAndCancelKeepsTheRun)
{
    Program p(dir.path());
    record_a_little(p);
    const MeasurementState& s = p.window.logic().state;
    const int recorded = s.sample_count;
    answerer.texts.clear();

    answerer.buttons = {"キャンセル"};
    p.window.button(Control::ClearButton)->click();
    ASSERT_EQ(answerer.texts, std::vector<std::string>{"変更を (無題) に保存しますか?"});
    EXPECT_EQ(s.sample_count, recorded);
    EXPECT_EQ(journals_in(dir.path() / "state"), 1u);

    answerer.buttons = {"キャンセル"};
    p.window.action(Control::IDM_FILENEW)->trigger();
    EXPECT_EQ(answerer.texts.size(), 2u);
    EXPECT_EQ(s.sample_count, recorded);

    answerer.buttons = {"いいえ(&N)"};
    p.window.action(Control::IDM_FILENEW)->trigger();
    EXPECT_EQ(answerer.texts.size(), 3u);
    EXPECT_EQ(s.sample_count, 0);
    EXPECT_EQ(journals_in(dir.path() / "state"), 0u);
    // Nothing is left to save: C asks nothing now.
    p.window.button(Control::ClearButton)->click();
    EXPECT_EQ(answerer.texts.size(), 3u);
}

TEST_F(UnsavedMeasurementWindow, SaveAsOntoAFileThatIsThereAsksAndNoGoesBackToTheDialog)
{
    Program p(dir.path());
    record_a_little(p);
    const fs::path earlier = dir.path() / "earlier.esv";
    std::ofstream(earlier, std::ios::binary) << "an earlier measurement";
    answerer.texts.clear();

    answerer.buttons = {"いいえ(&N)"};
    files.typed = {QString::fromStdString(earlier.string()), "other.esv"};
    p.window.action(Control::IDM_FILESAVEAS)->trigger();

    EXPECT_EQ(answerer.texts, std::vector<std::string>{"earlier.esv は既に存在します。\n置き換えますか?"});
    EXPECT_EQ(testing::file_bytes(earlier), "an earlier measurement");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "other.esv"));
    EXPECT_EQ(files.proposals, (std::vector<std::string>{"CV.esv", "earlier.esv"}));
    EXPECT_EQ(p.window.windowTitle().toStdString(), "KURVO - other.esv");
}

// The store of a small capacity fills within a second: its message stays
// open, as a slow operator leaves it, while the ticks go on reading.
TEST_F(UnsavedMeasurementWindow, AFullStoreIsToldOnceWhileTheTicksGoOn)
{
    Program p(dir.path());
    MeasurementState& s = p.window.logic().state;
    s.sample_capacity = 15;
    s.TriggerEvent = kFalse;
    s.record_tick_count = 1;
    const std::string full = store_full_message(s);
    p.window.action(Control::IDM_CONTROLCONTINUE)->trigger();  // the switch-on message, answered
    ASSERT_EQ(s.sweep_running, kTrue);
    // Board time moves on while the message is open, as it does for a slow
    // operator; the readings move on only if the ticks do.
    std::set<int16_t> readings_behind_message;
    QElapsedTimer open_for;
    answerer.keep_open = [&] {
        if (!open_for.isValid()) open_for.start();
        p.clock.advance(5ms);
        readings_behind_message.insert(p.window.logic().tick.last_x_code);
        return readings_behind_message.size() < 4 && open_for.elapsed() < 5000;
    };

    run_until(p, [&] { return !answerer.texts.empty() && answerer.texts.back() == full; }, 10s);
    ASSERT_FALSE(answerer.texts.empty());
    ASSERT_EQ(answerer.texts.back(), full);
    // Behind the open message it was answered only once the readings moved on.
    EXPECT_GE(readings_behind_message.size(), 4u);
    EXPECT_TRUE(s.store_full_time);
    run_until(p, [] { return false; }, 1s);

    EXPECT_EQ(std::count(answerer.texts.begin(), answerer.texts.end(), full), 1);
    EXPECT_EQ(s.sweep_running, kTrue);
    EXPECT_EQ(s.sample_count, 15);
}

// Each signal that ends a session: the running sweep stops on the board,
// the settings are written, the journal stays for the next start, and no
// question is asked. The test stands in for the program's end.
TEST_F(UnsavedMeasurementWindow, TheSignalsOfASessionsEndCloseWithoutAQuestion)
{
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal_number);
        const fs::path folder = dir.path() / std::to_string(signal_number);
        fs::create_directories(folder);
        auto p = std::make_unique<Program>(folder);
        p->window.logic().state.TimeInterval = 0.35f;
        p->window.action(Control::IDM_CONTROLCONTINUE)->trigger();
        const MeasurementState& s = p->window.logic().state;
        run_until(*p, [&] { return s.sample_count > 20; }, 20s);
        ASSERT_EQ(s.sweep_running, kTrue);
        ASSERT_NE(p->board.IsActiveAnalogueSweep(0), 0);
        answerer.texts.clear();

        int received = 0;
        bool sweeping_after = true;
        shell::TerminationSignals termination([&](int number) {
            received = number;
            p->window.close_on_signal();
            sweeping_after = p->board.IsActiveAnalogueSweep(0) != 0;
        });
        ::kill(::getpid(), signal_number);
        run_until(*p, [&] { return received != 0; }, 5s);

        EXPECT_EQ(received, signal_number);
        EXPECT_FALSE(sweeping_after);
        EXPECT_TRUE(answerer.texts.empty());
        EXPECT_EQ(p->settings.read_ini_number("TimeInterval", -1), 0.35);
        EXPECT_EQ(journals_in(folder / "state"), 1u);
        const int recorded = s.sample_count;
        p.reset();

        // The next start offers the run back.
        Program next(folder);
        answerer.buttons = {"はい(&Y)"};
        offer_recovery(next.window.logic());
        ASSERT_EQ(answerer.texts.size(), 1u);
        EXPECT_NE(answerer.texts[0].find(std::to_string(recorded) + " サンプル"), std::string::npos)
            << answerer.texts[0];
        EXPECT_EQ(next.window.logic().state.sample_count, recorded);
    }
}

}  // namespace
}  // namespace kurvo
