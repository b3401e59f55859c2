#pragma once

#include "network/NetworkAccess.h"
#include "network/NetworkReply.h"
#include "shared/utils/Option.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QAbstractSocket;
class QSslSocket;

// Finds out whether the web service and the file storage can be reached
// from this machine, with the stored proxy settings or with settings still
// being edited: plain GETs on a pool thread under one time-out, and a
// report of text lines that can be opened as a file.
class ConnectionTester : public QObject
{
    Q_OBJECT

public:
    struct ProxySettings
    {
        QString host;
        int port = 0;
        NetworkAccess::ProxyType type = NetworkAccess::NoProxy;
        QString user;
        QString password;
    };

    struct TestCase
    {
        QString host;
        bool secure = false;
        NetworkAccess::BackendType backend = NetworkAccess::QtBackend;
        int port = -1; // the scheme's default when -1
    };

    struct TestCaseResult
    {
        QString host;
        bool secure = false;
        NetworkAccess::BackendType backend = NetworkAccess::QtBackend;
        QString error; // empty: answered; "timeout"; else "text,status"
    };

    struct TestResult
    {
        QVector<TestCaseResult> results;
        QStringList log;

        bool isBackendOk(NetworkAccess::BackendType backend) const;
    };

    explicit ConnectionTester(QObject *parent = nullptr);
    ~ConnectionTester() override;

    // The API host over https, the file storage host over http and https,
    // unless configured otherwise.
    static QList<QUrl> defaultTestUrls();
    static QList<QUrl> testUrls();
    static void setTestUrls(const QList<QUrl> &urls);

    // With the stored proxy settings and a time-out of 10 s.
    void startTest();
    void startTest(const Option<ProxySettings> &proxy, const Option<int> &timeoutMs);
    static TestResult runTest(const Option<ProxySettings> &proxy, int timeoutMs);
    // Writes every report line of this tester to "connection-test.txt" in
    // the data folder and returns its path.
    QString testLogPath() const;

    static NetworkReply::Pointer httpGet(NetworkAccess *networkAccess, const QString &host,
                                         bool secure, int port = -1);

    static bool secureConnect(ConnectionTester *tester, const QString &host);
    static void logAllSslCerts(TestResult &result);
    static void log(ConnectionTester *tester, const QString &message);
    static void logSslError(ConnectionTester *tester, const QString &prefix,
                            const QSslError &error);
    static void logSslErrors(ConnectionTester *tester, QSslSocket *socket);
    static void disconnectSocket(QAbstractSocket *socket);

signals:
    void testFinished(ConnectionTester::TestResult result);

private slots:
    void log(const QString &message);
    void testDone();

private:
    QStringList m_log;
    QFutureWatcher<TestResult> *m_watcher;
    // Every run not known to have ended, the newest last.
    QList<QFuture<TestResult>> m_runs;
};

Q_DECLARE_METATYPE(ConnectionTester::TestResult)

QString certName(const QSslCertificate &certificate);
void logCertChain(ConnectionTester::TestResult &result, const QSslConfiguration &config);
QNetworkProxy proxyFromSettings(const ConnectionTester::ProxySettings &settings);
QString boolToQueryStringArg(bool value);

// Sends the TLS problems of a diagnostic connection to a tester's report.
class SslErrorCatcher : public QObject
{
    Q_OBJECT

public:
    explicit SslErrorCatcher(ConnectionTester *tester);

private slots:
    void handleSocketError();
    void handleVerifyError(const QSslError &error);

private:
    ConnectionTester *m_tester;
};
