#pragma once

#include <QByteArray>

// The crash-time dump writer: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT
// it writes "<directory>/<id>.dmp" (the "MDMP" signature, the signal, the
// faulting address and the raw return addresses of the stack) with plain
// system calls from an alternate stack, calls the callback, and lets the
// signal's default action end the process. One instance at a time.
class MinidumpSignalHandler
{
public:
    // Called with the directory, the dump id, the context and whether the
    // file was written; its result is ignored at crash time.
    using Callback = bool (*)(const char *directory, const char *id, void *context, bool succeeded);

    MinidumpSignalHandler(const QByteArray &directory, Callback callback, void *context);
    ~MinidumpSignalHandler();

    MinidumpSignalHandler(const MinidumpSignalHandler &) = delete;
    MinidumpSignalHandler &operator=(const MinidumpSignalHandler &) = delete;

    // Writes a dump of the running process now, without a signal; true when
    // the file was written.
    bool writeMinidump();

    static bool isInstalled();

private:
    // False when another instance was installed first.
    bool m_owner = false;
};
