#pragma once

#include <QHash>
#include <QList>
#include <QScopedPointer>

#include "data/SyncTokenMapper.h"
#include "openapi/OApiAnnotationResult.h"
#include "remote/ApiError.h"
#include "remote/NetworkIdTracker.h"
#include "remote/RemoteAnnotation.h"
#include "services/annotations/ServiceBatch.h"

class OApiRequestAnnotations;

// Creates tracked annotations on the server: takes each record from the
// annotations service, then sends all creates at once. Every uuid ends in
// exactly one of the successes and the failures; an untracked one is never
// sent.
class AnnotationsCreateBatch : public ServiceBatch
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<AnnotationsCreateBatch>;

    static Pointer create(const QList<QString> &uuids,
                          QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                          QObject *parent = nullptr);
    ~AnnotationsCreateBatch() override;

signals:
    void batchCompleted(const QHash<QString, RemoteAnnotation> &succeeded,
                        const QHash<QString, ApiError> &failed);
    void createSucceeded(const QString &uuid, const RemoteAnnotation &annotation);
    void createFailed(const QString &uuid, const ApiError &error);

public slots:
    void cancel() override;
    virtual void start();

private slots:
    void onGetAnnotationSuccessInternal(const QString &uuid, const RemoteAnnotation &annotation);
    void onGetAnnotationFailedInternal(const QString &uuid);
    void onCreateAnnotationSuccessInternal(const OApiAnnotationResult &created);
    void onCreateAnnotationFailedInternal(const ApiError &error);

private:
    AnnotationsCreateBatch(const QList<QString> &uuids,
                           QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                           QObject *parent);

    bool isAwaited(const QString &uuid) const;
    void createServerAnnotations();
    void checkIfCompleted();
    QString deliveredUuid() const;

    QScopedPointer<OApiRequestAnnotations> m_request;
    QList<QString> m_uuids;
    QList<QExplicitlySharedDataPointer<NetworkIdTracker>> m_trackers;
    QHash<QString, RemoteAnnotation> m_toCreate;
    QHash<QString, RemoteAnnotation> m_succeeded;
    QHash<QString, ApiError> m_failed;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    // Lookups answered while start() walks its list wait for the walk's end.
    bool m_starting = false;
};
