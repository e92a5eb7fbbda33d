/*
 * Carries SIGTERM and SIGINT from signal context into the Qt event loop through a non-blocking
 * socket pair. The handler writes one byte to one end; a notifier on the other end empties it and
 * runs the callback. The pair and the previous handlers are file-level state, so the constructor
 * opens the pair before it installs the handlers, and the destructor restores the handlers before
 * it closes the pair.
 */
#include "Platform/TerminationSignal.h"

#include "Platform/Log.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

// The write end is used from the signal handler, which may only call async-signal-safe functions.
int signalPipe[2] = {-1, -1};
struct sigaction previousTerm {};
struct sigaction previousInt {};

extern "C" void writeSignalByte(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        Log::line(QStringLiteral("##### no pipe for termination signals"));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Reading on until the socket is empty keeps the notifier from firing again for the same
        // signals; several pending bytes give one callback.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
}

TerminationSignal::~TerminationSignal()
{
    // No notifier means the constructor returned before it installed handlers, so there are none
    // to restore.
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    m_notifier.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

} // namespace Platform
