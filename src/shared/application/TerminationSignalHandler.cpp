#include "TerminationSignalHandler.h"

#include <QSocketNotifier>

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int terminationSignals[] = {SIGTERM, SIGINT};
const int terminationSignalCount = int(sizeof(terminationSignals) / sizeof(terminationSignals[0]));

// The handler may only make async-signal-safe calls: it writes the signal's
// number into a socket that the event loop watches, and nothing else.
struct TerminationSignalState
{
    bool installed = false;
    int sockets[2] = {-1, -1};
    volatile sig_atomic_t received = 0;
    struct sigaction previous[terminationSignalCount];
};

TerminationSignalState terminationSignalState;

void terminationOnSignal(int signalNumber)
{
    if (terminationSignalState.received) {
        // Asked again while the orderly quit runs: end now. The signal is
        // blocked while its handler runs, so it takes effect on return.
        struct sigaction defaultAction;
        memset(&defaultAction, 0, sizeof(defaultAction));
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        sigaction(signalNumber, &defaultAction, nullptr);
        raise(signalNumber);
        return;
    }
    terminationSignalState.received = 1;
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    const ssize_t written = ::write(terminationSignalState.sockets[0], &byte, 1);
    (void)written;
    errno = savedErrno;
}

} // namespace

TerminationSignalHandler::TerminationSignalHandler(QObject *parent)
    : QObject(parent)
{
    TerminationSignalState &state = terminationSignalState;
    if (state.installed)
        return;
    // Non-blocking, so a handler never waits on a full socket; close-on-exec,
    // so helper programs do not inherit it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, state.sockets) != 0) {
        qWarning("Cannot watch for termination signals: %s", strerror(errno));
        return;
    }
    state.received = 0;
    m_notifier = new QSocketNotifier(state.sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalHandler::readSignal);

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = terminationOnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Either signal blocks the other while the handler runs.
    for (int i = 0; i < terminationSignalCount; ++i)
        sigaddset(&action.sa_mask, terminationSignals[i]);
    for (int i = 0; i < terminationSignalCount; ++i)
        sigaction(terminationSignals[i], &action, &state.previous[i]);
    state.installed = true;
}

TerminationSignalHandler::~TerminationSignalHandler()
{
    if (!m_notifier)
        return;
    TerminationSignalState &state = terminationSignalState;
    for (int i = 0; i < terminationSignalCount; ++i)
        sigaction(terminationSignals[i], &state.previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &socket : state.sockets) {
        ::close(socket);
        socket = -1;
    }
    state.installed = false;
}

void TerminationSignalHandler::readSignal()
{
    char byte = 0;
    while (::read(terminationSignalState.sockets[1], &byte, 1) == 1)
        emit terminationRequested(int(byte));
}

#include "moc_TerminationSignalHandler.cpp"
