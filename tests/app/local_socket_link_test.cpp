#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/local_socket_link.h"
#include "base/clock.h"
#include "tests/support/local_companion.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using testing::LocalCompanion;
using Reply = LocalCompanion::Reply;

class LocalSocketLinkTest : public ::testing::Test {
protected:
    std::filesystem::path socket_path() const { return dir.path() / "QSCOPE.System"; }

    testing::TempDir dir;
    testing::ScopedEnvironment tmpdir{"TMPDIR", dir.path().string()};
    SystemClock clock;
    LocalSocketLink link{clock};
};

TEST(LocalSocketPath, TemporaryFolderServiceAndTopic)
{
    struct Case {
        const char* tmpdir;  // nullptr: not set
        std::string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, "/tmp/QSCOPE.System"},
        {"", "/tmp/QSCOPE.System"},
        {"/var/run/user/1000", "/var/run/user/1000/QSCOPE.System"},
        {"/home/a.b/tmp/", "/home/a.b/tmp/QSCOPE.System"},
        {"/home//a/./tmp", "/home/a/tmp/QSCOPE.System"},
    };
    for (const Case& c : cases) {
        testing::ScopedEnvironment keep{"TMPDIR", ""};
        if (c.tmpdir == nullptr)
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", c.tmpdir, 1);
        EXPECT_EQ(local_socket_path("QSCOPE", "System"), c.expected)
            << "TMPDIR=" << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

TEST_F(LocalSocketLinkTest, NoListenerCannotBeReached)
{
    EXPECT_FALSE(link.initiate("QSCOPE", "System"));
    EXPECT_EQ(link.execute("ControlContinue", 1000), DdeResult::Failed);

    // A socket left behind by a companion that has ended.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path().c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(link.initiate("QSCOPE", "System"));
    ::close(stale);
    std::filesystem::remove(socket_path());

    // Another topic of a running companion is not its System topic.
    LocalCompanion companion(socket_path());
    EXPECT_FALSE(link.initiate("QSCOPE", "Data"));
    EXPECT_TRUE(link.initiate("QSCOPE", "System"));
}

TEST_F(LocalSocketLinkTest, EachAnswerGivesItsResult)
{
    struct Case {
        Reply reply;
        DdeResult expected;
        bool conversation_goes_on;
    };
    const std::vector<Case> cases = {
        {Reply::Ok, DdeResult::Ok, true},
        {Reply::OkCrLf, DdeResult::Ok, true},
        {Reply::Reject, DdeResult::Rejected, true},
        {Reply::Garbage, DdeResult::Rejected, true},
        // Stopped reading after kMaxAnswerBytes, not at the time-out.
        {Reply::Megabytes, DdeResult::Rejected, false},
        {Reply::Silent, DdeResult::TimedOut, false},
        {Reply::Drop, DdeResult::Failed, false},
    };
    LocalCompanion companion(socket_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reply));
        ASSERT_TRUE(link.initiate("QSCOPE", "System"));
        companion.script({c.reply});
        const int timeout_ms = c.reply == Reply::Silent ? 200 : 10000;
        EXPECT_EQ(link.execute("FileSaveAs(/data/T0.esv)", timeout_ms), c.expected);
        EXPECT_EQ(companion.received().back(), "FileSaveAs(/data/T0.esv)");
        // A conversation out of step is ended: a late answer must not be
        // taken for the next command's.
        EXPECT_EQ(link.execute("ControlContinue", 10000),
                  c.conversation_goes_on ? DdeResult::Ok : DdeResult::Failed);
    }
    EXPECT_EQ(companion.connections(), static_cast<int>(cases.size()));
}

TEST_F(LocalSocketLinkTest, AnExtraAnswerIsNotTakenForTheNextCommand)
{
    LocalCompanion companion(socket_path());
    ASSERT_TRUE(link.initiate("QSCOPE", "System"));
    companion.script({Reply::OkTwice, Reply::Reject});
    EXPECT_EQ(link.execute("ControlContinue", 10000), DdeResult::Ok);
    EXPECT_EQ(link.execute("FileSaveAs(T0.esv)", 10000), DdeResult::Rejected);
}

TEST_F(LocalSocketLinkTest, ACommandWithALineBreakIsNotSent)
{
    LocalCompanion companion(socket_path());
    ASSERT_TRUE(link.initiate("QSCOPE", "System"));
    for (const char* command : {"FileSaveAs(/a\n/T0.esv)", "FileSaveAs(/a\r/T0.esv)"})
        EXPECT_EQ(link.execute(command, 10000), DdeResult::Failed);
    EXPECT_EQ(link.execute("ControlContinue", 10000), DdeResult::Ok);
    EXPECT_EQ(companion.received(), std::vector<std::string>{"ControlContinue"});
}

TEST_F(LocalSocketLinkTest, TerminateAndInitiateStartANewConversation)
{
    LocalCompanion companion(socket_path());
    ASSERT_TRUE(link.initiate("QSCOPE", "System"));
    ASSERT_TRUE(link.initiate("QSCOPE", "System"));
    EXPECT_EQ(link.execute("ControlContinue", 10000), DdeResult::Ok);
    link.terminate();
    EXPECT_EQ(link.execute("ControlContinue", 10000), DdeResult::Failed);
    EXPECT_EQ(companion.connections(), 2);
    EXPECT_EQ(companion.received().size(), 1u);
}

TEST_F(LocalSocketLinkTest, AListenerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a listener as another user";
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
    EXPECT_FALSE(link.initiate("QSCOPE", "System"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace kurvo
