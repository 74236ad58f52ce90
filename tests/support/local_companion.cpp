/*
 * Plays the companion program on a Unix stream socket, on a thread the constructor starts and the
 * destructor joins. The thread polls the listener and its peers, splits what arrives into lines
 * and picks a scripted reply for each. The script, the received lines and the connection count are
 * shared with the test under mutex_, while the peers belong to the thread alone. ScopedEnvironment
 * stands apart: it changes an environment variable and puts the old state back.
 */
#include "tests/support/local_companion.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/local_socket_link.h"

namespace kurvo::testing {

LocalCompanion::LocalCompanion(std::filesystem::path socket_path) : path_(std::move(socket_path))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path_.string();
    // sun_path must also hold the closing NUL, so a name as long as the array is refused.
    if (name.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::pipe(wake_) != 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error(std::string("companion cannot listen: ") + std::strerror(errno));
    thread_ = std::thread([this] { run(); });
}

LocalCompanion::~LocalCompanion()
{
    // The byte is never read back, so the pipe stays readable and wakes whichever poll the thread
    // reaches next. The descriptors are closed after join(), as the thread uses them until then.
    const char stop = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    std::filesystem::remove(path_);
}

void LocalCompanion::script(std::deque<Reply> replies)
{
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
}

std::vector<std::string> LocalCompanion::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

int LocalCompanion::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void LocalCompanion::run()
{
    std::vector<Peer> peers;
    for (;;) {
        // Slot 0 is the wake pipe, slot 1 the listener, and peer i sits in slot i + 2. A peer
        // accepted below has no slot until the next round, so the loop over peers is bounded by
        // watched.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Peer& p : peers) watched.push_back({p.socket, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) break;
        if (watched[1].revents != 0) {
            const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket >= 0) {
                peers.push_back({socket, {}});
                std::lock_guard lock(mutex_);
                ++connections_;
            }
        }
        for (std::size_t i = 0; i + 2 < watched.size(); ++i) {
            if (watched[i + 2].revents == 0) continue;
            Peer& peer = peers[i];
            char buffer[4096];
            const ssize_t got = ::recv(peer.socket, buffer, sizeof buffer, 0);
            bool open = got > 0;
            if (open) peer.pending.append(buffer, static_cast<std::size_t>(got));
            // A read can hold several lines or part of one: with two line feeds and a tail, two
            // commands are handled and the tail waits in pending.
            for (std::size_t end; open && (end = peer.pending.find('\n')) != std::string::npos;) {
                const std::string line = peer.pending.substr(0, end);
                peer.pending.erase(0, end + 1);
                Reply reply = Reply::Ok;
                {
                    // Released before answer(), which may block for kLateAnswer while the test
                    // calls received().
                    std::lock_guard lock(mutex_);
                    received_.push_back(line);
                    if (!replies_.empty()) {
                        reply = replies_.front();
                        replies_.pop_front();
                    }
                }
                open = answer(peer, reply);
            }
            if (!open) {
                ::close(peer.socket);
                // Only marked here; erasing inside the loop would shift later peers off their
                // slots.
                peer.socket = -1;
            }
        }
        std::erase_if(peers, [](const Peer& p) { return p.socket < 0; });
    }
    for (const Peer& p : peers) ::close(p.socket);
}

bool LocalCompanion::answer(Peer& peer, Reply reply)
{
    switch (reply) {
    case Reply::Ok: send_all(peer.socket, "OK\n"); break;
    case Reply::OkCrLf: send_all(peer.socket, "OK\r\n"); break;
    case Reply::OkTwice:
        // The first OK and the spaces fill exactly kMaxAnswerBytes (3 + kMaxAnswerBytes - 3), so
        // the second OK starts just beyond them.
        send_all(peer.socket, "OK\n" + std::string(kMaxAnswerBytes - 3, ' ') + "OK\n");
        break;
    case Reply::Reject: send_all(peer.socket, "ERROR unknown command\n"); break;
    case Reply::Garbage: send_all(peer.socket, std::string("\x01\xff\xfeOK\x00?", 7) + "\n"); break;
    case Reply::Megabytes: send_megabytes(peer.socket); return false;
    case Reply::Silent: break;
    case Reply::Late: {
        // Waits without holding up the end of the test.
        pollfd watched{wake_[0], POLLIN, 0};
        // 0 means the time ran out with no stop byte; anything else gives up the answer.
        if (::poll(&watched, 1, static_cast<int>(kLateAnswer.count())) != 0) return false;
        send_all(peer.socket, "OK\n");
        break;
    }
    case Reply::Drop: return false;
    case Reply::HalfAndDrop: send_all(peer.socket, "O"); return false;
    }
    return true;
}

void LocalCompanion::send_all(int socket, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a hung-up link into an error return; without it SIGPIPE would by
        // default end the test process.
        const ssize_t put = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) return;
        sent += static_cast<std::size_t>(put);
    }
}

// Sends 64 MiB without a line feed, until the link hangs up or the test ends.
void LocalCompanion::send_megabytes(int socket)
{
    const std::string block(64 * 1024, 'x');
    for (int i = 0; i < 1024; ++i) {
        // Waits for room or for the stop byte; with MSG_DONTWAIT a link that stops reading cannot
        // hold up the join.
        pollfd watched[2] = {{wake_[0], POLLIN, 0}, {socket, POLLOUT, 0}};
        if (::poll(watched, 2, -1) < 0 || watched[0].revents != 0) return;
        if (::send(socket, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN && errno != EWOULDBLOCK)
            return;
    }
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name))
{
    // Copied now, since setenv may invalidate the pointer; had_value_ tells an unset variable from
    // an empty one.
    if (const char* old = std::getenv(name_.c_str())) {
        had_value_ = true;
        old_value_ = old;
    }
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (had_value_)
        ::setenv(name_.c_str(), old_value_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace kurvo::testing
