/*
 * Turns the result of a resource fetcher, read on a pool thread, into a network reply. The watcher
 * made by startFetch brings fetchComplete back to the reply's own thread, where status, content
 * type and data are set before finish. Abort and destruction cancel the future, and waitForFetch
 * blocks until the read is over.
 */
#include "network/LocalNetworkReply.h"

#include <QFutureWatcher>

#include "shared/jobs/WatchedPoolRun.h"

LocalNetworkReply::LocalNetworkReply(QNetworkAccessManager::Operation operation,
                                     const QNetworkRequest &request, QObject *parent)
    : NetworkReplyBase(operation, request, parent)
{ }

LocalNetworkReply::~LocalNetworkReply()
{
    // Cancelling does not stop a read that has already begun, so the wait below is still needed.
    if (m_watcher)
        m_watcher->future().cancel();
    waitForFetch();
}

void LocalNetworkReply::startFetch(ResourceFetcher *fetcher)
{
    m_watcher = new QFutureWatcher<ResourceFetcher::Result>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &LocalNetworkReply::fetchComplete,
            Qt::QueuedConnection);
    const QUrl url = request().url();
    WatchedPoolRun::start(m_watcher, [fetcher, url] {
        return fetcher ? fetcher->read(url) : ResourceFetcher::Result();
    });
}

void LocalNetworkReply::waitForFetch()
{
    if (!m_watcher)
        return;
    m_watcher->waitForFinished();
    WatchedPoolRun::received(m_watcher);
}

void LocalNetworkReply::abort()
{
    if (m_watcher)
        m_watcher->future().cancel();
    NetworkReplyBase::abort();
}

void LocalNetworkReply::fetchComplete()
{
    // An abort may have ended the reply while this queued call was on its way.
    if (!m_watcher || !isRunning())
        return;
    // This handle keeps the result reachable after m_watcher is cleared.
    const QFuture<ResourceFetcher::Result> future = m_watcher->future();
    if (future.isCanceled())
        return;
    m_watcher->deleteLater();
    m_watcher = nullptr;
    if (future.resultCount() == 0) {
        // The fetch ended without a result (it threw): the reply still ends.
        setError(QNetworkReply::InternalServerError,
                 QStringLiteral("The local resource could not be read"));
        finish();
        return;
    }
    const ResourceFetcher::Result result = future.result();
    setStatus(result.status);
    addHeader("Content-Type", result.contentType);
    addData(result.data);
    finish();
}

#include "moc_LocalNetworkReply.cpp"
