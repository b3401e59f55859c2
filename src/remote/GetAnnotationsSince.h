#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>
#include <QScopedPointer>
#include <QSharedData>
#include <QStringList>

#include "data/SyncTokenMapper.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationsListResult.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "remote/OpenApiPagination.h"

class MappingIterator;
class OApiRequestAnnotations;

// Downloads, group after group, every annotation changed (or removed) since
// the group's token and remembers each group's server date as its next
// token; the owner stores those with saveAllTokens() once it applied the
// annotations. Used once: create, start, then saveAllTokens.
class GetAnnotationsSince : public QObject, public QSharedData
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<GetAnnotationsSince>;

    enum Query { Deleted = 0, Modified = 1 };
    Q_ENUM(Query)

    struct GroupUuidToken
    {
        QString groupUuid;
        SyncTokenMapper::TokenType tokenType = SyncTokenMapper::Unknown;
        QString dateHeader;
    };

    static Pointer create(const QStringList &groupUuids,
                          QExplicitlySharedDataPointer<SyncTokenMapper> tokenMapper, Query query,
                          QObject *parent = nullptr);
    ~GetAnnotationsSince() override;

    void setAnnotationsPerPage(int count) { m_pageSize = count; }
    Query query() const { return m_query; }

    void start();
    // A modified walk also starts a group's deleted token when it has none.
    void saveAllTokens();

    static SyncTokenMapper::TokenType tokenForQuery(Query query);

signals:
    void annotationsFromServer(QList<OApiAnnotationResult> annotations);
    void annotationsFromServerFailed(ApiError apiError);
    void progressChanged(int processed, int total);

private slots:
    void annotationsReceived(const OApiAnnotationsListResult &result,
                             const ApiRequest::ReplyHeaders &replyHeaders);
    void allGroupsProcessed();

private:
    GetAnnotationsSince(const QStringList &groupUuids,
                        QExplicitlySharedDataPointer<SyncTokenMapper> tokenMapper, Query query,
                        QObject *parent);

    void getFromGroup(const QString &groupUuid);
    void getGroupPage(const QString &groupUuid, const QString &marker, const QString &token);
    void getFromGroupFinished();

    QExplicitlySharedDataPointer<SyncTokenMapper> m_tokenMapper;
    QScopedPointer<MappingIterator> m_groupIterator;
    QScopedPointer<OpenApiPagination<OApiAnnotationResult>> m_pagination;
    QScopedPointer<OApiRequestAnnotations> m_request;
    QString m_groupUuid;
    QString m_groupToken;
    QString m_serverDate;
    Query m_query;
    QList<OApiAnnotationResult> m_annotations;
    QList<GroupUuidToken> m_groupTokens;
    int m_pageSize = 200;
    QStringList m_groupUuids;
    int m_processed = 0;
    int m_total = 0;
};
