/*
 * Runs the check program on a driver library in a child process and turns the outcome into an
 * empty string or a text for the operator. The child writes its report into a pipe while the
 * parent waits in one poll loop on three descriptors: the pipe, the child's end and a timer. After
 * the loop the child's process group is killed, the child is reaped and the rest of the pipe is
 * drained. Only then are exit status and report judged together.
 */
#include "driver/library_trial.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace kurvo {
namespace {

// The check program's report is one line; more is not read.
constexpr std::size_t kLongestReport = 4096;

std::string named(const std::filesystem::path& library)
{
    return "アナログドライバ " + library.string();
}

// Owns one file descriptor and closes it when it goes; -1 stands for none. Copying is barred
// because two owners would close the same number twice, and by the second time it might belong to
// another file.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// NothingYet covers an interrupted read and an empty non-blocking pipe; End covers the end of the
// pipe and every other read error.
enum class Read { Some, NothingYet, End };

Read read_some(int fd, std::string& report)
{
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? Read::NothingYet : Read::End;
    if (n == 0) return Read::End;
    // Bytes beyond the limit are read and dropped, so a talkative child does not block on a full
    // pipe. With 4000 bytes held and 1024 read, 96 are appended and the result is still Some.
    const std::size_t room = kLongestReport - std::min(report.size(), kLongestReport);
    report.append(buffer, std::min(static_cast<std::size_t>(n), room));
    return Read::Some;
}

std::string signal_name(int signal)
{
    // The abbreviation comes without its prefix, "SEGV" for SIGSEGV, and is null for a number that
    // has none.
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation != nullptr ? "SIG" + std::string(abbreviation)
                                   : "シグナル " + std::to_string(signal);
}

// Starts the check program in a process group of its own, with its output
// on the pipe and nothing to read.
pid_t spawn_check(const std::filesystem::path& program, const std::filesystem::path& library,
                  int output, int& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 stays open across exec, while both original pipe ends are closed there
    // by O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal and a blocked mask would both pass to the new program, so SIGPIPE goes
    // back to its default and the mask is emptied.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes the child the leader of a new group whose number is its own pid; kill(-child)
    // relies on that.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    std::string program_text = program.string();
    std::string library_text = library.string();
    char* argv[] = {program_text.data(), library_text.data(), nullptr};
    pid_t child = -1;
    error = ::posix_spawn(&child, program_text.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

}  // namespace

std::string try_driver_library(const std::filesystem::path& check_program,
                               const std::filesystem::path& library,
                               std::chrono::milliseconds bound)
{
    const std::string cannot_check = named(library) + " を確かめられません。確認用のプログラム " +
                                     check_program.string() + " を起動できません（";
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return cannot_check + std::strerror(errno) + "）。";
    Descriptor from_child(pipe_ends[0]);
    Descriptor to_parent(pipe_ends[1]);
    int error = 0;
    const pid_t child = spawn_check(check_program, library, to_parent.get(), error);
    // The parent's write end has to go, or the pipe would never report its end while this function
    // waits.
    to_parent.reset();
    if (child < 0) return cannot_check + std::strerror(error) + "）。";

    // Readable once the child has ended.
    Descriptor exited(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    Descriptor deadline(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC));
    // The timer wants whole seconds and a remainder: 2500 ms becomes 2 s and 500000000 ns. The
    // bound must be above zero, since an all-zero time disarms the timer.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound);
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(bound - seconds).count());
    if (exited.get() < 0 || deadline.get() < 0 ||
        ::timerfd_settime(deadline.get(), 0, &when, nullptr) != 0) {
        // Kept before kill and waitpid, which may overwrite errno.
        const int why = errno;
        ::kill(-child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return cannot_check + std::strerror(why) + "）。";
    }

    std::string report;
    bool timed_out = false;
    int poll_error = 0;
    pollfd watched[] = {{from_child.get(), POLLIN, 0}, {exited.get(), POLLIN, 0},
                        {deadline.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 3, -1) < 0) {
            if (errno == EINTR) continue;
            poll_error = errno;
            break;
        }
        // Any event counts, as a closed pipe may report only a hang-up. After the end the
        // descriptor becomes -1, which poll skips; otherwise the loop would spin on it.
        if (watched[0].revents != 0 && read_some(watched[0].fd, report) == Read::End)
            watched[0].fd = -1;
        // Looked at before the timer, so a child that ends just as the time runs out is judged by
        // its result.
        if (watched[1].revents != 0) break;
        if (watched[2].revents != 0) {
            timed_out = true;
            break;
        }
    }
    // Whatever the library left running goes with the child.
    ::kill(-child, SIGKILL);
    // Reaping comes after the kill: until then the ended child keeps its pid, so the group number
    // cannot have passed to strangers. The kill does not alter the status of a child that had
    // already ended.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // What the child wrote just before it ended; a process it left behind
    // may still hold the pipe open, so nothing is waited for.
    if (watched[0].fd >= 0 && ::fcntl(from_child.get(), F_SETFL, O_NONBLOCK) == 0)
        while (read_some(from_child.get(), report) == Read::Some) {
        }

    if (poll_error != 0) return cannot_check + std::strerror(poll_error) + "）。";
    // Must precede the signal test, because the SIGKILL sent above would otherwise read as a crash
    // of the library.
    if (timed_out)
        return named(library) + " を別のプロセスで試しに読み込みましたが、" +
               std::to_string(seconds.count()) + " 秒たっても終わらないため打ち切りました。";
    if (WIFSIGNALED(status))
        return named(library) + " を別のプロセスで試しに読み込んだところ、そのプロセスが異常終了しました（" +
               signal_name(WTERMSIG(status)) + "）。";
    while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Status and word must agree. A library that calls exit(0) while it loads ends with status 0
    // but without the word, and falls through to the last message.
    if (code == 0 && report == kDriverUsable) return {};
    if (code == 1 && !report.empty() && report != kDriverUsable) return report;
    return named(library) + " を別のプロセスで試しに読み込んだところ、そのプロセスが終了コード " +
           std::to_string(code) + " で終わり、結果を報告しませんでした。";
}

}  // namespace kurvo
