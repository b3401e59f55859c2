#pragma once

#include "network/NetworkReplyBase.h"
#include "network/ResourceFetcher.h"

#include <QFuture>

template<typename T>
class QFutureWatcher;

// A reply filled from a resource fetcher that runs on the global thread
// pool; it fills and finishes in one turn of its thread's event loop.
class LocalNetworkReply : public NetworkReplyBase
{
    Q_OBJECT

public:
    LocalNetworkReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                      QObject *parent = nullptr);

    void setFuture(const QFuture<ResourceFetcher::Result> &future);
    void abort() override;

private slots:
    void fetchComplete();

private:
    QFutureWatcher<ResourceFetcher::Result> *m_watcher = nullptr;
};
