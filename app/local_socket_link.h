#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "state/window_ports.h"

namespace kurvo {

// Where a companion program listens for a service and topic: the per-user
// runtime folder ($XDG_RUNTIME_DIR; without it the temporary folder), "/",
// service, ".", topic.
std::string local_socket_path(const std::string& service, const std::string& topic);

// The longest answer line a companion may send, line feed included.
constexpr std::size_t kMaxAnswerBytes = 256;

// The conversation with a companion program over a local stream socket.
// Each command goes out as one line of UTF-8 text ending in a line feed; the
// companion answers one line, "OK" for success and anything else for a
// rejection. The socket never blocks: what cannot be sent or read at once
// is taken up again by the next answer(). After a dropped connection or an
// answer too long to be one the conversation is ended, and the caller ends
// it after a time-out: a late answer must not be taken for the answer to
// the next command.
class LocalSocketLink final : public DdeLink {
public:
    LocalSocketLink() = default;
    ~LocalSocketLink() override;
    LocalSocketLink(const LocalSocketLink&) = delete;
    LocalSocketLink& operator=(const LocalSocketLink&) = delete;

    void terminate() override;
    // Refuses a listener that runs as another user: without a runtime
    // folder the socket lies in a shared folder, where anyone could listen.
    DdeOpen initiate(const std::string& service, const std::string& topic) override;
    // A command holding a line break is not sent (it would be two commands).
    void send(const std::string& command) override;
    std::optional<DdeResult> answer() override;

private:
    // Sends what is left of the command; false when the connection failed.
    bool flush();
    DdeResult finish(DdeResult result, bool in_step);

    int socket_ = -1;
    bool awaiting_ = false;          // a command was sent and not yet answered
    std::optional<DdeResult> done_;  // the answer to the command sent last
    std::string unsent_;
    std::string answer_;
};

}  // namespace kurvo
