/*
 * Runs a function without root rights and brings its string back, even when the tests themselves
 * run as root. run_unprivileged forks; the child drops root, calls the function and writes the
 * result to a pipe, while the parent reads to the end and then reaps the child.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kurvo::testing {
namespace {

constexpr uid_t kNobody = 65534;

bool drop_root()
{
    if (::geteuid() != 0) return true;
    // Groups and gid go first, since after setresuid the process may no longer change them.
    return ::setgroups(0, nullptr) == 0 &&
           ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

void write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

uid_t unprivileged_uid() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

gid_t unprivileged_gid() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

std::string run_unprivileged(const std::function<std::string()>& body)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(pipe_ends[0]);
        write_all(pipe_ends[1], drop_root() ? body() : "root could not be dropped");
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    std::string result;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child failed)";
    return result;
}

}  // namespace kurvo::testing
