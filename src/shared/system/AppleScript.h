#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Runs AppleScript text. This platform has no script runner: every script
// ends at once with the error NotSupported and an invalid result, which
// callers treat as failure, as they treat every non-zero code.
class AppleScript : public QObject
{
    Q_OBJECT

public:
    struct ApiError
    {
        enum Code { NoError = 0, Timeout = 1, ScriptFailed = 2, NotSupported = 3 };
        int code = NoError;
        QString message;
    };

    explicit AppleScript(QObject *parent = nullptr);

    // Starts the script; finished follows on the event loop.
    void run(const QString &script);
    // True when nothing is left running; a negative time waits 3000 ms.
    bool waitForFinished(int msecs = -1);

    QVariant result() const { return m_result; }
    ApiError errorInfo() const { return m_error; }

    // Runs the script and waits for it (3000 ms for a negative time).
    static QVariant execute(const QString &script, ApiError *error = nullptr, int msecs = -1);
    // Starts the script without reading its output; whether it started.
    static bool executeDetached(const QString &script);
    static void logError(const ApiError &error);

public slots:
    // Ends a script that overran its time; nothing runs here.
    void triggerTimeout();

signals:
    void finished();

private:
    static ApiError notSupportedError();

    QVariant m_result;
    ApiError m_error;
};
