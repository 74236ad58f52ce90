/*
 * Runs qscope-listen as a child process and watches it from two sides: its exit status and output
 * files, and the socket through which a main window sends it triggers. The fixture points the
 * environment at temporary folders, and each child inherits it, so both ends meet at the same
 * socket path. A test starts a listener, waits until it is reachable and only then triggers or
 * signals it. Listeners that do not end by themselves stay in a list that the fixture works
 * through when the test is over.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/local_socket_link.h"
#include "app/trigger.h"
#include "tests/support/local_companion.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/unprivileged.h"

// Handed to the child unchanged, so whatever a test sets with setenv before the start reaches the
// listener.
extern char** environ;

namespace kurvo {
namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string file_text(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts the stand-in with args, its output in folder/name.out and .err.
pid_t spawn_listener(const std::filesystem::path& folder, const std::string& name,
                     const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The path is a temporary string, which is fine because addopen keeps its own copy. O_TRUNC
    // lets a loop use the same name again and read only the latest output.
    posix_spawn_file_actions_addopen(&files, 1, (folder / (name + ".out")).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (folder / (name + ".err")).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = QSCOPE_LISTEN;
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change until posix_spawn has returned.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The value of pid is not specified after a failed spawn, so it is set back to -1, which the
    // callers' check for a positive pid detects.
    if (::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit status of a stand-in that is expected to end by itself, -1 when
// a signal ended it, nullopt when it has not ended in time.
std::optional<int> wait_for_exit(pid_t pid)
{
    // 1000 attempts 20 ms apart wait for about 20 s. A child still running then is neither killed
    // nor collected here; that is left to the caller.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// The companion stand-in as an operator runs it, its output in files.
class QscopeListen : public testing::MainWindowFixture {
protected:
    ~QscopeListen() override
    {
        for (pid_t pid : started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t start(const std::string& name, const std::vector<std::string>& args = {})
    {
        const pid_t pid = spawn_listener(out.path(), name, args);
        EXPECT_GT(pid, 0);
        started.push_back(pid);
        return pid;
    }

    // The stand-in needs a moment to start listening.
    bool reachable()
    {
        // Tries for at least 20 s. After a success the link is not terminated here, so a test that
        // wants to end the listener first calls link.terminate() itself.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (link.initiate("QSCOPE", "System") == DdeOpen::Ok) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::optional<int> exit_status(pid_t pid)
    {
        const std::optional<int> status = wait_for_exit(pid);
        // A collected pid may be given to another process, so it leaves the list from which the
        // destructor kills. Without a status the pid stays there.
        if (status) std::erase(started, pid);
        return status;
    }

    // Triggers and lets the ticks take the answers.
    void trigger()
    {
        send_trigger(linked);
        // Each round runs one tick and then the work it posted. The loop ends once no trigger step
        // is pending, or after 5000 rounds without an error of its own; the caller then notices by
        // the missing output.
        for (int i = 0; i < 5000 && linked.trigger.step != TriggerWait::Step::None; ++i) {
            acquisition_tick(linked);
            ui.run_posted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string output(const std::string& name) const { return file_text(out.path() / name); }
    // The name joins the service and topic passed to initiate with a dot.
    std::filesystem::path socket_path() const { return sockets.path() / "QSCOPE.System"; }

    // The order of these members matters: the folders come before the variables that hold their
    // paths, and the link before the window that is given it. Destruction runs the other way
    // round.
    testing::TempDir sockets;
    testing::TempDir elsewhere;
    testing::TempDir out;
    // The slash at the end is on purpose: the tests look for the path with a single slash before
    // the socket name, so a listener that simply added another would fail.
    testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", sockets.path().string() + "/"};
    testing::ScopedEnvironment tmpdir{"TMPDIR", elsewhere.path().string()};
    LocalSocketLink link;
    // Uses the fixture's ui for the other ports but a real socket link, so its triggers reach the
    // child process.
    MainWindow linked{driver, settings, clock,
                      WindowPorts{ui, ui, ui, ui, ui, ui, ui, ui, ui, link}};
    std::vector<pid_t> started;
};

TEST_F(QscopeListen, PrintsEachTriggerCommandAndAnswersOk)
{
    start("first");
    ASSERT_TRUE(reachable()) << output("first.err");
    for (int i = 0; i < 3; ++i) trigger();

    EXPECT_TRUE(ui.messages.empty());
    // Each trigger sends two commands, and the number in the file name goes up by one per trigger,
    // starting at T0.
    EXPECT_EQ(output("first.out"),
              "ControlContinue\nFileSaveAs(T0.esv)\n"
              "ControlContinue\nFileSaveAs(T1.esv)\n"
              "ControlContinue\nFileSaveAs(T2.esv)\n");
    // In the runtime folder, not in the temporary folder.
    EXPECT_NE(output("first.err").find(socket_path().string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST_F(QscopeListen, TakesOverTheSocketOfOneThatWasKilledButNotOfOneRunning)
{
    const pid_t first = start("first");
    ASSERT_TRUE(reachable()) << output("first.err");

    // The first listener is still running, so the second must give up with status 1 and leave the
    // socket alone.
    EXPECT_EQ(exit_status(start("second")), 1) << output("second.err");
    EXPECT_NE(output("second.err").find("既に別のプログラムが待ち受けています"),
              std::string::npos);

    link.terminate();
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // SIGKILL gives the first listener no chance to clean up. Without this leftover file the third
    // start would not show that a socket is taken over.
    ASSERT_TRUE(std::filesystem::exists(socket_path()));
    start("third");
    ASSERT_TRUE(reachable()) << output("third.err");
    trigger();
    EXPECT_EQ(output("third.out"), "ControlContinue\nFileSaveAs(T0.esv)\n");
}

TEST_F(QscopeListen, HelpSaysWhatItDoesWithoutListening)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(exit_status(start("help", {option})), 0);
        const std::string usage = output("help.out");
        EXPECT_EQ(usage.rfind("使い方: qscope-listen [--help]\n", 0), 0u) << usage;
        EXPECT_NE(usage.find(socket_path().string()), std::string::npos) << usage;
        EXPECT_EQ(output("help.err"), "");
        // No socket file is left after the exit, as there would be if the program had begun to
        // listen and not cleaned up.
        EXPECT_FALSE(std::filesystem::exists(socket_path()));
    }
}

TEST_F(QscopeListen, RefusesUnknownOptionsAndArguments)
{
    // An empty first_line means that the arguments are accepted and status 0 is expected;
    // otherwise the status is 2 and standard error must match in full.
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const std::vector<Case> cases = {
        {{"--verbose"}, "qscope-listen: 知らないオプションです: --verbose"},
        {{"-x"}, "qscope-listen: 知らないオプションです: -x"},
        {{"QSCOPE.Data"}, "qscope-listen: 引数は取りません: QSCOPE.Data"},
        {{"--help", "--verbose"}, ""},  // help first: nothing is refused
        {{"--verbose", "--help"}, "qscope-listen: 知らないオプションです: --verbose"},
    };
    // Arguments count in their order: "--help --verbose" ends with 0, while "--verbose --help" is
    // refused for its first word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const std::optional<int> status = exit_status(start("bad", c.args));
        EXPECT_EQ(status, c.first_line.empty() ? 0 : 2);
        if (!c.first_line.empty()) {
            EXPECT_EQ(output("bad.err"),
                      c.first_line + "\n詳しくは qscope-listen --help を見てください。\n");
        }
        EXPECT_FALSE(std::filesystem::exists(socket_path()));
    }
}

TEST_F(QscopeListen, EndsOnASignalAndRemovesItsSocket)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t pid = start("signalled");
        ASSERT_TRUE(reachable()) << output("signalled.err");
        link.terminate();
        // Makes sure that the socket exists before the signal, so that its absence afterwards
        // means it was removed.
        ASSERT_TRUE(std::filesystem::exists(socket_path()));
        ::kill(pid, signal);
        // Status 0 shows that the listener handled the signal and ended normally; death by the
        // signal itself would give -1.
        EXPECT_EQ(exit_status(pid), 0) << output("signalled.err");
        EXPECT_FALSE(std::filesystem::exists(socket_path()));
    }
}

TEST_F(QscopeListen, KeepsAFileThatIsNoSocket)
{
    { std::ofstream(socket_path()) << "notes\n"; }
    EXPECT_EQ(exit_status(start("file")), 1);
    EXPECT_EQ(output("file.err"),
              "qscope-listen: " + socket_path().string() +
                  " にソケットではないファイルがあります。"
                  "中身を確かめてから、消すか別の場所へ移してください。\n");
    // The refusal must also leave the contents as they were.
    EXPECT_EQ(file_text(socket_path()), "notes\n");
}

// Without a runtime folder the socket lies in the shared temporary folder,
// where another user may have taken the name first. An ordinary user starts
// the stand-in and is told so.
TEST_F(QscopeListen, SaysWhenAnotherUserHoldsTheName)
{
    // This process binds the socket as root while the listener runs as the unprivileged user,
    // which gives the name two different users.
    if (testing::unprivileged_uid() == ::geteuid())
        GTEST_SKIP() << "needs root to hold the name as another user";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", sockets.path().c_str(), 1);
    // Open to everyone because the unprivileged listener has to create its output files here.
    testing::TempDir shared_out;
    std::filesystem::permissions(shared_out.path(), std::filesystem::perms::all);
    struct Case {
        const char* what;
        mode_t mode;
        bool listening;
    };
    // Mode 0700 keeps the other user from connecting, 0777 lets it connect, and in the last case
    // nobody listens. All three must give the same message.
    for (const Case& c : {Case{"listening for its owner only", 0700, true},
                          Case{"listening for all", 0777, true},
                          Case{"left behind", 0777, false}}) {
        SCOPED_TRACE(c.what);
        const int held = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket_path().c_str());
        ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Set after bind, because the mode that bind gives the file depends on the umask.
        ASSERT_EQ(::chmod(socket_path().c_str(), c.mode), 0);
        // Without listen a connection is refused although the file exists, just as with the socket
        // of a killed program.
        if (c.listening) {
            ASSERT_EQ(::listen(held, 4), 0);
        }

        const std::string result = testing::run_unprivileged([&] {
            const pid_t pid = spawn_listener(shared_out.path(), "other", {});
            const std::optional<int> status = pid > 0 ? wait_for_exit(pid) : std::nullopt;
            // This pid is not in the fixture's list, so a listener that fails to end must be
            // killed here.
            if (!status && pid > 0) ::kill(pid, SIGKILL);
            // Status and message are joined into one string, such as "1|qscope-listen: ...", so a
            // single comparison checks both.
            return (status ? std::to_string(*status) : std::string("still running")) + "|" +
                   file_text(shared_out.path() / "other.err");
        });
        EXPECT_EQ(result, "1|qscope-listen: " + socket_path().string() +
                              " は別のユーザー（root）が使っているため、待ち受けできません。\n"
                              "そのユーザーにプログラムを終了してもらうか、ユーザーごとの実行時"
                              "フォルダ XDG_RUNTIME_DIR を設定してから起動してください"
                              "（KURVO にも同じ値を）。\n");
        EXPECT_TRUE(std::filesystem::exists(socket_path()));
        ::close(held);
        // Closing a socket does not remove its file, and the next case's bind would fail on the
        // name still in use.
        std::filesystem::remove(socket_path());
    }
}

}  // namespace
}  // namespace kurvo
