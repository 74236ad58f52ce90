/*
 * Carries one conversation with a companion program over a local stream socket that never blocks.
 * initiate() connects and accepts only a peer running as the same user, send() queues one command
 * line, and the caller then calls answer() repeatedly until it yields a result. Both send() and
 * answer() push out the rest of unsent_ through flush(). Failures after a command has gone out
 * pass through finish(), which closes the socket whenever the two sides may no longer agree on
 * which answer belongs to which command.
 */
#include "app/local_socket_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/user_folders.h"

namespace kurvo {

namespace {

// Answers the companion sent after the last command was answered are stale;
// they would otherwise be read as the answer to the next command.
bool discard_stale_input(int socket)
{
    // Reading stops after 4096 bytes (16 times 256), so a companion that never pauses cannot hold
    // the caller in this loop.
    char buffer[kMaxAnswerBytes];
    for (std::size_t discarded = 0; discarded < 16 * kMaxAnswerBytes;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            discarded += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0) return false;  // the companion has gone
        if (errno == EINTR) continue;
        // An empty queue is the good outcome here: everything stale has been read and the
        // connection still stands.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return false;  // a companion that keeps talking is out of step
}

// A name that is refused or has nobody behind it may still be another
// user's: their socket, listening or left behind, holds the name.
DdeOpen refusal(const std::string& path, int error)
{
    // lstat looks at the entry itself, so for a symbolic link the owner of the link counts, not
    // that of its target.
    struct stat file {};
    if (::lstat(path.c_str(), &file) == 0 && file.st_uid != ::geteuid())
        return DdeOpen::HeldByOtherUser;
    return error == ENOENT || error == ECONNREFUSED ? DdeOpen::NoCompanion : DdeOpen::Failed;
}

}  // namespace

std::string local_socket_path(const std::string& service, const std::string& topic)
{
    return (runtime_directory() / (service + "." + topic)).string();
}

LocalSocketLink::~LocalSocketLink() { terminate(); }

void LocalSocketLink::terminate()
{
    awaiting_ = false;
    done_.reset();
    unsent_.clear();
    answer_.clear();
    if (socket_ < 0) return;
    ::close(socket_);
    socket_ = -1;
}

DdeOpen LocalSocketLink::initiate(const std::string& service, const std::string& topic)
{
    terminate();
    const std::string path = local_socket_path(service, topic);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit as well, so a path exactly as long as sun_path is already
    // refused.
    if (path.size() >= sizeof address.sun_path) return DdeOpen::Failed;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return DdeOpen::Failed;
    // Non-blocking, a full backlog fails at once instead of holding the window.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Kept before close(), which may overwrite errno.
        const int error = errno;
        ::close(socket);
        return refusal(path, error);
    }
    ucred peer{};
    socklen_t peer_size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0) {
        ::close(socket);
        return DdeOpen::Failed;
    }
    if (peer.uid != ::geteuid()) {
        ::close(socket);
        return DdeOpen::HeldByOtherUser;
    }
    // Taken over only after the peer check, so each failed initiate() leaves the link closed.
    socket_ = socket;
    return DdeOpen::Ok;
}

void LocalSocketLink::send(const std::string& command)
{
    awaiting_ = true;
    done_.reset();
    unsent_.clear();
    answer_.clear();
    // Nothing has been written yet, so this failure leaves an open conversation open; the result
    // waits in done_ for answer().
    if (socket_ < 0 || command.find_first_of("\r\n") != std::string::npos) {
        done_ = DdeResult::Failed;
        return;
    }
    if (!discard_stale_input(socket_)) {
        // finish() may call terminate(), which resets done_. The result is therefore assigned from
        // its return value, after that reset.
        done_ = finish(DdeResult::Failed, false);
        return;
    }
    unsent_ = command + "\n";
    if (!flush()) done_ = finish(DdeResult::Failed, false);
}

std::optional<DdeResult> LocalSocketLink::answer()
{
    // A result already reached is given again on each call. With no command pending and no result,
    // as after terminate(), the answer is Failed.
    if (done_ || !awaiting_) return done_.value_or(DdeResult::Failed);
    if (!flush()) return done_ = finish(DdeResult::Failed, false);
    // The answer is not looked for until the whole command line has left.
    if (!unsent_.empty()) return std::nullopt;

    char buffer[kMaxAnswerBytes];
    for (;;) {
        // The room left is at least one byte, because a full answer_ ends the loop below. A
        // request for zero bytes would return 0 and look like a closed connection.
        const ssize_t got =
            ::recv(socket_, buffer, kMaxAnswerBytes - answer_.size(), MSG_DONTWAIT);
        if (got == 0) return done_ = finish(DdeResult::Failed, false);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
            return done_ = finish(DdeResult::Failed, false);
        }
        answer_.append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = answer_.find('\n');
        if (end != std::string::npos) {
            // Bytes after the line feed are dropped here, and later ones are discarded by the next
            // send(). "OK\r\n" is cut to "OK\r" and then to "OK".
            answer_.resize(end);
            if (!answer_.empty() && answer_.back() == '\r') answer_.pop_back();
            return done_ = finish(answer_ == "OK" ? DdeResult::Ok : DdeResult::Rejected, true);
        }
        // 256 bytes without a line feed cannot become a valid answer, so the rest is left unread
        // and the conversation ends.
        if (answer_.size() >= kMaxAnswerBytes) return done_ = finish(DdeResult::Rejected, false);
    }
}

bool LocalSocketLink::flush()
{
    while (!unsent_.empty()) {
        const ssize_t put =
            ::send(socket_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put >= 0) {
            unsent_.erase(0, static_cast<std::size_t>(put));
            continue;
        }
        if (errno == EINTR) continue;
        // A full send buffer also counts as true, so callers look at unsent_ to learn whether the
        // command is out.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

// A conversation out of step (something of the answer is left unread) is
// ended.
DdeResult LocalSocketLink::finish(DdeResult result, bool in_step)
{
    awaiting_ = false;
    if (!in_step) terminate();
    return result;
}

}  // namespace kurvo
