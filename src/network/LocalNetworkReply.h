#pragma once

#include "network/NetworkReplyBase.h"
#include "network/ResourceFetcher.h"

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

    // Waits for a fetch still reading.
    ~LocalNetworkReply() override;

    // Reads the request's URL from the fetcher (null: an empty answer).
    void startFetch(ResourceFetcher *fetcher);
    void abort() override;
    // Returns once the fetch, if any, no longer uses the fetcher; an
    // aborted reply's fetch may still be reading.
    void waitForFetch();

private slots:
    void fetchComplete();

private:
    QFutureWatcher<ResourceFetcher::Result> *m_watcher = nullptr;
};
