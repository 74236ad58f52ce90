#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/local_socket_link.h"
#include "app/trigger.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/local_companion.h"

extern char** environ;

namespace kurvo {
namespace {

// The companion stand-in as an operator runs it, its output in files.
class QscopeListen : public testing::MainWindowFixture {
protected:
    QscopeListen() { linked.document.app_title = "KURVO"; }
    ~QscopeListen() override
    {
        for (pid_t pid : started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t start(const std::string& name)
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, (out.path() / (name + ".out")).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, (out.path() / (name + ".err")).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char program[] = QSCOPE_LISTEN;
        char* argv[] = {program, nullptr};
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program, &files, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&files);
        started.push_back(pid);
        return pid;
    }

    // The stand-in needs a moment to start listening.
    bool reachable()
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (link.initiate("QSCOPE", "System")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit status of a stand-in that is expected to end by itself.
    std::optional<int> exit_status(pid_t pid)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    std::string output(const std::string& name) const
    {
        std::ifstream file(out.path() / name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    testing::TempDir sockets;
    testing::TempDir out;
    testing::ScopedEnvironment tmpdir{"TMPDIR", sockets.path().string() + "/"};
    SystemClock system_clock;
    LocalSocketLink link{system_clock};
    MainWindow linked{driver, settings, clock,
                      WindowPorts{ui, ui, ui, ui, ui, ui, ui, ui, ui, link}};
    std::vector<pid_t> started;
};

TEST_F(QscopeListen, PrintsEachTriggerCommandAndAnswersOk)
{
    start("first");
    ASSERT_TRUE(reachable()) << output("first.err");
    for (int i = 0; i < 3; ++i) send_trigger(linked);

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(output("first.out"),
              "ControlContinue\nFileSaveAs(T0.esv)\n"
              "ControlContinue\nFileSaveAs(T1.esv)\n"
              "ControlContinue\nFileSaveAs(T2.esv)\n");
    EXPECT_NE(output("first.err").find(sockets.path().string() + "/QSCOPE.System"),
              std::string::npos);
}

TEST_F(QscopeListen, TakesOverTheSocketOfOneThatWasKilledButNotOfOneRunning)
{
    const pid_t first = start("first");
    ASSERT_TRUE(reachable()) << output("first.err");

    EXPECT_EQ(exit_status(start("second")), 1) << output("second.err");

    link.terminate();
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(sockets.path() / "QSCOPE.System"));
    start("third");
    ASSERT_TRUE(reachable()) << output("third.err");
    send_trigger(linked);
    EXPECT_EQ(output("third.out"), "ControlContinue\nFileSaveAs(T0.esv)\n");
}

}  // namespace
}  // namespace kurvo
