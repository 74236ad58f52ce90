/*
 * Drives LocalSocketLink against a scripted companion on a Unix socket in a temporary folder, and
 * checks what an answer, silence or a broken connection becomes. The fixture points
 * XDG_RUNTIME_DIR at that folder, so that link and companion meet at the same path. A conversation
 * is opened with initiate; then send passes a command and answer is polled until a result comes or
 * the limit has passed. The last tests let another user hold the socket's name, which must be told
 * apart from there being no companion.
 */
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/local_socket_link.h"
#include "tests/support/local_companion.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;
using testing::LocalCompanion;
using Reply = LocalCompanion::Reply;

// Sends a command and asks for its answer until it has come or `limit` has
// passed; a command left unanswered is ended, as the trigger ends it.
DdeResult execute(LocalSocketLink& link, const std::string& command,
                  std::chrono::milliseconds limit = 10s)
{
    link.send(command);
    const auto give_up = std::chrono::steady_clock::now() + limit;
    // The steady clock keeps the limit right even if the system's time is set during the wait.
    while (std::chrono::steady_clock::now() < give_up) {
        if (const std::optional<DdeResult> answer = link.answer()) return *answer;
        std::this_thread::sleep_for(1ms);
    }
    // From here the link has no conversation: a later command gives Failed until initiate opens a
    // new one. The Silent case below relies on this.
    link.terminate();
    return DdeResult::TimedOut;
}

class LocalSocketLinkTest : public ::testing::Test {
protected:
    std::filesystem::path socket_path() const { return dir.path() / "QSCOPE.System"; }

    testing::TempDir dir;
    // Built after dir, whose path it takes, and before a test body runs, so initiate looks for the
    // socket in this test's own folder.
    testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    LocalSocketLink link;
};

TEST(LocalSocketPath, RuntimeFolderElseTemporaryFolder)
{
    struct Case {
        const char* runtime;  // nullptr: not set
        const char* tmpdir;
        std::string expected;
    };
    // Unset and empty count the same for either variable. Doubled slashes, "." parts and a
    // trailing slash are dropped from the folder, so /run//user/./1000 gives
    // /run/user/1000/QSCOPE.System.
    const std::vector<Case> cases = {
        {nullptr, nullptr, "/tmp/QSCOPE.System"},
        {nullptr, "", "/tmp/QSCOPE.System"},
        {"", "", "/tmp/QSCOPE.System"},
        {"/run/user/1000", nullptr, "/run/user/1000/QSCOPE.System"},
        {"/run/user/1000/", "/home/a/tmp", "/run/user/1000/QSCOPE.System"},
        {"/run//user/./1000", nullptr, "/run/user/1000/QSCOPE.System"},
        // Without a runtime folder: the temporary folder.
        {nullptr, "/var/run/user/1000", "/var/run/user/1000/QSCOPE.System"},
        {"", "/home/a.b/tmp/", "/home/a.b/tmp/QSCOPE.System"},
        {nullptr, "/home//a/./tmp", "/home/a/tmp/QSCOPE.System"},
        // A relative runtime folder would be another folder for each program.
        {"run/user", "/home/a/tmp", "/home/a/tmp/QSCOPE.System"},
    };
    for (const Case& c : cases) {
        testing::ScopedEnvironment keep_runtime{"XDG_RUNTIME_DIR", ""};
        testing::ScopedEnvironment keep_tmpdir{"TMPDIR", ""};
        for (const auto& [name, value] : {std::pair{"XDG_RUNTIME_DIR", c.runtime},
                                          std::pair{"TMPDIR", c.tmpdir}}) {
            // The table tells an unset variable from an empty one, and setenv cannot take a null
            // value, so null goes to unsetenv.
            if (value == nullptr)
                ::unsetenv(name);
            else
                ::setenv(name, value, 1);
        }
        EXPECT_EQ(local_socket_path("QSCOPE", "System"), c.expected)
            << "XDG_RUNTIME_DIR=" << (c.runtime ? c.runtime : "(unset)")
            << " TMPDIR=" << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

TEST_F(LocalSocketLinkTest, NoListenerCannotBeReached)
{
    EXPECT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::NoCompanion);
    // Without a conversation send itself reports nothing; the failure is learned from answer().
    link.send("ControlContinue");
    EXPECT_EQ(link.answer(), DdeResult::Failed);

    // A socket left behind by a companion that has ended.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path().c_str());
    // bind creates the socket file, but as listen is not called, a connection to it is refused.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::NoCompanion);
    ::close(stale);
    // The file outlives its descriptor and would keep the companion from binding the same path.
    std::filesystem::remove(socket_path());

    // Another topic of a running companion is not its System topic.
    LocalCompanion companion(socket_path());
    EXPECT_EQ(link.initiate("QSCOPE", "Data"), DdeOpen::NoCompanion);
    EXPECT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
}

TEST_F(LocalSocketLinkTest, EachAnswerGivesItsResult)
{
    struct Case {
        Reply reply;
        DdeResult expected;
        // Whether a second command on the same connection is still answered, or fails because the
        // link has ended the conversation.
        bool conversation_goes_on;
    };
    const std::vector<Case> cases = {
        {Reply::Ok, DdeResult::Ok, true},
        {Reply::OkCrLf, DdeResult::Ok, true},
        {Reply::Reject, DdeResult::Rejected, true},
        {Reply::Garbage, DdeResult::Rejected, true},
        {Reply::Late, DdeResult::Ok, true},
        // Stopped reading after kMaxAnswerBytes, not at the time-out.
        {Reply::Megabytes, DdeResult::Rejected, false},
        {Reply::Silent, DdeResult::TimedOut, false},
        {Reply::Drop, DdeResult::Failed, false},
        {Reply::HalfAndDrop, DdeResult::Failed, false},
    };
    LocalCompanion companion(socket_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reply));
        // Opens a new conversation for each case, whether or not the last one survived; the count
        // of connections at the end relies on it.
        ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
        companion.script({c.reply});
        // Silent has to run into its limit, so that is short. The others get 10 s, so that a slow
        // machine does not turn their result into TimedOut.
        const auto limit = c.reply == Reply::Silent ? 200ms : 10000ms;
        EXPECT_EQ(execute(link, "FileSaveAs(/data/T0.esv)", limit), c.expected);
        // The companion's list runs on through the cases, so its newest entry is this case's
        // command, which must arrive whole even when the answer goes wrong.
        EXPECT_EQ(companion.received().back(), "FileSaveAs(/data/T0.esv)");
        // A conversation out of step is ended: a late answer must not be
        // taken for the next command's.
        EXPECT_EQ(execute(link, "ControlContinue"),
                  c.conversation_goes_on ? DdeResult::Ok : DdeResult::Failed);
    }
    // One connection for each case: a command that failed after a lost conversation has not
    // connected again by itself.
    EXPECT_EQ(companion.connections(), static_cast<int>(cases.size()));
}

TEST_F(LocalSocketLinkTest, AnAnswerIsAskedForAgainUntilItComes)
{
    LocalCompanion companion(socket_path());
    ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
    companion.script({Reply::Late});
    link.send("ControlContinue");
    // Asked for at once, the answer has not come; asking does not wait for it.
    EXPECT_EQ(link.answer(), std::nullopt);
    // Sent while the first command is still unanswered; the companion must receive both, in the
    // order sent.
    EXPECT_EQ(execute(link, "FileSaveAs(T0.esv)"), DdeResult::Ok);
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)"}));
}

TEST_F(LocalSocketLinkTest, ACommandLongerThanTheSocketTakesGoesOutInParts)
{
    LocalCompanion companion(socket_path());
    ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
    // 1 << 20 is 1048576 letters, more than a socket's usual buffer takes at once, so the link has
    // to go on from where a partial write stopped.
    const std::string command = "FileSaveAs(/" + std::string(1 << 20, 'd') + "/T0.esv)";
    EXPECT_EQ(execute(link, command), DdeResult::Ok);
    ASSERT_EQ(companion.received().size(), 1u);
    EXPECT_EQ(companion.received()[0], command);
}

TEST_F(LocalSocketLinkTest, AnExtraAnswerIsNotTakenForTheNextCommand)
{
    LocalCompanion companion(socket_path());
    ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
    // The first command is answered twice. If the spare Ok stayed in the stream, the second
    // command would read it and give Ok instead of its own Reject.
    companion.script({Reply::OkTwice, Reply::Reject});
    EXPECT_EQ(execute(link, "ControlContinue"), DdeResult::Ok);
    EXPECT_EQ(execute(link, "FileSaveAs(T0.esv)"), DdeResult::Rejected);
}

TEST_F(LocalSocketLinkTest, ACommandWithALineBreakIsNotSent)
{
    LocalCompanion companion(socket_path());
    ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
    // Either character could end the command early for a reader that takes lines, so the link
    // refuses both and the companion sees nothing of them.
    for (const char* command : {"FileSaveAs(/a\n/T0.esv)", "FileSaveAs(/a\r/T0.esv)"})
        EXPECT_EQ(execute(link, command), DdeResult::Failed);
    // A refused command does not cost the conversation: this one goes out without a new initiate.
    EXPECT_EQ(execute(link, "ControlContinue"), DdeResult::Ok);
    EXPECT_EQ(companion.received(), std::vector<std::string>{"ControlContinue"});
}

TEST_F(LocalSocketLinkTest, TerminateAndInitiateStartANewConversation)
{
    LocalCompanion companion(socket_path());
    ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
    // A second initiate without terminate replaces the first conversation, which makes the two
    // connections counted below.
    ASSERT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::Ok);
    EXPECT_EQ(execute(link, "ControlContinue"), DdeResult::Ok);
    link.terminate();
    EXPECT_EQ(execute(link, "ControlContinue"), DdeResult::Failed);
    EXPECT_EQ(companion.connections(), 2);
    EXPECT_EQ(companion.received().size(), 1u);
}

// A socket bound by this process at path, with the file's mode set, and
// listening or not.
int bind_socket(const std::filesystem::path& path, mode_t mode, bool listening)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // The mode is set after bind, which creates the file under the umask, and before listen, so
    // that nobody can connect while the file still has its default mode.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), mode) != 0 || (listening && ::listen(socket, 4) != 0)) {
        ::close(socket);
        return -1;
    }
    // The caller owns the descriptor, and has to remove the file as well, since closing leaves it
    // behind.
    return socket;
}

// Gives text because run_unprivileged hands a string back from the function it runs.
std::string open_result_text(DdeOpen result)
{
    switch (result) {
    case DdeOpen::Ok: return "Ok";
    case DdeOpen::NoCompanion: return "NoCompanion";
    case DdeOpen::HeldByOtherUser: return "HeldByOtherUser";
    case DdeOpen::Failed: break;
    }
    return "Failed";
}

// Without a runtime folder the socket lies in the shared temporary folder,
// where another user may have taken the name first.
TEST_F(LocalSocketLinkTest, TheNameHeldByAnotherUserIsToldApart)
{
    if (testing::unprivileged_uid() == ::geteuid())
        GTEST_SKIP() << "needs root to hold the name as another user";
    ::unsetenv("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR gone TMPDIR decides the folder, so socket_path() still names the file
    // the link looks for.
    testing::ScopedEnvironment tmpdir{"TMPDIR", dir.path().string()};
    struct Case {
        const char* what;
        mode_t mode;
        bool listening;
    };
    // Connecting needs write permission on the file, so mode 0700 fails on permission, while the
    // socket left behind fails for want of a listener. All three must still be told as another
    // user's.
    const std::vector<Case> cases = {
        {"listening, open to all", 0777, true},
        {"listening, for its owner only", 0700, true},
        {"left behind", 0777, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int held = bind_socket(socket_path(), c.mode, c.listening);
        ASSERT_GE(held, 0);
        EXPECT_EQ(testing::run_unprivileged([] {
                      // The link is made inside the function, so it is the unprivileged user who
                      // connects.
                      LocalSocketLink other;
                      return open_result_text(other.initiate("QSCOPE", "System"));
                  }),
                  "HeldByOtherUser");
        ::close(held);
        // The next case binds the same path, which fails while the file exists.
        std::filesystem::remove(socket_path());
    }
}

TEST_F(LocalSocketLinkTest, AListenerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a listener as another user";
    // The child reports through this pipe with one byte, so the parent calls initiate only after
    // the listener is up or has failed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The socket's credentials are those of whoever calls listen().
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket_path().c_str());
        // The name is bound as root and the user changed before listen. The group goes first,
        // because a process that has given up root may no longer change it.
        const bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&address),
                               sizeof address) == 0 &&
                        ::setresgid(65534, 65534, 65534) == 0 &&
                        ::setresuid(65534, 65534, 65534) == 0 && ::listen(listener, 4) == 0;
        const char state = ok ? 'y' : 'n';
        [[maybe_unused]] const ssize_t ignored = ::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    char state = 'n';
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'y');
    // Root may connect whatever the file's mode, so this refusal has to come from who the listener
    // is, not from a failed connection.
    EXPECT_EQ(link.initiate("QSCOPE", "System"), DdeOpen::HeldByOtherUser);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace kurvo
