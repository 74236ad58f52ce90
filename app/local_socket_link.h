#pragma once

#include <cstddef>
#include <string>

#include "state/window_ports.h"

namespace kurvo {

class Clock;

// Where a companion program listens for a service and topic: the temporary
// folder ($TMPDIR, else /tmp), "/", service, ".", topic. Qt's local servers
// of that name live there too.
std::string local_socket_path(const std::string& service, const std::string& topic);

// The longest answer line a companion may send, line feed included.
constexpr std::size_t kMaxAnswerBytes = 256;

// The conversation with a companion program over a local stream socket.
// Each command goes out as one line of UTF-8 text ending in a line feed; the
// companion answers one line, "OK" for success and anything else for a
// rejection. After a time-out, a dropped connection or an answer too long to
// be one, the conversation is ended: a late answer must not be taken for the
// answer to the next command.
class LocalSocketLink final : public DdeLink {
public:
    explicit LocalSocketLink(const Clock& clock) : clock_(clock) {}
    ~LocalSocketLink() override;
    LocalSocketLink(const LocalSocketLink&) = delete;
    LocalSocketLink& operator=(const LocalSocketLink&) = delete;

    void terminate() override;
    // Refuses a listener that runs as another user: the temporary folder is
    // shared, so anyone could listen at that name.
    bool initiate(const std::string& service, const std::string& topic) override;
    // A command holding a line break is not sent (it would be two commands).
    DdeResult execute(const std::string& command, int timeout_ms) override;

private:
    const Clock& clock_;
    int socket_ = -1;
};

}  // namespace kurvo
