/*
 * Sends triggers from a main window to a companion program and checks the commands that arrive,
 * the messages shown, the busy pointer and the file counter. send_trigger opens the conversation
 * and sends ControlContinue; acquisition_tick then polls for the answer, sends FileSaveAs with a
 * numbered name and polls again, so a test has to tick until trigger.step is back at Step::None.
 * Three fixtures share this path: one over a real local socket with a companion on its own thread,
 * one with answers scripted in the fake window, and one during a sweep on the simulated board.
 * Time-outs run on a clock the tests move by hand.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/document.h"
#include "app/local_socket_link.h"
#include "app/run_control.h"
#include "app/trigger.h"
#include "app/trigger_directory.h"
#include "app/window_lifecycle.h"
#include "boards/simulated/simulated_board.h"
#include "formats/data_file_reader.h"
#include "tests/support/local_companion.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/timer_ticks.h"
#include "tests/support/unprivileged.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;
using testing::LocalCompanion;
using Reply = LocalCompanion::Reply;
using Step = TriggerWait::Step;

// The first line is common to the failures to open a conversation, and the part after the line
// break names the cause. The tests compare the whole text, so a change of wording in the program
// has to be repeated here.
const std::string kNoCompanion =
    "DDE の初期化に失敗しました。\n"
    "連携アプリケーション QSCOPE が起動していません（待ち受けているプログラムがありません）。"
    "QSCOPE を起動してから、もう一度トリガを送ってください。";
const std::string kHeldByOtherUser =
    "DDE の初期化に失敗しました。\n"
    "QSCOPE の待ち受け先を別のユーザーのプログラムが使っているため、接続しませんでした。"
    "そのプログラムを終了してもらってから、このユーザーで QSCOPE を起動してください。";

// The argument is a Japanese verb in its "-te" form, because it is set between "もう一度" and "ください。".
// For example "保存して" ends the sentence as "もう一度保存してください。".
std::string still_waiting(const std::string& what_then)
{
    return "QSCOPE からトリガの応答を待っています。\n"
           "応答が来るか時間切れになってから、もう一度" +
           what_then + "ください。";
}

// A main window whose trigger reaches a companion over a real local socket
// in a runtime folder of its own.
class TriggerOverSocket : public testing::MainWindowFixture {
protected:
    // The window under test here is `linked`, not the fixture's own `window`. These tests do not
    // run startup on it, so the title its message boxes carry is set by hand.
    TriggerOverSocket() { linked.document.app_title = "KURVO"; }

    // The conversation "QSCOPE|System" is looked for under this file name in the runtime folder. A
    // companion listening under another name would not be found.
    std::filesystem::path socket_path() const { return sockets.path() / "QSCOPE.System"; }
    std::vector<std::string> message_texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }

    // One timer tick without moving the window's clock.
    void tick()
    {
        // The tick polls for the answer and may leave work posted for later. That work has to be
        // run here, since the test has no message loop of its own.
        acquisition_tick(linked);
        ui.run_posted();
    }
    // Ticks while the trigger waits, for at most `limit` of real time: the
    // companion answers from a thread of its own.
    void tick_while_waiting(std::chrono::milliseconds limit = 10s)
    {
        // The limit uses the real steady clock because the window's clock stands still in this
        // loop. The trigger's own time-out therefore cannot end the wait, and a companion that
        // stays silent would keep the loop going for good.
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (linked.trigger.step != Step::None && std::chrono::steady_clock::now() < give_up) {
            tick();
            std::this_thread::sleep_for(1ms);
        }
    }
    // The trigger's time-out passes on the window's clock.
    void time_out()
    {
        // A jump of exactly kTriggerTimeoutMs is enough, because the wait ends once the full time
        // has passed and needs nothing beyond it.
        clock.advance(std::chrono::milliseconds(kTriggerTimeoutMs));
        tick();
    }
    // Ticks until the companion has received `count` commands (bounded).
    void tick_until_received(const LocalCompanion& companion, std::size_t count)
    {
        // At 1 ms or more per round this gives up after about five seconds. It reports nothing
        // itself; the caller's check of the received commands shows the shortfall.
        for (int i = 0; i < 5000 && companion.received().size() < count; ++i) {
            tick();
            std::this_thread::sleep_for(1ms);
        }
    }

    // The order of these members matters. The folder must exist before the environment variable
    // can name it, and the link before the window that is given it; destruction runs the other way
    // round.
    testing::TempDir sockets;
    testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", sockets.path().string()};
    LocalSocketLink link;
    // The fake window fills each port but the last, so messages and the busy pointer are still
    // recorded while the commands go through the real socket.
    MainWindow linked{driver, settings, clock,
                      WindowPorts{ui, ui, ui, ui, ui, ui, ui, ui, ui, link}};
};

// The number in the file name is the counter's value before it is raised, so four triggers give T0
// to T3 and leave the counter at 4. The chosen folder is put in front of the name as it stands,
// which is why it ends in a slash. Four connections show that a trigger opens a conversation of
// its own.
TEST_F(TriggerOverSocket, ThreeTriggersThenOneIntoAChosenFolder)
{
    LocalCompanion companion(socket_path());
    for (int i = 0; i < 3; ++i) {
        send_trigger(linked);
        tick_while_waiting();
    }
    linked.state.trigger_directory = "/home/a.b/data/";
    send_trigger(linked);
    tick_while_waiting();

    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)",
                                        "ControlContinue", "FileSaveAs(T1.esv)",
                                        "ControlContinue", "FileSaveAs(T2.esv)",
                                        "ControlContinue", "FileSaveAs(/home/a.b/data/T3.esv)"}));
    EXPECT_EQ(linked.state.trigger_file_counter, 4);
    EXPECT_EQ(companion.connections(), 4);
    // Four triggers of two commands each make eight waits, and each adds a true and a false,
    // sixteen entries in all. Success itself shows no message.
    EXPECT_TRUE(ui.messages.empty());
    // The busy pointer shows while each command waits for its answer.
    EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false, true, false, true, false, true,
                                                  false, true, false, true, false, true, false,
                                                  true, false}));
}

// A conversation that cannot be opened is reported by send_trigger itself, before any tick. The
// counter is left alone, so the first trigger that does get through still saves as T0.
TEST_F(TriggerOverSocket, WithoutACompanionNothingIsCounted)
{
    send_trigger(linked);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNoCompanion);
    EXPECT_EQ(ui.messages[0].title, "KURVO");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    EXPECT_EQ(linked.state.trigger_file_counter, 0);
    EXPECT_EQ(linked.trigger.step, Step::None);

    // The companion starts listening only now, on the path that was empty a moment ago. The
    // message count staying at 1 shows that the second trigger added none.
    LocalCompanion companion(socket_path());
    send_trigger(linked);
    tick_while_waiting();
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)"}));
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Each case sends two triggers to one companion. The first fails as scripted; the second comes
// after the script is used up and must succeed, which shows that a failure leaves neither the
// window nor the conversation stuck.
TEST_F(TriggerOverSocket, AFailedCommandIsReportedAndTheNextTriggerWorks)
{
    struct Case {
        const char* what;
        std::deque<Reply> replies;
        // This is 1 when ControlContinue fails, because FileSaveAs is then not sent, and 2 when
        // the failure comes at FileSaveAs.
        int commands_received;
        int16_t counter;  // the counter advances once "ControlContinue" has succeeded
        std::string message;
    };
    // An unreadable or oversized answer is reported in the same words as a rejection, and a
    // connection that ends halfway through an answer in the same words as one dropped before
    // answering.
    const std::vector<Case> cases = {
        {"rejects ControlContinue", {Reply::Reject}, 1, 0,
         "QSCOPE がコマンド ControlContinue を受け付けませんでした。"},
        {"never answers ControlContinue", {Reply::Silent}, 1, 0,
         "QSCOPE が 20 秒以内にコマンド ControlContinue に応答しませんでした。"},
        {"drops ControlContinue", {Reply::Drop}, 1, 0,
         "QSCOPE との接続が切れたため、コマンド ControlContinue を送れませんでした。"},
        {"answers FileSaveAs with garbage", {Reply::Ok, Reply::Garbage}, 2, 1,
         "QSCOPE がコマンド FileSaveAs(T0.esv) を受け付けませんでした。"},
        {"answers FileSaveAs with megabytes", {Reply::Ok, Reply::Megabytes}, 2, 1,
         "QSCOPE がコマンド FileSaveAs(T0.esv) を受け付けませんでした。"},
        {"never answers FileSaveAs", {Reply::Ok, Reply::Silent}, 2, 1,
         "QSCOPE が 20 秒以内にコマンド FileSaveAs(T0.esv) に応答しませんでした。"},
        {"drops FileSaveAs", {Reply::Ok, Reply::Drop}, 2, 1,
         "QSCOPE との接続が切れたため、コマンド FileSaveAs(T0.esv) を送れませんでした。"},
        {"drops in the middle of answering FileSaveAs", {Reply::Ok, Reply::HalfAndDrop}, 2, 1,
         "QSCOPE との接続が切れたため、コマンド FileSaveAs(T0.esv) を送れませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ui.busy_history.clear();
        // Resetting the counter lets each case expect T0 for its first file, whatever the case
        // before it left.
        linked.state.trigger_file_counter = 0;
        LocalCompanion companion(socket_path());
        companion.script(c.replies);

        send_trigger(linked);
        // With a silent companion the loop would use up its whole limit, so 300 ms is enough to
        // see that nothing ends the wait. The other replies end it themselves, and ten seconds is
        // merely an upper bound.
        tick_while_waiting(c.replies.back() == Reply::Silent ? 300ms : 10s);
        // The command must have reached the companion before the clock is moved. Otherwise the
        // trigger could time out first and the count of received commands would depend on how the
        // threads are scheduled.
        if (linked.trigger.step != Step::None) {
            // Silent: nothing is reported before the time-out.
            tick_until_received(companion, static_cast<std::size_t>(c.commands_received));
            tick();
            EXPECT_TRUE(ui.messages.empty());
            time_out();
        }
        EXPECT_EQ(linked.trigger.step, Step::None);
        EXPECT_EQ(static_cast<int>(companion.received().size()), c.commands_received);
        EXPECT_EQ(linked.state.trigger_file_counter, c.counter);
        // An ASSERT is needed because the next lines index the first message and would read past
        // the end of an empty list.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
        EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
        EXPECT_EQ(ui.busy_history.back(), false);

        send_trigger(linked);
        tick_while_waiting();
        const std::vector<std::string> all = companion.received();
        // The second trigger adds its two commands to those of the first. A rejected
        // ControlContinue gives 1 + 2 = 3, the last being FileSaveAs(T0.esv); a failed FileSaveAs
        // gives 2 + 2 = 4, and the last is FileSaveAs(T1.esv), since the counter had already moved
        // on.
        ASSERT_EQ(static_cast<int>(all.size()), c.commands_received + 2);
        EXPECT_EQ(all.back(), "FileSaveAs(T" + std::to_string(c.counter) + ".esv)");
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

// The folder is written between the parentheses of FileSaveAs(...), so a closing parenthesis or a
// line break in it would end the command early. Each of the two folders is refused with a message,
// and the trigger afterwards uses the plain name without a folder.
TEST_F(TriggerOverSocket, AFolderThatWouldSplitTheCommandIsRefused)
{
    LocalCompanion companion(socket_path());
    for (const char* path : {"/x)\nControlContinue\n(/RUN.ESV", "/a)b/RUN.ESV"}) {
        ui.save_choices.push_back(FileChoice{path, "RUN.ESV"});
        choose_trigger_directory(linked);
    }
    send_trigger(linked);
    tick_while_waiting();
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)"}));
    EXPECT_EQ(ui.messages.size(), 2u);
}

// Without a runtime folder the socket lies in the shared temporary folder.
// The operator, an ordinary user, finds the name taken by another user.
TEST_F(TriggerOverSocket, TheNameHeldByAnotherUserIsSaid)
{
    // When the user to switch to is the one already running, both ends of the socket would belong
    // to the same user and the case could not arise.
    if (testing::unprivileged_uid() == ::geteuid())
        GTEST_SKIP() << "needs root to hold the name as another user";
    ::unsetenv("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR gone the link falls back to the temporary folder. Pointing TMPDIR at
    // the test's own folder keeps the system's shared one out of the test.
    testing::ScopedEnvironment tmpdir{"TMPDIR", sockets.path().string()};
    const int held = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path().c_str());
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Connecting to a socket file needs write permission on it. Opening the mode to all users
    // rules out a refusal by the file system, so what remains to be noticed is who owns the name.
    ASSERT_EQ(::chmod(socket_path().c_str(), 0777), 0);
    ASSERT_EQ(::listen(held, 4), 0);

    // The lambda hands back the text and the comparison is made out here. Any number of messages
    // other than one comes back as "no message" and fails the comparison.
    EXPECT_EQ(testing::run_unprivileged([this] {
                  send_trigger(linked);
                  return ui.messages.size() == 1 ? ui.messages[0].text : std::string("no message");
              }),
              kHeldByOtherUser);
    ::close(held);
}

// What the window's clock says, not the time the test takes, ends the wait.
class Trigger : public testing::MainWindowFixture {
protected:
    void tick()
    {
        // Here the fixture's own window is driven, whose conversation is answered by the fake
        // window. The clock is not moved, so a test advances it first when time should pass.
        acquisition_tick(window);
        ui.run_posted();
    }
};

// 399 ticks of 50 ms make 19.95 s, so the command is still waiting; the 400th brings the clock to
// 20 s and ends it. The answer is polled once a tick, hence 399 polls.
TEST_F(Trigger, ACommandTimesOutAfterTwentySecondsOfTheWindowsClock)
{
    ui.dde_available = true;
    ui.dde_silent = true;
    send_trigger(window);
    // The first command goes out from send_trigger itself, before any tick.
    EXPECT_EQ(ui.dde_commands, std::vector<std::string>{"ControlContinue"});
    for (int i = 0; i < 399; ++i) {
        clock.advance(50ms);
        tick();
    }
    EXPECT_EQ(window.trigger.step, Step::ControlContinue);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.dde_answer_polls, 399);

    clock.advance(50ms);
    tick();
    EXPECT_EQ(window.trigger.step, Step::None);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "QSCOPE が 20 秒以内にコマンド ControlContinue に応答しませんでした。");
    EXPECT_EQ(window.state.trigger_file_counter, 0);
    EXPECT_EQ(ui.dde_terminations, 2);  // before the trigger and after its time-out
    EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));

    // The second command has 20 s of its own.
    ui.dde_silent = false;
    // One scripted Ok answers ControlContinue on the next tick, which also raises the counter and
    // sends FileSaveAs. The fake is then made silent so that FileSaveAs is the command that runs
    // out of time.
    ui.dde_results = {DdeResult::Ok};
    send_trigger(window);
    tick();
    ui.dde_silent = true;
    clock.advance(19s);
    tick();
    EXPECT_EQ(window.trigger.step, Step::FileSaveAs);
    clock.advance(1s);
    tick();
    EXPECT_EQ(window.trigger.step, Step::None);
    EXPECT_EQ(ui.messages.back().text,
              "QSCOPE が 20 秒以内にコマンド FileSaveAs(T0.esv) に応答しませんでした。");
    // The counter stays raised although the file command failed, so the number 0 is not used
    // again.
    EXPECT_EQ(window.state.trigger_file_counter, 1);
}

// While an answer is awaited, another trigger, a save or a close is refused with a message that
// says what to repeat later. A refusal must change nothing: no second conversation, no save
// dialog, no file, and the document stays modified.
TEST_F(Trigger, ASecondTriggerASaveAndACloseWaitForTheAnswer)
{
    ui.dde_available = true;
    ui.dde_silent = true;
    window.document.document_title = "CV1.esv";
    window.document.document_path = (dir.path() / "CV1.esv").string();
    set_modified(window);
    send_trigger(window);
    tick();

    run_command(window, Control::IDM_CONTROLTRIGGER);
    run_command(window, Control::IDM_FILESAVE);
    run_command(window, Control::IDM_FILESAVEAS);
    EXPECT_FALSE(close_query(window));
    // A save asked for on the way, by a question before the document is let go.
    ui.answers = {Answer::Yes};
    // The Yes leads into the save, which is refused like the others. The document is not saved,
    // and the call returns 1.
    EXPECT_EQ(query_save_changes(window), 1);

    const std::string saving = still_waiting("保存して");
    // Message 4 is the question whether to save and is left out of this list. The refusal that
    // follows the Yes is message 5, which makes six in all.
    EXPECT_EQ((std::vector<std::string>{ui.messages.at(0).text, ui.messages.at(1).text,
                                        ui.messages.at(2).text, ui.messages.at(3).text,
                                        ui.messages.at(5).text}),
              (std::vector<std::string>{still_waiting("トリガを送って"), saving, saving,
                                        still_waiting("終了して"), saving}));
    EXPECT_EQ(ui.messages.size(), 6u);  // with the question
    EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(ui.dde_initiations.size(), 1u);
    EXPECT_EQ(ui.dde_commands, std::vector<std::string>{"ControlContinue"});
    EXPECT_TRUE(ui.save_initial_names.empty());
    EXPECT_FALSE(std::filesystem::exists(window.document.document_path));
    EXPECT_EQ(window.document.document_modified, kTrue);

    // Once the answers have come, everything works again.
    ui.dde_silent = false;
    // One tick takes the answer to ControlContinue and sends FileSaveAs; the second takes the
    // answer to that.
    tick();
    tick();
    EXPECT_EQ(window.trigger.step, Step::None);
    ui.messages.clear();
    run_command(window, Control::IDM_FILESAVE);
    EXPECT_TRUE(std::filesystem::exists(window.document.document_path));
    // The save above cleared the modified state, so closing has nothing to ask.
    EXPECT_TRUE(close_query(window));
    EXPECT_TRUE(ui.messages.empty());
}

// Whatever the cause, a refused opening sends no command, leaves no step waiting and does not
// touch the counter. Only the second part of the message differs.
TEST_F(Trigger, EachFailureToReachTheCompanionSaysWhy)
{
    struct Case {
        DdeOpen refusal;
        std::string second_line;
    };
    const std::vector<Case> cases = {
        {DdeOpen::NoCompanion,
         "連携アプリケーション QSCOPE が起動していません（待ち受けているプログラムがありません）。"
         "QSCOPE を起動してから、もう一度トリガを送ってください。"},
        {DdeOpen::HeldByOtherUser,
         "QSCOPE の待ち受け先を別のユーザーのプログラムが使っているため、接続しませんでした。"
         "そのプログラムを終了してもらってから、このユーザーで QSCOPE を起動してください。"},
        {DdeOpen::Failed,
         "QSCOPE に接続できませんでした。しばらくしてから、もう一度トリガを送ってください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.refusal));
        ui.messages.clear();
        ui.dde_refusal = c.refusal;
        send_trigger(window);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "DDE の初期化に失敗しました。\n" + c.second_line);
        EXPECT_EQ(ui.messages[0].icon, Icon::None);
        EXPECT_TRUE(ui.dde_commands.empty());
        EXPECT_EQ(window.trigger.step, Step::None);
        EXPECT_EQ(window.state.trigger_file_counter, 0);
    }
}

// The counter has 16 bits with a sign, and 32767 is its largest value. The name is made before the
// counter moves on, so the first trigger saves as T32767, the second as T0, and the counter ends
// at 1.
TEST_F(Trigger, TheCounterWrapsToZeroAfter32767)
{
    ui.dde_available = true;
    window.state.trigger_file_counter = 32767;
    for (int i = 0; i < 2; ++i) {
        send_trigger(window);
        tick();
        tick();
    }
    EXPECT_EQ(ui.dde_commands,
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T32767.esv)",
                                        "ControlContinue", "FileSaveAs(T0.esv)"}));
    EXPECT_EQ(window.state.trigger_file_counter, 1);
}

// A conversation that went well stays open until the next trigger ends it. The first trigger
// counts one termination even with nothing open, the second makes it two, and its rejected command
// adds the third. The rejection comes before the counter is raised, so it stays at 1.
TEST_F(Trigger, EachTriggerEndsTheLastConversationFirst)
{
    ui.dde_available = true;
    send_trigger(window);
    tick();
    tick();
    EXPECT_EQ(ui.dde_terminations, 1);
    EXPECT_EQ(ui.dde_initiations, std::vector<std::string>{"QSCOPE|System"});
    // A failed command ends the conversation at once.
    ui.dde_results = {DdeResult::Rejected};
    send_trigger(window);
    tick();
    EXPECT_EQ(ui.dde_terminations, 3);
    EXPECT_EQ(window.state.trigger_file_counter, 1);
}

// A whole run on the simulated board while the companion never answers:
// the readings go on every tick and the saved file has no gap.
class TriggerDuringRun : public ::testing::Test {
protected:
    // startup fills these fields from the settings, so the values for the test have to be set
    // after it. TriggerEvent 0 selects recording by time, and a count of 1 records on each tick.
    void SetUp() override
    {
        ui.client = {960, 720};
        startup(window);
        // A reading on every tick.
        window.state.TriggerEvent = 0;
        window.state.record_tick_count = 1;
    }
    void tick() { testing::timer_tick(window, clock, ui); }

    testing::TempDir dir;
    testing::TempDir sockets;
    testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", sockets.path().string()};
    testing::ManualClock clock;
    // Board and window share one clock, so the sweep and the trigger's time-out move forward
    // together.
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::FakeWindow ui;
    LocalSocketLink link;
    MainWindow window{board, settings, clock,
                      WindowPorts{ui, ui, ui, ui, ui, ui, ui, ui, ui, link}};
};

TEST_F(TriggerDuringRun, ASilentCompanionLosesNoReadings)
{
    LocalCompanion companion(sockets.path() / "QSCOPE.System");
    companion.script({Reply::Silent});
    board.SetAnalogueSweepTimes(0, 2);
    run_command(window, Control::ContinueButton);
    for (int i = 0; i < 20; ++i) tick();

    run_command(window, Control::IDM_CONTROLTRIGGER);
    const int before = window.state.sample_count;
    int ticks = 0;
    // The bound of 1000 ticks lets a wait that never ends show up as a failed count below instead
    // of a hang.
    while (window.trigger.step != Step::None && ticks < 1000) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, kTriggerTimeoutMs / kTimerIntervalMs);
    // One sample for each tick of the wait: waiting for the companion must not hold up the
    // recording.
    EXPECT_EQ(window.state.sample_count - before, ticks);
    ASSERT_EQ(ui.messages.size(), 2u);  // switch on, then the time-out
    EXPECT_EQ(ui.messages[1].text,
              "QSCOPE が 20 秒以内にコマンド ControlContinue に応答しませんでした。");

    // The limit is 60 seconds of the board's time at 20 ticks a second.
    testing::tick_until_sweep_ends(window, clock, ui, 60 * 20);
    ASSERT_EQ(window.state.sweep_running, kFalse);
    const std::string path = (dir.path() / "run.esv").string();
    window.document.document_title = "run.esv";
    window.document.document_path = path;
    run_command(window, Control::IDM_FILESAVE);

    const DataFileReadResult read = read_data_file(path);
    ASSERT_TRUE(read.file) << read.error;
    const std::vector<DataSample>& samples = read.file->samples;
    ASSERT_GT(samples.size(), 800u);
    // One tick of the sweep, with room for the cell's noise.
    const double step = read.file->comment.sweep_rate_v_per_s * kTimerIntervalMs / 1000.0;
    double widest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        widest = std::max(widest, std::abs(samples[i].x - samples[i - 1].x));
    // A lost reading would leave about two steps between its neighbours, so the widest distance
    // has to stay below that.
    EXPECT_LT(widest, 2 * step);
}

}  // namespace
}  // namespace kurvo
