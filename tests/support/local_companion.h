#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kurvo::testing {

// A companion program on a thread of the test: it listens on a local stream
// socket, takes one line per command and answers each as scripted.
class LocalCompanion {
public:
    enum class Reply {
        Ok,         // "OK"
        OkCrLf,     // "OK" ending in CR LF
        OkTwice,    // two answers to one command, the second beyond the first read
        Reject,     // a line other than "OK"
        Garbage,    // bytes that are no text at all
        Megabytes,  // an endless answer without a line feed
        Silent,     // never answers
        Late,       // "OK" after kLateAnswer
        Drop,       // closes the connection without an answer
        HalfAndDrop,  // closes the connection in the middle of its answer
    };

    // How long a Late answer keeps KURVO waiting.
    static constexpr std::chrono::milliseconds kLateAnswer{1500};

    explicit LocalCompanion(std::filesystem::path socket_path);
    ~LocalCompanion();
    LocalCompanion(const LocalCompanion&) = delete;
    LocalCompanion& operator=(const LocalCompanion&) = delete;

    // Answers for the next commands, in order; "OK" once they are used up.
    void script(std::deque<Reply> replies);
    // Every line received so far, line feeds removed.
    std::vector<std::string> received() const;
    int connections() const;

private:
    struct Peer {
        int socket;
        std::string pending;
    };
    void run();
    // false when the peer's connection is to be closed.
    bool answer(Peer& peer, Reply reply);
    void send_all(int socket, const std::string& bytes);
    void send_megabytes(int socket);

    std::filesystem::path path_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    std::vector<std::string> received_;
    int connections_ = 0;
    std::thread thread_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    bool had_value_ = false;
    std::string old_value_;
};

}  // namespace kurvo::testing
