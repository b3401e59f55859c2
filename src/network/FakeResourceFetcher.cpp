/*
 * Keeps canned answers in a hash keyed by the stripped URL; registering and reading both go
 * through stripQuery(), or their keys would not meet.
 */
#include "network/FakeResourceFetcher.h"

#include <QMutexLocker>

QUrl stripQuery(const QUrl &url)
{
    QUrl stripped = url;
    stripped.setQuery(QString());
    QString path = stripped.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Read and set in encoded form: with setPath()'s default mode, "%20" would become "%2520".
    stripped.setPath(path, QUrl::StrictMode);
    return stripped;
}

FakeResourceFetcher::FakeResourceFetcher(QObject *parent)
    : QObject(parent)
{ }

void FakeResourceFetcher::addResponse(const QUrl &url, int status, const QByteArray &data,
                                      const QByteArray &contentType)
{
    QMutexLocker locker(&m_mutex);
    m_responses.insert(stripQuery(url), Response {data, contentType, status});
}

ResourceFetcher::Result FakeResourceFetcher::read(const QUrl &url)
{
    // Emitted before locking, so a directly connected slot can call addResponse() without a
    // deadlock, even for this very URL.
    emit resourceRequested(url);
    QMutexLocker locker(&m_mutex);
    const auto it = m_responses.constFind(stripQuery(url));
    Result result;
    if (it == m_responses.constEnd()) {
        result.status = 404;
        return result;
    }
    result.data = it->data;
    result.contentType = it->contentType;
    result.status = it->status;
    return result;
}

#include "moc_FakeResourceFetcher.cpp"
