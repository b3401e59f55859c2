#pragma once

#include "network/ResourceFetcher.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QUrl>

// A resource fetcher with canned responses, registered by URL without its
// query and trailing "/"; an unknown URL is answered with 404.
class FakeResourceFetcher : public QObject, public ResourceFetcher
{
    Q_OBJECT

public:
    struct Response
    {
        QByteArray data;
        QByteArray contentType;
        int status = 0;
    };

    explicit FakeResourceFetcher(QObject *parent = nullptr);

    void addResponse(const QUrl &url, int status, const QByteArray &data,
                     const QByteArray &contentType);
    Result read(const QUrl &url) override;

signals:
    // Emitted on the pool thread that reads.
    void resourceRequested(QUrl url);

private:
    QHash<QUrl, Response> m_responses;
    QMutex m_mutex;
};

// The URL without query items and without trailing "/" on its path.
QUrl stripQuery(const QUrl &url);
