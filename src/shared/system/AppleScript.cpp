/*
 * Gives every script the same outcome, a NotSupported error with an invalid result, while keeping
 * the sequence of a real run: run() stores the outcome, finished() follows later, and execute()
 * copies the outcome to the caller.
 */
#include "shared/system/AppleScript.h"

#include <QTimer>

#include "shared/log/ApplicationLog.h"

AppleScript::AppleScript(QObject *parent)
    : QObject(parent)
{ }

void AppleScript::run(const QString &script)
{
    Q_UNUSED(script)
    m_result = QVariant();
    m_error = notSupportedError();
    logError(m_error);
    // The zero timer delays the signal until the event loop runs, so a caller may still connect
    // after run(). Destroying the object first, as execute() does, cancels it.
    QTimer::singleShot(0, this, &AppleScript::finished);
}

bool AppleScript::waitForFinished(int msecs)
{
    Q_UNUSED(msecs)
    return true;
}

void AppleScript::triggerTimeout() { }

QVariant AppleScript::execute(const QString &script, ApiError *error, int msecs)
{
    AppleScript runner;
    runner.run(script);
    if (!runner.waitForFinished(msecs))
        runner.triggerTimeout();
    if (error)
        *error = runner.errorInfo();
    return runner.result();
}

bool AppleScript::executeDetached(const QString &script)
{
    Q_UNUSED(script)
    logError(notSupportedError());
    return false;
}

void AppleScript::logError(const ApiError &error)
{
    LOG << "AppleScript error:" << error.message;
}

AppleScript::ApiError AppleScript::notSupportedError()
{
    ApiError error;
    error.code = ApiError::NotSupported;
    error.message = QStringLiteral("AppleScript is not supported on this platform.");
    return error;
}

#include "moc_AppleScript.cpp"
