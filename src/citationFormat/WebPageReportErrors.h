#pragma once

#include <QList>
#include <QString>

#include "citationFormat/WebEnginePage.h"

// The off-screen page that runs the CSL processor: every console message is
// shortened, logged with a description of the running request and recorded,
// so the engine can tell a failed request from a good one.
class WebPageReportErrors : public WebEnginePage
{
    Q_OBJECT

public:
    struct JavaScriptError
    {
        QString message;
        int lineNumber = 0;
        QString sourceId;
    };

    WebPageReportErrors(QObject *parent, bool embedded);

    void emitErrorMessage(const QString &message, int lineNumber, const QString &sourceId);
    // False for the processor's note on its sort method, which is no error.
    static bool logMessage(const QString &message);
    QList<JavaScriptError> javaScriptErrors() const { return m_javaScriptErrors; }
    void clearJavaScriptErrors() { m_javaScriptErrors.clear(); }
    void setDebugInformation(const QString &information) { m_debugInformation = information; }

signals:
    void errorMessageSignal(QString message, int lineNumber, QString sourceId);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;

private slots:
    void handleErrorMessage(const QString &message, int lineNumber, const QString &sourceId);

private:
    QString m_debugInformation;
    QList<JavaScriptError> m_javaScriptErrors;
    bool m_embedded = false;
};
