/*
 * Makes Qt's asynchronous network access blocking: get() and post() both end in doRequest(), which
 * starts the request and runs a local event loop until the reply finishes or the timer aborts it.
 * connect() only stores the host and port from which each request builds its URL.
 */
#include "wordPluginBridge/QtNetworkClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "shared/jobs/HandOverOrder.h"

QtNetworkClient::QtNetworkClient()
    : m_manager(new QNetworkAccessManager)
{
    // The main program listens on the loopback address: never through a proxy.
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

QtNetworkClient::~QtNetworkClient()
{
    // Deleting the manager deletes Qt's HTTP thread.
    HandOverOrder::receivedQtThreadStarts();
    delete m_manager;
}

bool QtNetworkClient::connect(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    // Nothing is opened yet, so an unreachable host shows only at the first request, as status 0.
    return true;
}

void QtNetworkClient::disconnect()
{
    m_host = QString();
    m_port = 0;
}

void QtNetworkClient::setSendReceiveTimeout(int milliseconds)
{
    m_timeoutMsecs = milliseconds;
}

NetworkClient::Response QtNetworkClient::get(const QString &path)
{
    return doRequest(path, QByteArray());
}

NetworkClient::Response QtNetworkClient::post(const QString &path, const QByteArray &body)
{
    return doRequest(path, body);
}

QString QtNetworkClient::lastError() const
{
    return m_lastError;
}

NetworkClient::Response QtNetworkClient::doRequest(const QString &path, const QByteArray &body)
{
    m_lastError.clear();

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    const int queryStart = path.indexOf(QLatin1Char('?'));
    // Without a '?' queryStart is -1, and left(-1) gives the whole path. "/a?b=1" is split into
    // "/a" and "b=1"; set as a path, the '?' would be escaped.
    url.setPath(path.left(queryStart), QUrl::DecodedMode);
    if (queryStart >= 0)
        url.setQuery(path.mid(queryStart + 1));

    QNetworkRequest request(url);
    QNetworkReply *reply = nullptr;
    // An empty body selects GET, also when it came through post().
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = m_manager->post(request, body);
    } else {
        reply = m_manager->get(request);
    }

    QEventLoop loop;
    // Queued, because a quit() before exec() has started would be lost and the loop would go on
    // waiting.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // Without a limit a main program that never answers would keep the
    // bridge, and the Word plug-in waiting on it, for ever.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
        // abort() makes the reply emit finished(), which ends the loop as an answer would; the
        // flag tells the two apart.
        timedOut = true;
        reply->abort();
    });
    if (m_timeoutMsecs > 0)
        timer.start(m_timeoutMsecs);
    // Other events of this thread are still handled here, so further slots may run before this
    // call returns.
    loop.exec();
    timer.stop();

    Response response;
    if (timedOut) {
        m_lastError = QCoreApplication::translate(
                              "", "Corvanta Dorazer did not answer within %1 seconds")
                              .arg(m_timeoutMsecs / 1000.0);
        // The status is still 0, which makes parseResponse() take the text set above.
        return response;
    }
    // Without an HTTP answer the attribute is invalid and converts to 0.
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    // Set after a success too, so the text means something only once the status shows a failure.
    m_lastError = reply->errorString();
    return response;
}
