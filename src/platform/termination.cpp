/*
 * Carries SIGTERM and SIGINT from the handler to the event loop through a non-blocking pipe.
 * OnSignal writes the signal's number as one byte, the notifier sees the pipe become readable, and
 * Read turns the bytes back into arrived signals. The pipe and the former signal actions are
 * shared file-wide, so Install refuses while a pipe is open.
 */
#include "platform/termination.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's ends; -1 while no watcher is installed. Only the handler and Install touch them.
int pipeEnds[2] = {-1, -1};
struct sigaction previous[2];
constexpr int Caught[2] = {SIGTERM, SIGINT};

void OnSignal(int signal) {
    // write() is safe in a handler; errno is the interrupted code's and must survive.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    // The former actions return before the pipe closes; otherwise a signal in between would make
    // OnSignal write to a closed descriptor.
    for (int i = 0; i < 2; ++i)
        ::sigaction(Caught[i], &previous[i], nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

bool TerminationSignals::Install() {
    if (installed_ || pipeEnds[0] >= 0) return false;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    installed_ = true;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Read);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(Caught[i], &action, &previous[i]);
    return true;
}

void TerminationSignals::Read() {
    unsigned char bytes[16];
    ssize_t n;
    // The read end does not block, so an empty pipe ends the loop with -1 rather than hanging the
    // thread.
    while ((n = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            emit arrived(bytes[i]);
}

} // namespace platform
