#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <optional>

// The base of every web page the program shows or runs: console output goes
// to the log, certificate errors fail the load (but for a certificate the
// program's network layer was told to trust), clicked links are reported
// instead of followed, and the last load error is kept for readers.
class WebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    struct LoadError
    {
        QString text;
        QUrl url;
        std::optional<int> code;
    };

    explicit WebEnginePage(QObject *parent = nullptr);

    LoadError lastError() const { return m_lastError; }
    void clearLastError();
    // "(name:line)" with the last part of the source id.
    static QString sourceString(const QString &sourceID, int lineNumber);

signals:
    void linkClicked(QUrl url);
    // Any other navigation of the main frame (typed, redirect, reload, …),
    // before it is made; a receiver connected directly may refuse it by
    // setting *accept to false.
    void mainFrameNavigationRequested(QUrl url, int type, bool *accept);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
    bool certificateError(const QWebEngineCertificateError &error) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    LoadError m_lastError;
};
