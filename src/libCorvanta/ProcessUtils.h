#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a finished (or failed) program run left behind.
class CommandOutput
{
public:
    bool started = false;
    bool timedOut = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QString startError;

    // Ran to its end and exited with 0.
    bool ok() const { return started && !timedOut && !crashed && exitCode == 0; }
    QString errorString() const;
};

namespace ProcessUtils {

// Runs a program directly (no shell), feeds it the input, and waits at most
// timeoutMs milliseconds; a program that overruns is killed.
CommandOutput execute(const QString &program, const QStringList &arguments, int timeoutMs,
                      const QByteArray &input = QByteArray());

} // namespace ProcessUtils
