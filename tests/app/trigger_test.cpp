#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/local_socket_link.h"
#include "app/trigger.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/local_companion.h"

namespace kurvo {
namespace {

using testing::LocalCompanion;
using Reply = LocalCompanion::Reply;

const std::string kNoLink = "DDE の初期化に失敗しました。";

// The real link, with a shorter time-out than the trigger's 20 s so that a
// silent companion does not hold the test.
class ShortTimeout final : public DdeLink {
public:
    explicit ShortTimeout(DdeLink& link) : link_(link) {}
    void terminate() override { link_.terminate(); }
    bool initiate(const std::string& service, const std::string& topic) override
    {
        return link_.initiate(service, topic);
    }
    DdeResult execute(const std::string& command, int timeout_ms) override
    {
        requested_ms.push_back(timeout_ms);
        return link_.execute(command, std::min(timeout_ms, limit_ms));
    }

    int limit_ms = 10000;
    std::vector<int> requested_ms;

private:
    DdeLink& link_;
};

// A main window whose trigger reaches a companion over a real local socket
// in a temporary folder of its own.
class TriggerOverSocket : public testing::MainWindowFixture {
protected:
    TriggerOverSocket() { linked.document.app_title = "KURVO"; }

    std::filesystem::path socket_path() const { return sockets.path() / "QSCOPE.System"; }
    std::vector<std::string> message_texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }

    testing::TempDir sockets;
    testing::ScopedEnvironment tmpdir{"TMPDIR", sockets.path().string()};
    SystemClock system_clock;
    LocalSocketLink socket_link{system_clock};
    ShortTimeout link{socket_link};
    MainWindow linked{driver, settings, clock,
                      WindowPorts{ui, ui, ui, ui, ui, ui, ui, ui, ui, link}};
};

TEST_F(TriggerOverSocket, ThreeTriggersThenOneIntoAChosenFolder)
{
    LocalCompanion companion(socket_path());
    for (int i = 0; i < 3; ++i) send_trigger(linked);
    ui.save_choices.push_back(FileChoice{"/home/a.b/data/RUN.ESV", "RUN.ESV"});
    choose_trigger_directory(linked);
    send_trigger(linked);

    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)",
                                        "ControlContinue", "FileSaveAs(T1.esv)",
                                        "ControlContinue", "FileSaveAs(T2.esv)",
                                        "ControlContinue", "FileSaveAs(/home/a.b/data/T3.esv)"}));
    EXPECT_EQ(linked.state.trigger_file_counter, 4);
    EXPECT_EQ(companion.connections(), 4);
    EXPECT_EQ(link.requested_ms, std::vector<int>(8, kTriggerTimeoutMs));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TriggerOverSocket, WithoutACompanionNothingIsCounted)
{
    send_trigger(linked);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNoLink);
    EXPECT_EQ(ui.messages[0].title, "KURVO");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    EXPECT_EQ(linked.state.trigger_file_counter, 0);

    LocalCompanion companion(socket_path());
    send_trigger(linked);
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)"}));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(TriggerOverSocket, AFailedCommandIsReportedAndTheNextTriggerWorks)
{
    struct Case {
        const char* what;
        std::deque<Reply> replies;
        int commands_received;
        int16_t counter;  // the counter advances once "ControlContinue" has succeeded
        std::string message;
    };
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
        linked.state.trigger_file_counter = 0;
        LocalCompanion companion(socket_path());
        companion.script(c.replies);
        link.limit_ms = 200;

        send_trigger(linked);
        EXPECT_EQ(static_cast<int>(companion.received().size()), c.commands_received);
        EXPECT_EQ(linked.state.trigger_file_counter, c.counter);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
        EXPECT_EQ(ui.busy_history.back(), false);

        link.limit_ms = 10000;
        send_trigger(linked);
        const std::vector<std::string> all = companion.received();
        ASSERT_EQ(static_cast<int>(all.size()), c.commands_received + 2);
        EXPECT_EQ(all.back(), "FileSaveAs(T" + std::to_string(c.counter) + ".esv)");
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

TEST_F(TriggerOverSocket, AFolderThatWouldSplitTheCommandIsRefused)
{
    LocalCompanion companion(socket_path());
    for (const char* path : {"/x)\nControlContinue\n(/RUN.ESV", "/a)b/RUN.ESV"}) {
        ui.save_choices.push_back(FileChoice{path, "RUN.ESV"});
        choose_trigger_directory(linked);
    }
    send_trigger(linked);
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)"}));
    EXPECT_EQ(ui.messages.size(), 2u);
}

class Trigger : public testing::MainWindowFixture {};

TEST_F(Trigger, TheFolderOfTheChosenFile)
{
    struct Case {
        std::optional<std::string> chosen;  // nullopt: cancelled
        std::string expected;
        bool refused;
    };
    // The trigger folder was /old/; the last file chosen in the shared
    // dialog, by Save As say, was /saved/CV12.esv.
    const std::vector<Case> cases = {
        {"/home/a.b/data/RUN.ESV", "/home/a.b/data/", false},
        {"/data.old/v1.2/run", "/data.old/v1.2/", false},
        {"/MEAS/A.ESV", "/MEAS/", false},
        {"/RUN.ESV", "/", false},
        {"RUN.ESV", "", false},
        {"C:\\DATA\\RUN.ESV", "", false},
        // A cancelled dialog still holds the last file chosen in it.
        {std::nullopt, "/saved/", false},
        {"/a)b/RUN.ESV", "/old/", true},
        {"/a\nb/RUN.ESV", "/old/", true},
        {"/a\rb/RUN.ESV", "/old/", true},
        {"/a\tb/RUN.ESV", "/old/", true},
        {"/a(b/RUN.ESV", "/a(b/", false},
        {"/測定/データ.esv", "/測定/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("(cancelled)"));
        window.state.trigger_directory = "/old/";
        window.file_dialog.chosen_path = "/saved/CV12.esv";
        ui.messages.clear();
        ui.save_initial_names.clear();
        if (c.chosen)
            ui.save_choices.push_back(FileChoice{*c.chosen, ""});
        else
            ui.save_choices.push_back(std::nullopt);

        choose_trigger_directory(window);
        EXPECT_EQ(window.state.trigger_directory, c.expected);
        EXPECT_EQ(ui.save_initial_names, std::vector<std::string>{"CV12.esv"});
        ASSERT_EQ(ui.messages.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_NE(ui.messages[0].text.find("トリガファイルの保存先に使えません"),
                      std::string::npos);
            EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
        }
    }
}

TEST_F(Trigger, TheDialogStartsWhereTheLastFileWasChosen)
{
    testing::TempDir data;
    window.file_dialog.chosen_path = (data.path() / "CV3.esv").string();
    choose_trigger_directory(window);
    EXPECT_EQ(ui.save_folders, std::vector<std::string>{data.path().string()});
    EXPECT_EQ(window.state.trigger_directory, data.path().string() + "/");
}

TEST_F(Trigger, CancellingBeforeAnyFileWasChosenLeavesNoFolder)
{
    choose_trigger_directory(window);
    EXPECT_EQ(ui.save_initial_names, std::vector<std::string>{""});
    EXPECT_EQ(window.state.trigger_directory, "");
}

TEST_F(Trigger, TheCounterWrapsToZeroAfter32767)
{
    ui.dde_available = true;
    window.state.trigger_file_counter = 32767;
    send_trigger(window);
    send_trigger(window);
    EXPECT_EQ(ui.dde_commands,
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T32767.esv)",
                                        "ControlContinue", "FileSaveAs(T0.esv)"}));
    EXPECT_EQ(window.state.trigger_file_counter, 1);
}

TEST_F(Trigger, EachTriggerEndsTheLastConversationFirst)
{
    ui.dde_available = true;
    send_trigger(window);
    EXPECT_EQ(ui.dde_terminations, 1);
    EXPECT_EQ(ui.dde_initiations, std::vector<std::string>{"QSCOPE|System"});
    // A failed command ends the conversation at once.
    ui.dde_results = {DdeResult::Rejected};
    send_trigger(window);
    EXPECT_EQ(ui.dde_terminations, 3);
    EXPECT_EQ(window.state.trigger_file_counter, 1);
}

}  // namespace
}  // namespace kurvo
