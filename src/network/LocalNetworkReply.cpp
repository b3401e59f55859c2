#include "network/LocalNetworkReply.h"

#include <QFutureWatcher>

LocalNetworkReply::LocalNetworkReply(QNetworkAccessManager::Operation operation,
                                     const QNetworkRequest &request, QObject *parent)
    : NetworkReplyBase(operation, request, parent)
{ }

void LocalNetworkReply::setFuture(const QFuture<ResourceFetcher::Result> &future)
{
    m_watcher = new QFutureWatcher<ResourceFetcher::Result>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &LocalNetworkReply::fetchComplete,
            Qt::QueuedConnection);
    m_watcher->setFuture(future);
}

void LocalNetworkReply::abort()
{
    if (m_watcher)
        m_watcher->future().cancel();
    NetworkReplyBase::abort();
}

void LocalNetworkReply::fetchComplete()
{
    if (!m_watcher || !isRunning())
        return;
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
