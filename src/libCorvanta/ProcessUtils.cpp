#include "ProcessUtils.h"

#include <QProcess>

QString CommandOutput::errorString() const
{
    if (!started)
        return startError.isEmpty() ? QStringLiteral("The program could not be started") : startError;
    if (timedOut)
        return QStringLiteral("The program did not finish in time");
    if (crashed)
        return QStringLiteral("The program crashed");
    if (exitCode != 0)
        return QStringLiteral("The program exited with code %1: %2")
            .arg(exitCode)
            .arg(QString::fromLocal8Bit(standardError).trimmed());
    return QString();
}

CommandOutput ProcessUtils::execute(const QString &program, const QStringList &arguments,
                                    int timeoutMs, const QByteArray &input)
{
    CommandOutput output;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        output.startError = process.errorString();
        // A program still starting when the time is up, as on a busy
        // machine, has run out of time like one that has not finished.
        if (process.error() == QProcess::Timedout) {
            output.timedOut = true;
            process.kill();
            process.waitForFinished();
        }
        return output;
    }
    output.started = true;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        output.timedOut = true;
        process.kill();
        process.waitForFinished();
    }
    output.crashed = !output.timedOut && process.exitStatus() == QProcess::CrashExit;
    output.exitCode = process.exitCode();
    output.standardOutput = process.readAllStandardOutput();
    output.standardError = process.readAllStandardError();
    return output;
}
