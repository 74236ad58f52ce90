/*
 * Brings termination signals out of the handler and into the Qt event loop. The constructor opens
 * the socket pair and the notifier before it installs the handler, which reaches the pair through
 * a file-level variable because a handler has no object. The destructor undoes this in reverse.
 */
#include "shell/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QSocketNotifier>

namespace kurvo::shell {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int write_end = -1;
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

// Only what a signal handler may do: one write, errno kept.
void on_termination(int signal_number)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    if (write_end >= 0) (void)::write(write_end, &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal))
{
    int ends[2];
    // On failure read_end_ stays -1 and no handler is installed, so the destructor has nothing to
    // undo.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    // A burst of signals must never block the handler.
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    read_end_ = ends[0];
    write_end = ends[1];
    notifier_ = new QSocketNotifier(read_end_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { arrived(); });

    struct sigaction action {};
    action.sa_handler = on_termination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (read_end_ < 0) return;
    // The former handlers return before the sockets close; otherwise a late signal could write to
    // a closed or reused descriptor.
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    ::close(write_end);
    write_end = -1;
    ::close(read_end_);
}

void TerminationSignals::arrived()
{
    unsigned char number = 0;
    // One byte a call: the notifier fires again while more are waiting.
    if (::read(read_end_, &number, 1) != 1) return;
    if (on_signal_) on_signal_(number);
}

void end_by_signal(int signal_number)
{
    ::signal(signal_number, SIG_DFL);
    // raise() would leave a blocked signal pending and return. The exit below is reached only if
    // the signal did not end the process; for SIGTERM, 15, it gives 143.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);
}

}  // namespace kurvo::shell
