#include "app/local_socket_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/clock.h"

namespace kurvo {

namespace {

using std::chrono::microseconds;

enum class Wait { Ready, TimedOut, Error };

// Waits until the socket is ready for `events` or the deadline has passed.
Wait wait_for(int socket, short events, microseconds deadline, const Clock& clock)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(deadline - clock.steady_now(), microseconds{0}));
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) return Wait::Ready;
        if (ready == 0) return Wait::TimedOut;
        if (errno != EINTR) return Wait::Error;
    }
}

// Answers the companion sent after the last command was answered are stale;
// they would otherwise be read as the answer to the next command.
bool discard_stale_input(int socket)
{
    char buffer[kMaxAnswerBytes];
    for (std::size_t discarded = 0; discarded < 16 * kMaxAnswerBytes;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            discarded += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0) return false;  // the companion has gone
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return false;  // a companion that keeps talking is out of step
}

DdeResult send_line(int socket, const std::string& line, microseconds deadline,
                    const Clock& clock)
{
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t put = ::send(socket, line.data() + sent, line.size() - sent,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put >= 0) {
            sent += static_cast<std::size_t>(put);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return DdeResult::Failed;
        const Wait wait = wait_for(socket, POLLOUT, deadline, clock);
        if (wait == Wait::TimedOut) return DdeResult::TimedOut;
        if (wait == Wait::Error) return DdeResult::Failed;
    }
    return DdeResult::Ok;
}

struct Outcome {
    DdeResult result;
    bool in_step;  // nothing of this answer is left unread
};

Outcome receive_answer(int socket, microseconds deadline, const Clock& clock)
{
    std::string answer;
    char buffer[kMaxAnswerBytes];
    for (;;) {
        const Wait wait = wait_for(socket, POLLIN, deadline, clock);
        if (wait == Wait::TimedOut) return {DdeResult::TimedOut, false};
        if (wait == Wait::Error) return {DdeResult::Failed, false};
        const ssize_t got =
            ::recv(socket, buffer, kMaxAnswerBytes - answer.size(), MSG_DONTWAIT);
        if (got == 0) return {DdeResult::Failed, false};
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return {DdeResult::Failed, false};
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = answer.find('\n');
        if (end != std::string::npos) {
            answer.resize(end);
            if (!answer.empty() && answer.back() == '\r') answer.pop_back();
            return {answer == "OK" ? DdeResult::Ok : DdeResult::Rejected, true};
        }
        if (answer.size() >= kMaxAnswerBytes) return {DdeResult::Rejected, false};
    }
}

}  // namespace

std::string local_socket_path(const std::string& service, const std::string& topic)
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir != nullptr && *tmpdir != '\0'
                             ? std::filesystem::path(tmpdir).lexically_normal().string()
                             : std::string("/tmp");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/" + service + "." + topic;
}

LocalSocketLink::~LocalSocketLink() { terminate(); }

void LocalSocketLink::terminate()
{
    if (socket_ < 0) return;
    ::close(socket_);
    socket_ = -1;
}

bool LocalSocketLink::initiate(const std::string& service, const std::string& topic)
{
    terminate();
    const std::string path = local_socket_path(service, topic);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return false;
    // Non-blocking, a full backlog fails at once instead of holding the window.
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ucred peer{};
    socklen_t peer_size = sizeof peer;
    if (!connected || ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0 ||
        peer.uid != ::geteuid()) {
        ::close(socket);
        return false;
    }
    socket_ = socket;
    return true;
}

DdeResult LocalSocketLink::execute(const std::string& command, int timeout_ms)
{
    if (socket_ < 0) return DdeResult::Failed;
    if (command.find_first_of("\r\n") != std::string::npos) return DdeResult::Failed;

    const microseconds deadline =
        clock_.steady_now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    Outcome outcome{DdeResult::Failed, false};
    if (discard_stale_input(socket_)) {
        outcome.result = send_line(socket_, command + "\n", deadline, clock_);
        if (outcome.result == DdeResult::Ok) outcome = receive_answer(socket_, deadline, clock_);
    }
    if (!outcome.in_step) terminate();
    return outcome.result;
}

}  // namespace kurvo
