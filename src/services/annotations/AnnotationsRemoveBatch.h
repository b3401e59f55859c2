/*
 * Declares a reference-counted batch that reports each delete as it is answered and the whole
 * outcome at the end. Its owner connects the signals first, then calls start().
 */
#pragma once

#include <QHash>
#include <QList>
#include <QScopedPointer>

#include "data/SyncTokenMapper.h"
#include "remote/ApiError.h"
#include "remote/NetworkIdTracker.h"
#include "services/annotations/ServiceBatch.h"

class OApiRequestAnnotations;

// Deletes annotations on the server, all calls at once; completes when
// every call is answered.
class AnnotationsRemoveBatch : public ServiceBatch
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<AnnotationsRemoveBatch>;

    static Pointer create(const QList<QString> &uuids,
                          QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                          QObject *parent = nullptr);
    ~AnnotationsRemoveBatch() override;

signals:
    // Emitted directly before the batch finishes, and not after cancel(). An empty list of uuids
    // gives it with both containers empty, from within start().
    void batchCompleted(const QList<QString> &succeededUuids,
                        const QHash<QString, ApiError> &failed);
    void removeSucceeded(const QString &uuid);
    void removeFailed(const QString &uuid, const ApiError &error);

public slots:
    void cancel() override;
    virtual void start();

private slots:
    // The success answer carries no uuid, so it is found through the tracker.
    void onRemoveAnnotationSuccessInternal();
    void onRemoveAnnotationFailedInternal(const ApiError &error);

private:
    AnnotationsRemoveBatch(const QList<QString> &uuids,
                           QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                           QObject *parent);

    // The uuid of the answer being delivered, when this batch waits for it.
    QString takeDeliveredUuid();
    void checkIfCompleted();

    QScopedPointer<OApiRequestAnnotations> m_request;
    // Still to be sent; emptied by start(), so a second start() sends nothing.
    QList<QString> m_uuids;
    // Held as long as the batch lives, because the request is handed only bare pointers to them.
    QList<QExplicitlySharedDataPointer<NetworkIdTracker>> m_trackers;
    QList<QString> m_inFlight;
    QList<QString> m_succeeded;
    QHash<QString, ApiError> m_failed;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
};
