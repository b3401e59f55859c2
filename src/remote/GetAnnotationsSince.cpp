#include "remote/GetAnnotationsSince.h"

#include "remote/OApiRequestAnnotations.h"
#include "shared/eventloop/MappingIterator.h"

GetAnnotationsSince::Pointer
GetAnnotationsSince::create(const QStringList &groupUuids,
                            QExplicitlySharedDataPointer<SyncTokenMapper> tokenMapper, Query query,
                            QObject *parent)
{
    return Pointer(new GetAnnotationsSince(groupUuids, tokenMapper, query, parent));
}

GetAnnotationsSince::GetAnnotationsSince(const QStringList &groupUuids,
                                         QExplicitlySharedDataPointer<SyncTokenMapper> tokenMapper,
                                         Query query, QObject *parent)
    : QObject(parent)
    , m_tokenMapper(tokenMapper)
    , m_groupIterator(new MappingIterator)
    , m_request(new OApiRequestAnnotations)
    , m_query(query)
    , m_groupUuids(groupUuids)
{
    qRegisterMetaType<OApiAnnotationsListResult>("OApiAnnotationsListResult");
    qRegisterMetaType<QList<OApiAnnotationResult>>("QList<OApiAnnotationResult>");
    connect(m_groupIterator.data(), &MappingIterator::finished, this,
            &GetAnnotationsSince::allGroupsProcessed, Qt::QueuedConnection);
    connect(m_request.data(), &OApiRequestAnnotations::getAnnotationsResult, this,
            &GetAnnotationsSince::annotationsReceived, Qt::QueuedConnection);
    connect(m_request.data(), &OApiRequestAnnotations::getAnnotationsFailed, this,
            &GetAnnotationsSince::annotationsFromServerFailed, Qt::QueuedConnection);
}

GetAnnotationsSince::~GetAnnotationsSince() = default;

SyncTokenMapper::TokenType GetAnnotationsSince::tokenForQuery(Query query)
{
    return query == Deleted ? SyncTokenMapper::AnnotationsDeleted
                            : SyncTokenMapper::AnnotationsModified;
}

void GetAnnotationsSince::start()
{
    m_processed = 0;
    m_total = 0;
    m_groupIterator->start(m_groupUuids,
                           [this](const QVariant &uuid) { getFromGroup(uuid.toString()); });
}

void GetAnnotationsSince::getFromGroup(const QString &groupUuid)
{
    m_serverDate.clear();
    m_groupUuid = groupUuid;
    m_groupToken = m_tokenMapper->lastSyncTokenFromUuid(groupUuid, tokenForQuery(m_query)).token;
    m_pagination.reset(new OpenApiPagination<OApiAnnotationResult>(
            [this](const OApiAnnotationResult &last) {
                getGroupPage(m_groupUuid, last.id(), m_groupToken);
            },
            [this] { getFromGroupFinished(); },
            [this](const ApiError &error) { emit annotationsFromServerFailed(error); }));
    getGroupPage(groupUuid, QString(), m_groupToken);
}

void GetAnnotationsSince::getGroupPage(const QString &groupUuid, const QString &marker,
                                       const QString &token)
{
    // Empty options are left out of the query by the request.
    const bool modified = m_query == Modified;
    m_request->getAnnotations(groupUuid, m_pageSize, marker, modified ? QString() : token,
                              modified ? token : QString(), true);
}

void GetAnnotationsSince::annotationsReceived(const OApiAnnotationsListResult &result,
                                              const ApiRequest::ReplyHeaders &replyHeaders)
{
    if (m_serverDate.isEmpty()) {
        m_serverDate = replyHeaders.value(QStringLiteral("date")).toString();
        m_processed = 0;
        m_total = 0;
    }
    m_processed += result.size();
    m_total += result.size();
    emit progressChanged(m_processed, m_total);
    for (const OApiAnnotationResult &annotation : result)
        m_annotations.append(annotation);
    m_pagination->receivedPage(result);
}

void GetAnnotationsSince::getFromGroupFinished()
{
    m_groupTokens.append({m_groupUuid, tokenForQuery(m_query), m_serverDate});
    // From the event loop: the next group replaces the paging driver that
    // is calling us.
    QMetaObject::invokeMethod(m_groupIterator.data(), &MappingIterator::next, Qt::QueuedConnection);
}

void GetAnnotationsSince::allGroupsProcessed()
{
    emit annotationsFromServer(m_annotations);
}

void GetAnnotationsSince::saveAllTokens()
{
    for (const GroupUuidToken &token : qAsConst(m_groupTokens)) {
        m_tokenMapper->setSyncTokenFromUuid(token.groupUuid, token.tokenType, token.dateHeader);
        if (token.tokenType == SyncTokenMapper::AnnotationsModified
            && SyncTokenMapper::isDefaultToken(m_tokenMapper->lastSyncTokenFromUuid(
                    token.groupUuid, SyncTokenMapper::AnnotationsDeleted)))
            m_tokenMapper->setSyncTokenFromUuid(
                    token.groupUuid, SyncTokenMapper::AnnotationsDeleted, token.dateHeader);
    }
    m_groupTokens.clear();
}

#include "moc_GetAnnotationsSince.cpp"
