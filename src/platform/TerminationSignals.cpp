/*
 * Carries termination signals out of the signal handler into the event loop through a non-blocking
 * socket pair. The handler writes the signal number as one byte, the notifier wakes on the other
 * end, and Drain emits received once per byte. The pair is global and stays open, so a later
 * object reuses it.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] read by the main thread, [1] written by the handler.
int gPipe[2] = {-1, -1};
std::atomic<bool> gEndRequested{false};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void Handler(int signalNumber)
{
    // The interrupted code may be about to test errno, which write can overwrite.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    // A second signal of this kind takes the default action: the process ends.
    ::signal(signalNumber, SIG_DFL);
    errno = saved;
}

QString NameOf(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    // On failure FNotifier stays null, so Installed reports false and the signals keep the
    // handling they had.
    if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        return;
    for (const int sig : kSignals) {
        struct sigaction action = {};
        action.sa_handler = &Handler;
        sigemptyset(&action.sa_mask);
        // Restartable system calls interrupted by the handler resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

TTerminationSignals::~TTerminationSignals()
{
    if (!FNotifier)
        return;
    for (const int sig : kSignals)
        ::signal(sig, SIG_DFL);
}

void TTerminationSignals::Drain()
{
    unsigned char byte = 0;
    // Reading an empty non-blocking socket returns -1, which ends the loop; on a blocking one the
    // main thread would hang here.
    while (::read(gPipe[0], &byte, 1) == 1)
        emit received(byte, NameOf(byte));
}

void TTerminationSignals::SetEndRequested(bool value) { gEndRequested.store(value); }

bool TTerminationSignals::EndRequested() { return gEndRequested.load(); }
