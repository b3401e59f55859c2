#pragma once

#include <QList>

#include "data/SyncTokenMapper.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationsListResult.h"
#include "remote/ApiError.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"
#include "services/annotations/ServiceBatch.h"

class OApiRequestAnnotations;

// Pages through one group's annotations on the server since the group's
// token of the batch's kind, until a page comes back empty. The server's date
// becomes the new token only through saveSyncToken(), which the owner calls
// once the annotations are saved: changes that were fetched but not applied
// are fetched again. A failed page stalls the batch.
class AnnotationsPageBatch : public ServiceBatch
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<AnnotationsPageBatch>;

    static const unsigned int ANNOTATIONS_PAGE_BATCH_LIMIT;

    ~AnnotationsPageBatch() override;

    virtual SyncTokenMapper::TokenType getTokenType() const = 0;
    // Stores the server's date of a completed listing as the group's token;
    // nothing before the listing completed.
    void saveSyncToken();
    QString groupUuid() const { return m_groupUuid; }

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
    bool m_complete = false;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
};
