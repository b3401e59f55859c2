/*
 * Tests whether a list of URLs can be reached, with each network backend available, and gives a
 * result per case and a readable log. startTest() settles the proxy and timeout on the calling
 * thread and hands them to runTest() on a pool thread; when the watcher finishes, testDone() takes
 * over the log and emits testFinished(). The URL list is shared by the whole process and guarded
 * by a mutex. secureConnect() is a separate, blocking check on a bare SSL socket that writes to a
 * tester's log as it goes.
 */
#include "network/ConnectionTester.h"

#include <QDateTime>
#include <QEventLoop>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QSslCipher>
#include <QSslSocket>

#include <algorithm>

#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/StringUtils.h"
#include "network/NetworkBackend.h"
#include "network/NetworkError.h"
#include "network/ProxyAuthenticationHandler.h"
#include "network/SignalWaiter.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/jobs/WatchedPoolRun.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"

namespace {

// The time for all the replies of a run together, not for each of them.
const int DefaultTimeoutMs = 10000;
// The limit of one single wait on a socket; secureConnect() makes several in a row.
const int SocketWaitMs = 10000;

QMutex &testUrlsMutex()
{
    static QMutex mutex;
    return mutex;
}

// Without a value the default URLs apply; a list that was set but is empty means that nothing is
// tested. The reference may be used only while testUrlsMutex() is held.
Option<QList<QUrl>> &configuredTestUrls()
{
    static Option<QList<QUrl>> urls;
    return urls;
}

ConnectionTester::ProxySettings storedProxySettings()
{
    const Settings *settings = Settings::global();
    ConnectionTester::ProxySettings proxy;
    proxy.host = settings->value(Settings::CorvantaWeb_ProxyServer).toString();
    proxy.port = settings->value(Settings::CorvantaWeb_ProxyPort).toInt();
    proxy.type = NetworkAccess::proxyTypeFromName(
            settings->value(Settings::CorvantaWeb_ProxyType).toString());
    proxy.user = settings->value(Settings::CorvantaWeb_ProxyUser).toString();
    proxy.password = settings->value(Settings::CorvantaWeb_ProxyPassword).toString();
    return proxy;
}

QString backendName(NetworkAccess::BackendType backend)
{
    return backend == NetworkAccess::PlatformBackend ? QStringLiteral("Platform")
                                                     : QStringLiteral("Qt");
}

// Looks at the validity dates, both ends included, and at Qt's blacklist. It does not judge the
// chain of trust or whether the certificate fits the host.
bool isValidNow(const QSslCertificate &certificate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return certificate.effectiveDate() <= now && certificate.expiryDate() >= now
            && !certificate.isBlacklisted();
}

} // namespace

// Gives the common name, the unit in brackets if there is one, and the serial number, as in
// "example (Web) :0a:1f". value(0) yields an empty string when the certificate lacks the field.
QString certName(const QSslCertificate &certificate)
{
    QString name = certificate.subjectInfo(QSslCertificate::CommonName).value(0);
    const QString unit = certificate.subjectInfo(QSslCertificate::OrganizationalUnitName).value(0);
    if (!unit.isEmpty())
        name += QStringLiteral(" (") + unit + QLatin1Char(')');
    return name + QStringLiteral(" :") + QString::fromLatin1(certificate.serialNumber());
}

void logCertChain(ConnectionTester::TestResult &result, const QSslConfiguration &config)
{
    if (config.isNull()) {
        result.log.append(QStringLiteral("No SSL config"));
        return;
    }
    result.log.append(QStringLiteral("verify depth %1").arg(config.peerVerifyDepth()));
    result.log.append(QStringLiteral("verify mode %1").arg(int(config.peerVerifyMode())));
    // The chain starts with the peer's own certificate, so "cert 0" in the log is the server's and
    // the higher numbers are its issuers.
    const QList<QSslCertificate> chain = config.peerCertificateChain();
    for (int i = 0; i < chain.count(); ++i) {
        result.log.append(QStringLiteral("cert %1 %2 is valid? %3")
                                  .arg(i)
                                  .arg(certName(chain.at(i)))
                                  .arg(boolToQueryStringArg(isValidNow(chain.at(i)))));
    }
}

QNetworkProxy proxyFromSettings(const ConnectionTester::ProxySettings &settings)
{
    return QNetworkProxy(NetworkAccess::proxyType(settings.type), settings.host,
                         static_cast<quint16>(settings.port), settings.user, settings.password);
}

QString boolToQueryStringArg(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A backend that took part in no case counts as fine, so a system without the platform backend is
// not reported as failing.
bool ConnectionTester::TestResult::isBackendOk(NetworkAccess::BackendType backend) const
{
    for (const TestCaseResult &result : results) {
        if (result.backend == backend && !result.error.isEmpty())
            return false;
    }
    return true;
}

ConnectionTester::ConnectionTester(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<TestResult>)
{
    // The registration lets testFinished() carry its result through queued connections too.
    qRegisterMetaType<ConnectionTester::TestResult>("ConnectionTester::TestResult");
    connect(m_watcher, &QFutureWatcherBase::finished, this, &ConnectionTester::testDone);
}

ConnectionTester::~ConnectionTester()
{
    // Runs replaced by a newer one still use the network on their thread.
    for (QFuture<TestResult> &run : m_runs)
        run.waitForFinished();
    WatchedPoolRun::received(m_watcher);
    // The watcher was created without a parent, so it has to be deleted here.
    delete m_watcher;
}

// The storage host is tried both plain and encrypted, which lets a problem with TLS be told from a
// host that cannot be reached at all.
QList<QUrl> ConnectionTester::defaultTestUrls()
{
    const QString storage = QStringLiteral("files.corvanta.com");
    return {DefaultEndpoints::endpointUrl(DefaultEndpoints::Live, DefaultEndpoints::Api),
            QUrl(QStringLiteral("http://") + storage), QUrl(QStringLiteral("https://") + storage)};
}

QList<QUrl> ConnectionTester::testUrls()
{
    // The list is copied out under the lock, so the caller can walk through its copy while
    // setTestUrls() replaces the stored one.
    QMutexLocker locker(&testUrlsMutex());
    return configuredTestUrls().valueOr(defaultTestUrls());
}

void ConnectionTester::setTestUrls(const QList<QUrl> &urls)
{
    QMutexLocker locker(&testUrlsMutex());
    configuredTestUrls() = urls;
}

void ConnectionTester::startTest()
{
    startTest(Option<ProxySettings>(), Option<int>());
}

void ConnectionTester::startTest(const Option<ProxySettings> &proxy, const Option<int> &timeoutMs)
{
    // A run still going is left to end; only the newest one reports.
    const int timeout = timeoutMs.valueOr(DefaultTimeoutMs);
    // The stored settings are read here: the proxy password comes from the
    // encrypted store, whose connections must not be opened on the pool
    // thread while the GUI thread uses the store (SQLCipher crashed so).
    ProxySettings given = proxy.hasValue() ? proxy.value() : storedProxySettings();
    // The pool thread gets texts of its own: the form's fields share theirs.
    for (QString *text : {&given.host, &given.user, &given.password})
        *text = StringUtils::unsharedCopy(*text);
    const Option<ProxySettings> settings(given);
    // The lambda captures copies and not this object, so the run does not depend on members that
    // change while it goes on.
    WatchedPoolRun::start(m_watcher, [settings, timeout] { return runTest(settings, timeout); });
    // Ended runs are dropped before the new one is added, so the list does not grow with every
    // test and the destructor still knows which runs to wait for. With A ended and B going,
    // starting C leaves B and C.
    m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(),
                                [](const QFuture<TestResult> &run) { return run.isFinished(); }),
                 m_runs.end());
    m_runs.append(m_watcher->future());
}

// Blocks its thread until the replies are in or the time is up. The lists cases, lines and replies
// are filled in the same order, and index i means the same case in all three.
ConnectionTester::TestResult ConnectionTester::runTest(const Option<ProxySettings> &proxy,
                                                       int timeoutMs)
{
    // startTest() passes a value in every case, so a run started there does not read the stored
    // settings on the pool thread.
    const ProxySettings settings = proxy.hasValue() ? proxy.value() : storedProxySettings();
    TestResult result;
    result.log.append(QStringLiteral("Platform: ") + Platform::operatingSystemVersionString());
    result.log.append(QStringLiteral("Proxy Type: %1")
                              .arg(QString::fromLatin1(
                                      QMetaEnum::fromType<NetworkAccess::ProxyType>().valueToKey(
                                              settings.type))));
    result.log.append(QStringLiteral("Proxy Server: ") + settings.host);
    result.log.append(QStringLiteral("Proxy Port: ") + QString::number(settings.port));
    result.log.append(QStringLiteral("Proxy User: ") + settings.user);
    // Only the presence of a password is logged, since testLogPath() writes the log to a plain
    // text file.
    result.log.append(
            QStringLiteral("Proxy Has Password: ")
            + (settings.password.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));

    QVector<TestCase> cases;
    const QList<QUrl> urls = testUrls();
    for (const QUrl &url : urls) {
        TestCase testCase;
        // A text of its own: the URL's would share its data with the stored
        // list, which the GUI thread may replace while this run goes on.
        testCase.host = StringUtils::unsharedCopy(url.host(QUrl::FullyDecoded));
        testCase.secure = url.scheme() == QLatin1String("https");
        // This is -1 when the URL names no port; the log line then shows the host alone and
        // httpGet() leaves the port to the scheme.
        testCase.port = url.port();
        testCase.backend = NetworkAccess::QtBackend;
        cases.append(testCase);
        // The same case is added again with the other backend, so three URLs make three cases, or
        // six where the platform backend exists.
        if (NetworkBackend::isPlatformBackendAvailable()) {
            testCase.backend = NetworkAccess::PlatformBackend;
            cases.append(testCase);
        }
    }

    // Both accesses are created here, on the thread that sends the requests and runs the event
    // loop. They have no parent and are deleted at the end of the function.
    auto *qtAccess = new NetworkAccess(nullptr, NetworkAccess::QtBackend);
    qtAccess->setProxy(proxyFromSettings(settings));
    auto *platformAccess = new NetworkAccess(nullptr, NetworkAccess::PlatformBackend);

    QStringList lines;
    QList<NetworkReply::Pointer> replies;
    for (const TestCase &testCase : qAsConst(cases)) {
        const QString host = testCase.port < 0
                ? testCase.host
                : QStringLiteral("%1:%2").arg(testCase.host).arg(testCase.port);
        lines.append(QStringLiteral("Connecting to %1 (secure: %2, backend: %3)")
                             .arg(host, boolToQueryStringArg(testCase.secure),
                                  backendName(testCase.backend)));
        NetworkAccess *access
                = testCase.backend == NetworkAccess::PlatformBackend ? platformAccess : qtAccess;
        NetworkReply::Pointer reply
                = httpGet(access, testCase.host, testCase.secure, testCase.port);
        // No redirect is followed, so a case tells about the host it names and not about one it
        // points to.
        reply->setMaxRedirects(0);
        replies.append(reply);
    }

    SignalWaiter waiter;
    waiter.setTimeout(timeoutMs);
    QEventLoop loop;
    QObject::connect(&waiter, &SignalWaiter::finished, &loop, &QEventLoop::quit);
    // The requests are already under way together, so the total wait is bounded by one timeout and
    // does not grow with the number of cases.
    waiter.awaitAll(replies, SIGNAL(finished()));
    // The loop is entered only if a reply is still missing. A quit() that comes before exec() has
    // no effect, so with all replies already in, nothing would end the loop.
    if (!waiter.remaining().isEmpty())
        loop.exec();

    // Replies that are still missing after the wait are the ones that ran out of time.
    const QList<NetworkReply::Pointer> unanswered = waiter.remaining();
    for (int i = 0; i < cases.count(); ++i) {
        const TestCase &testCase = cases.at(i);
        const NetworkReply::Pointer &reply = replies.at(i);
        TestCaseResult caseResult;
        caseResult.host = testCase.host;
        caseResult.secure = testCase.secure;
        caseResult.backend = testCase.backend;
        QString line = lines.at(i);
        const NetworkError error(reply);
        // The timeout is checked before the reply's own error, because a reply that has not
        // finished has no final outcome to judge.
        if (unanswered.contains(reply)) {
            caseResult.error = QStringLiteral("timeout");
            line += QStringLiteral(" - Timed out");
        } else if (error.isConnectionError()) {
            caseResult.error
                    = QStringLiteral("%1,%2").arg(reply->errorString()).arg(reply->httpStatus());
            line += QStringLiteral(" - Failed (%1 : %2)")
                            .arg(reply->errorString())
                            .arg(reply->httpStatus());
        } else {
            // An answer that is no connection error counts as reached. The case's error stays
            // empty, which isBackendOk() reads as success.
            line += QStringLiteral(" - OK  Done (%1)").arg(error.httpStatus());
        }
        logCertChain(result, reply->sslConfig());
        result.results.append(caseResult);
        result.log.append(line);
    }

    // The replies are released before the accesses that made them, as a Qt access manager deletes
    // the replies it still owns.
    replies.clear();
    delete qtAccess;
    delete platformAccess;
    return result;
}

// Writes the lines gathered so far to the file before returning its path, so a caller who wants
// later lines has to call it again.
QString ConnectionTester::testLogPath() const
{
    const QString path = Locations::dataLocation() + QStringLiteral("/connection-test.txt");
    FileSystemUtils::createFileWithText(path, m_log.join(QLatin1Char('\n')));
    return path;
}

NetworkReply::Pointer ConnectionTester::httpGet(NetworkAccess *networkAccess, const QString &host,
                                                bool secure, int port)
{
    QUrl url;
    url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    // The host arrives fully decoded from runTest(), so it is set in decoded mode and a percent
    // sign is not interpreted a second time.
    url.setHost(host, QUrl::DecodedMode);
    // A port of -1 means none, which leaves the default of the scheme: 443 for https and 80 for
    // http.
    url.setPort(port);
    return NetworkReply::create(networkAccess->get(QNetworkRequest(url)));
}

// Can be called from any thread while the tester exists. On the tester's own thread the message is
// added at once; from another it is queued, so m_log is changed on the tester's thread only.
void ConnectionTester::log(ConnectionTester *tester, const QString &message)
{
    QMetaObject::invokeMethod(tester, "log", Qt::AutoConnection, Q_ARG(QString, message));
}

void ConnectionTester::log(const QString &message)
{
    m_log.append(message);
}

void ConnectionTester::logSslError(ConnectionTester *tester, const QString &prefix,
                                   const QSslError &error)
{
    QString text = prefix + QStringLiteral(": ") + error.errorString();
    const QString name = certName(error.certificate());
    if (!name.isEmpty())
        text += QStringLiteral(" Cert: ") + name;
    log(tester, text);
}

void ConnectionTester::logSslErrors(ConnectionTester *tester, QSslSocket *socket)
{
    // The handshake can leave several errors, logged one by one; the socket's own error string
    // holds only the last one and closes the list.
    const QList<QSslError> errors = socket->sslHandshakeErrors();
    for (const QSslError &error : errors)
        logSslError(tester, QStringLiteral("SSL Error"), error);
    log(tester, QStringLiteral("Socket error: ") + socket->errorString());
}

void ConnectionTester::disconnectSocket(QAbstractSocket *socket)
{
    socket->disconnectFromHost();
    // disconnectFromHost() may finish at once or still have data to send. Waiting makes sense only
    // in the second case, as Qt warns when waitForDisconnected() is called on an unconnected
    // socket.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(SocketWaitMs);
}

void ConnectionTester::logAllSslCerts(TestResult &result)
{
    // A socket that was never connected carries the default SSL configuration, so these are the CA
    // certificates a new connection would start with.
    const QList<QSslCertificate> certificates = QSslSocket().sslConfiguration().caCertificates();
    result.log.append(QStringLiteral("CA certificate count: ")
                      + QString::number(certificates.count()));
    for (int i = 0; i < certificates.count(); ++i) {
        result.log.append(QStringLiteral("CA Cert #%1: %2 Valid: %3")
                                  .arg(i)
                                  .arg(certName(certificates.at(i)))
                                  .arg(boolToQueryStringArg(isValidNow(certificates.at(i)))));
    }
}

// Blocks the calling thread and needs no event loop. An attempt waits up to 10 seconds for the
// connection and 10 more for the handshake, so two failing attempts can take about 40 seconds.
bool ConnectionTester::secureConnect(ConnectionTester *tester, const QString &host)
{
    // Declared before the socket and so destroyed after it: signals the socket sends while closing
    // still find their receiver.
    SslErrorCatcher catcher(tester);
    QSslSocket socket;
    QObject::connect(&socket, SIGNAL(errorOccurred(QAbstractSocket::SocketError)), &catcher,
                     SLOT(handleSocketError()));
    QObject::connect(&socket, SIGNAL(peerVerifyError(QSslError)), &catcher,
                     SLOT(handleVerifyError(QSslError)));
    new ProxyAuthenticationHandler(&socket, &socket);

    auto connectOnce = [&socket, &host] {
        socket.connectToHostEncrypted(host, 443);
        return socket.waitForConnected(SocketWaitMs) && socket.waitForEncrypted(SocketWaitMs);
    };
    auto logSession = [&socket, tester] {
        QStringList chain;
        const QList<QSslCertificate> certificates = socket.peerCertificateChain();
        for (const QSslCertificate &certificate : certificates)
            chain.append(certName(certificate));
        log(tester, QStringLiteral("Cert chain: ") + chain.join(QStringLiteral(" -> ")));
        log(tester, QStringLiteral("Session cipher: ") + socket.sessionCipher().name());
    };

    const bool ok = connectOnce();
    // The session is logged before the outcome is looked at, so the log also shows the chain the
    // server sent when the attempt failed.
    logSession();
    if (ok) {
        log(tester, QStringLiteral("Connected to ") + host + QStringLiteral(" over SSL"));
        disconnectSocket(&socket);
        return true;
    }
    log(tester, QStringLiteral("Unable to connect over SSL to ") + host);
    logSslErrors(tester, &socket);
    log(tester, QStringLiteral("Attempting to connect over SSL without verification"));
    // abort() drops the first connection at once, so the same socket can connect again. The new
    // verify mode has to be set before that, as it does not affect a handshake already made.
    socket.abort();
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (connectOnce()) {
        log(tester, QStringLiteral("Connecting without verification succeeded"));
        disconnectSocket(&socket);
        return true;
    }
    log(tester, QStringLiteral("Connecting without verification failed"));
    logSslErrors(tester, &socket);
    return false;
}

void ConnectionTester::testDone()
{
    const QFuture<TestResult> future = m_watcher->future();
    // A run can finish without a result, for example when it was cancelled, and result() must not
    // be called then.
    if (future.resultCount() == 0)
        return;
    const TestResult result = future.result();
    for (const QString &line : result.log)
        LOG << line;
    // The lines are added before the signal goes out, so a receiver that calls testLogPath() gets
    // them in the file.
    m_log.append(result.log);
    emit testFinished(result);
}

SslErrorCatcher::SslErrorCatcher(ConnectionTester *tester)
    : m_tester(tester)
{ }

void SslErrorCatcher::handleSocketError()
{
    // sender() is null when the slot is called directly, and the cast gives null for a sender of
    // another class; both are ignored.
    auto *socket = qobject_cast<QSslSocket *>(sender());
    if (!socket)
        return;
    ConnectionTester::log(m_tester, QStringLiteral("Socket error: ") + socket->errorString());
}

void SslErrorCatcher::handleVerifyError(const QSslError &error)
{
    ConnectionTester::logSslError(m_tester, QStringLiteral("Verification error"), error);
}

#include "moc_ConnectionTester.cpp"
