/*
 * Drives a real window from its menu against a companion listening in a temporary socket folder,
 * and checks which commands arrive, what the operator is told and that readings go on meanwhile.
 * Nothing in the window moves until Qt events are processed, so the tests alternate between
 * pushing the manual board clock and pumping events on wall time. Modal messages collect in
 * answerer.texts in the order shown, so an index there depends on the messages before it.
 */
#include <chrono>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/local_companion.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;
using testing::LocalCompanion;
using Reply = LocalCompanion::Reply;

const std::string kSwitchOn =
    "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!";

// The control menu's trigger on the real window reaches a companion over
// the window's own link, while the window's own timer runs.
class TriggerWindowTest : public ::testing::Test {
protected:
    // Lets the window's timer run, 50 ms of board time per timer interval,
    // until done() or the wall-clock limit.
    template <typename Done>
    void run_until(Done done, std::chrono::milliseconds limit = 10s)
    {
        QElapsedTimer total;
        total.start();
        while (!done() && total.elapsed() < limit.count()) {
            // Board time moves first, so that a tick in this round sees the new time. done() and
            // the limit are tested between rounds only, so a round once begun runs its full 55 ms.
            clock.advance(50ms);
            QElapsedTimer wall;
            wall.start();
            while (wall.elapsed() < 55) QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    void run_for(std::chrono::milliseconds wall)
    {
        // done() is never true, so the wall clock alone ends this: 500 ms takes about ten rounds
        // and moves board time by about as much.
        run_until([] { return false; }, wall);
    }
    void trigger() { window.action(Control::IDM_CONTROLTRIGGER)->trigger(); }
    int samples() { return window.logic().state.sample_count; }
    bool waiting() { return window.logic().trigger.step != TriggerWait::Step::None; }
    // A run recording on every tick, with its first readings stored.
    void start_run()
    {
        window.logic().state.TriggerEvent = 0;
        window.logic().state.record_tick_count = 1;
        window.action(Control::IDM_CONTROLCONTINUE)->trigger();
        run_until([this] { return samples() > 3; });
        ASSERT_GT(samples(), 3);
    }

    // The order matters: the socket folder and XDG_RUNTIME_DIR are in place before the window is
    // built, and the window, declared last, is destroyed before the board, settings and clock
    // given to it.
    testing::TempDir dir;
    testing::TempDir sockets;
    testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", sockets.path().string()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(TriggerWindowTest, TheMenuItemTriggersTheCompanion)
{
    window.show();
    QApplication::processEvents();

    trigger();
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0].substr(0, answerer.texts[0].find('\n')),
              "DDE の初期化に失敗しました。");

    LocalCompanion companion(sockets.path() / "QSCOPE.System");
    for (int i = 0; i < 2; ++i) {
        trigger();
        // A trigger is refused while another waits, so each round runs to its end before the next.
        run_until([&] { return !waiting(); });
    }
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)",
                                        "ControlContinue", "FileSaveAs(T1.esv)"}));
    EXPECT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(window.logic().state.trigger_file_counter, 2);
}

TEST_F(TriggerWindowTest, TheReadingsGoOnWhileTheCompanionTakesItsTime)
{
    window.show();
    QApplication::processEvents();
    LocalCompanion companion(sockets.path() / "QSCOPE.System");
    start_run();

    companion.script({Reply::Late});
    const int before = samples();
    trigger();
    // The menu item returns at once: FileSaveAs waits for ControlContinue's answer.
    EXPECT_LT(companion.received().size(), 2u);
    int while_waiting = before;
    run_until([&] {
        // Keeps the last count seen before the second command arrives, so readings stored after
        // the wait cannot make the test pass.
        if (companion.received().size() < 2) while_waiting = samples();
        return companion.received().size() == 2;
    });
    EXPECT_GE(while_waiting - before, 5) << "readings while the companion took its time";
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)"}));
    // The one text comes from starting the run; comparing the whole list shows that the trigger
    // added none.
    EXPECT_EQ(answerer.texts, std::vector<std::string>{kSwitchOn});
}

TEST_F(TriggerWindowTest, ASilentCompanionHoldsNothingButASecondTriggerAndTheClose)
{
    window.show();
    QApplication::processEvents();
    LocalCompanion companion(sockets.path() / "QSCOPE.System");
    companion.script({Reply::Silent});
    start_run();

    trigger();
    const int before = samples();
    run_for(500ms);
    EXPECT_GT(samples(), before + 3);

    const std::string refusal =
        "QSCOPE からトリガの応答を待っています。\n応答が来るか時間切れになってから、もう一度";
    trigger();
    window.close();
    EXPECT_TRUE(window.isVisible());
    // Text 0 is the switch-on message from start_run; the refused trigger and the refused close
    // add one each.
    ASSERT_EQ(answerer.texts.size(), 3u);
    EXPECT_EQ(answerer.texts[1], refusal + "トリガを送ってください。");
    EXPECT_EQ(answerer.texts[2], refusal + "終了してください。");

    // Twenty seconds on the window's clock end the wait.
    clock.advance(20s);
    run_until([&] { return answerer.texts.size() == 4; });
    ASSERT_EQ(answerer.texts.size(), 4u);
    EXPECT_EQ(answerer.texts[3],
              "QSCOPE が 20 秒以内にコマンド ControlContinue に応答しませんでした。");
    // A timed-out trigger leaves the counter at 0, so the next one uses T0.esv again.
    EXPECT_EQ(window.logic().state.trigger_file_counter, 0);
    const int after_time_out = samples();
    run_for(300ms);
    EXPECT_GT(samples(), after_time_out);

    trigger();
    run_until([&] { return !waiting(); });
    // The first ControlContinue got no answer, so no FileSaveAs followed it.
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "ControlContinue",
                                        "FileSaveAs(T0.esv)"}));
}

}  // namespace
}  // namespace kurvo
