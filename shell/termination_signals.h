#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace kurvo::shell {

// SIGTERM, SIGHUP and SIGINT (the session ending, the program told to stop,
// Ctrl+C in its terminal) reach the event loop as a call of on_signal with
// the signal's number: the handler only writes the number to a socket pair,
// whose other end a notifier reads. One at a time; the handlers that were
// there before come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signal_number)> on_signal,
                                QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void arrived();

    std::function<void(int)> on_signal_;
    QSocketNotifier* notifier_ = nullptr;
    int read_end_ = -1;
};

// Ends the process as the signal would have ended it without a handler.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace kurvo::shell
