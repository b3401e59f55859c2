#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "remote/ApiError.h"
#include "remote/ApiTasklet.h"

class ApiWorkQueue;

// Deletes a list of server records, one tasklet per record, through a work
// queue of its own (at most 100 deletions under way at once). The first
// failure drops the deletions not yet done and ends the list with failure();
// success() comes once every deletion has succeeded.
class ApiDeleteMultipleTasklet : public ApiTasklet
{
    Q_OBJECT

public:
    explicit ApiDeleteMultipleTasklet(QObject *parent = nullptr);
    ~ApiDeleteMultipleTasklet() override;

    bool isCanceled() const { return m_canceled; }

public slots:
    void run() override;
    void cancel() override;

signals:
    void success();
    void failure(ApiError apiError);
    void progress(qulonglong processed, qulonglong total);
    void canceled();

protected:
    void setUuids(const QList<QString> &uuids) { m_uuids = uuids; }
    // The deletion of one record, with its success() and failure() connected
    // to deletionSuccess() and deletionFailure().
    virtual QSharedPointer<ApiTasklet> createDeletion(const QString &uuid) = 0;

protected slots:
    void deletionSuccess();
    void deletionFailure(const ApiError &apiError);

private:
    QSharedPointer<ApiWorkQueue> m_queue;
    QList<QString> m_uuids;
    quint64 m_deleted = 0;
    quint64 m_total = 0;
    bool m_canceled = true;
};
