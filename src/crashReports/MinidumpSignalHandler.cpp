/*
 * Installs handlers for a fixed set of fatal signals and writes a small binary dump when one
 * arrives. A signal handler receives no object, so everything it needs lies in one file-wide state
 * that the constructor fills before installing the handlers. The crash path and writeMinidump()
 * share minidumpWrite() and report through the same callback. The destructor puts the earlier
 * handlers and signal stack back.
 */
#include "MinidumpSignalHandler.h"

#include "libCorvanta/Uuid.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

namespace {

const int minidumpSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
const int minidumpSignalCount = int(sizeof(minidumpSignals) / sizeof(minidumpSignals[0]));
const int minidumpMaxFrames = 128;

// Everything the signal handler touches is prepared beforehand, in fixed
// storage, since the heap may be what broke.
struct MinidumpSignalState
{
    bool installed = false;
    char directory[4096] = {};
    char id[40] = {};
    MinidumpSignalHandler::Callback callback = nullptr;
    void *context = nullptr;
    struct sigaction previous[minidumpSignalCount];
    stack_t previousStack;
    char *alternateStack = nullptr;
};

MinidumpSignalState minidumpSignalState;

void minidumpNewId()
{
    const QByteArray id = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets).toLatin1();
    // Copies at most 39 bytes, so the last byte stays the zero it was initialized with. strncpy()
    // also pads with zeros, which clears the previous id.
    strncpy(minidumpSignalState.id, id.constData(), sizeof(minidumpSignalState.id) - 1);
}

// write() may take fewer bytes than it was offered, so the loop goes on from where the last call
// stopped.
void minidumpWriteAll(int fd, const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= size_t(written);
    }
}

// Async-signal-safe apart from backtrace(), whose one-time set-up is done at
// installation.
bool minidumpWrite(int signalNumber, const void *address)
{
    // The longest path fits: 4095 bytes of directory, a slash, 39 of id and 5 for ".dmp" with its
    // zero make 4140 of 4144 bytes.
    char path[sizeof(minidumpSignalState.directory) + sizeof(minidumpSignalState.id) + 8];
    size_t length = strlen(minidumpSignalState.directory);
    memcpy(path, minidumpSignalState.directory, length);
    path[length++] = '/';
    const size_t idLength = strlen(minidumpSignalState.id);
    memcpy(path + length, minidumpSignalState.id, idLength);
    length += idLength;
    memcpy(path + length, ".dmp", 5);

    // O_EXCL makes the call fail rather than overwrite an existing dump; 0600 limits the file to
    // its owner.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    void *frames[minidumpMaxFrames];
    const int32_t frameCount = backtrace(frames, minidumpMaxFrames);
    const int32_t signal32 = signalNumber;
    const uint64_t address64 = uint64_t(uintptr_t(address));
    // Fields follow each other without padding, in the machine's byte order: signature at 0,
    // signal at 4, address at 8, frame count at 16, frames from 20. Two frames give 20 + 2 * 8 =
    // 36 bytes; the limit of 128 gives 1044.
    minidumpWriteAll(fd, "MDMP", 4);
    minidumpWriteAll(fd, &signal32, sizeof(signal32));
    minidumpWriteAll(fd, &address64, sizeof(address64));
    minidumpWriteAll(fd, &frameCount, sizeof(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        const uint64_t frame = uint64_t(uintptr_t(frames[i]));
        minidumpWriteAll(fd, &frame, sizeof(frame));
    }
    return ::close(fd) == 0;
}

void minidumpOnSignal(int signalNumber, siginfo_t *info, void *)
{
    const bool written = minidumpWrite(signalNumber, info ? info->si_addr : nullptr);
    if (minidumpSignalState.callback)
        minidumpSignalState.callback(minidumpSignalState.directory, minidumpSignalState.id,
                                     minidumpSignalState.context, written);
    // Let the default action end the process: raised again at once for abort
    // and the like, and by the faulting instruction itself on return.
    struct sigaction defaultAction;
    memset(&defaultAction, 0, sizeof(defaultAction));
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int i = 0; i < minidumpSignalCount; ++i)
        sigaction(minidumpSignals[i], &defaultAction, nullptr);
    // The signal is blocked while its handler runs, so this one stays pending and takes the
    // default action when the handler returns.
    raise(signalNumber);
}

} // namespace

MinidumpSignalHandler::MinidumpSignalHandler(const QByteArray &directory, Callback callback, void *context)
{
    // A second instance leaves the shared state alone and keeps m_owner false, which turns its
    // destructor and writeMinidump() into no-ops.
    if (minidumpSignalState.installed)
        return;
    MinidumpSignalState &state = minidumpSignalState;
    strncpy(state.directory, directory.constData(), sizeof(state.directory) - 1);
    state.directory[sizeof(state.directory) - 1] = '\0';
    state.callback = callback;
    state.context = context;
    minidumpNewId();

    // backtrace() loads its unwinder on first use, which must not happen
    // inside the handler.
    void *warmUp[1];
    backtrace(warmUp, 1);

    // A stack overflow leaves no room on the faulting stack for the handler.
    const size_t stackSize = size_t(SIGSTKSZ) < 65536 ? 65536 : size_t(SIGSTKSZ);
    state.alternateStack = new char[stackSize];
    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = state.alternateStack;
    stack.ss_size = stackSize;
    // An alternate stack belongs to the calling thread, so the destructor has to run on the thread
    // that ran this constructor.
    sigaltstack(&stack, &state.previousStack);

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = minidumpOnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Installed last, since a signal may arrive right after this and find the state in use.
    for (int i = 0; i < minidumpSignalCount; ++i)
        sigaction(minidumpSignals[i], &action, &state.previous[i]);
    state.installed = true;
    m_owner = true;
}

MinidumpSignalHandler::~MinidumpSignalHandler()
{
    MinidumpSignalState &state = minidumpSignalState;
    if (!m_owner)
        return;
    // The handlers go before the stack is freed; otherwise a signal could still run on released
    // memory.
    for (int i = 0; i < minidumpSignalCount; ++i)
        sigaction(minidumpSignals[i], &state.previous[i], nullptr);
    sigaltstack(&state.previousStack, nullptr);
    delete[] state.alternateStack;
    state.alternateStack = nullptr;
    state.installed = false;
}

bool MinidumpSignalHandler::writeMinidump()
{
    if (!m_owner)
        return false;
    // Signal 0 with a null address marks a dump made on demand.
    const bool written = minidumpWrite(0, nullptr);
    if (minidumpSignalState.callback)
        minidumpSignalState.callback(minidumpSignalState.directory, minidumpSignalState.id,
                                     minidumpSignalState.context, written);
    // The next dump, on demand or at a crash, gets a name of its own.
    minidumpNewId();
    return written;
}

bool MinidumpSignalHandler::isInstalled()
{
    return minidumpSignalState.installed;
}
