#pragma once

#include "data/sync/Service.h"

#include <QObject>

// A web-backed service that takes part in synchronisation. Every finished
// sync refreshes the service's caches.
class SyncService : public QObject, public Service
{
    Q_OBJECT

public:
    SyncService();
    ~SyncService() override;

public slots:
    virtual void sync() = 0;
    virtual void cancel() = 0;

protected slots:
    virtual void refreshCaches(bool isSucceeded);

signals:
    void syncComplete(bool isSucceeded);
    void syncCancelled();
};
