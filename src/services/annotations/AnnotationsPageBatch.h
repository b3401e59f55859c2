#pragma once

#include <QList>

#include "data/SyncTokenMapper.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationsListResult.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "services/annotations/ServiceBatch.h"

class OApiRequestAnnotations;

// Pages through one group's annotations on the server since the group's
// token of the batch's kind, until a page comes back empty; then stores the
// server's date as the new token. A failed page stalls the batch.
class AnnotationsPageBatch : public ServiceBatch
{
    Q_OBJECT

public:
    static const unsigned int ANNOTATIONS_PAGE_BATCH_LIMIT;

    ~AnnotationsPageBatch() override;

    virtual SyncTokenMapper::TokenType getTokenType() const = 0;

signals:
    void batchCompleted(const QString &groupUuid, const QList<OApiAnnotationResult> &annotations);
    void pageCompleted(const QString &groupUuid, const QList<OApiAnnotationResult> &page);
    void pageFailed(const QString &groupUuid, const ApiError &error);
    void getNextPage(const QString &marker);

public slots:
    void cancel() override;
    virtual void start() = 0;

protected slots:
    virtual void onGetNextPage(const QString &marker) = 0;

private slots:
    void gotPage(const OApiAnnotationsListResult &page,
                 const ApiRequest::ReplyHeaders &replyHeaders);
    void onGetAnnotationsFailed(const ApiError &error);

protected:
    AnnotationsPageBatch(const QString &groupUuid,
                         QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                         unsigned int limit, QObject *parent);

    // The page after the marker (none: the first), since the stored token.
    void requestPage(const QString &marker);

    QString m_groupUuid;
    unsigned int m_limit;
    OApiRequestAnnotations *m_request;
    QList<OApiAnnotationResult> m_annotations;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    QString m_since;
    QString m_serverDate;
};
