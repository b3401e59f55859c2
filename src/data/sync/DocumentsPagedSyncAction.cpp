#include "DocumentsPagedSyncAction.h"

#include "data/Group.h"
#include "data/sync/DocumentsSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "remote/OApiRequestDocuments.h"
#include "remote/OApiRequestTrash.h"
#include "remote/OpenApiConversionUtils.h"

namespace {

SyncTokenMapper::TokenType tokenTypeOf(SynchronizeJob::Action action)
{
    switch (action) {
    case SynchronizeJob::GetRemovedDocuments:
        return SyncTokenMapper::DocumentsDeleted;
    case SynchronizeJob::GetTrashedDocuments:
        return SyncTokenMapper::DocumentsTrashed;
    default:
        return SyncTokenMapper::DocumentsModified;
    }
}

} // namespace

DocumentsPagedSyncAction::DocumentsPagedSyncAction(
        SynchronizeJob::Action action, const QString &groupUuid, DocumentsSyncProcessor *processor,
        QExplicitlySharedDataPointer<SyncTokenMapper> tokenMapper, SyncDriver *driver,
        GroupsSyncProcessor *groupsProcessor)
    : DocumentsBaseSyncAction(action, processor, driver)
    , m_tokenMapper(tokenMapper)
    , m_groups({groupUuid})
    , m_groupsProcessor(groupsProcessor)
{
    qRegisterMetaType<OApiUserDocuments>("OApiUserDocuments");
    qRegisterMetaType<ApiRequest::ReplyHeaders>("ApiRequest::ReplyHeaders");
}

void DocumentsPagedSyncAction::start()
{
    processNextGroup();
}

void DocumentsPagedSyncAction::processNextGroup()
{
    if (m_groups.isEmpty()) {
        driver()->actionDone(this);
        return;
    }
    m_groupUuid = m_groups.takeFirst();
    getDocumentsInPages();
}

void DocumentsPagedSyncAction::getDocumentsInPages()
{
    // A cancelled sync ends here without a word.
    if (!inProgress())
        return;
    m_dateHeader.clear();
    m_totalCount = 0;
    m_firstPage = true;
    m_seenMarkers.clear();
    getDocumentsNextPage(QString());
}

void DocumentsPagedSyncAction::getDocumentsNextPage(const QString &marker)
{
    const QString token
            = m_tokenMapper->lastSyncTokenFromUuid(m_groupUuid, tokenTypeOf(action())).token;
    // Empty values stay out of the query.
    const Option<QString> all(QStringLiteral("all"));
    if (action() == SynchronizeJob::GetTrashedDocuments) {
        auto *request = new OApiRequestTrash;
        connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
        listenTo(request);
        connect(request, &OApiRequestTrash::getDocumentsFailed, this,
                &DocumentsPagedSyncAction::documentsError);
        connect(request, &OApiRequestTrash::getDocumentsResult, this,
                &DocumentsPagedSyncAction::getDocumentsPageResult);
        request->getDocuments(m_documentsPerPage, marker, all, m_groupUuid, token);
        return;
    }
    auto *request = new OApiRequestDocuments;
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
    listenTo(request);
    connect(request, &OApiRequestDocuments::getDocumentsFailed, this,
            &DocumentsPagedSyncAction::documentsError);
    connect(request, &OApiRequestDocuments::getDocumentsResult, this,
            &DocumentsPagedSyncAction::getDocumentsPageResult);
    if (action() == SynchronizeJob::GetRemovedDocuments)
        request->getDocuments(m_documentsPerPage, marker, QString(), m_groupUuid, QString(), token);
    else
        request->getDocuments(m_documentsPerPage, marker, all, m_groupUuid, token, QString());
}

void DocumentsPagedSyncAction::getDocumentsPageResult(const OApiUserDocuments &documents,
                                                      const ApiRequest::ReplyHeaders &replyHeaders)
{
    // Nothing of a page given before is applied again, and the listing's
    // token stays where it was.
    if (!documents.isEmpty() && m_seenMarkers.repeats(documents.last().id())) {
        documentsError(ApiPagedWalk::SeenMarkers::repeatedPageError());
        return;
    }
    if (m_firstPage) {
        m_dateHeader = replyHeaders.value(Corvanta::CaseInsensitiveString(QStringLiteral("Date")))
                               .toString();
        m_totalCount = documents.size();
        const Corvanta::CaseInsensitiveString countHeader(QStringLiteral("Corvanta-Count"));
        if (replyHeaders.contains(countHeader))
            m_totalCount = replyHeaders.value(countHeader).toInt();
        initProgress(m_totalCount);
        m_firstPage = false;
    }

    switch (action()) {
    case SynchronizeJob::GetTrashedDocuments:
        if (!m_processor->processTrashedDocuments(remoteDocumentsFromApi(documents, Trash))) {
            restartSync(QStringLiteral("failed to save updates to trashed documents"));
            return;
        }
        break;
    case SynchronizeJob::GetRemovedDocuments: {
        QList<QString> uuids;
        for (const OApiUserDocument &record : documents)
            uuids.append(record.id());
        m_processor->processRemovedDocuments(uuids);
        break;
    }
    default:
        if (!m_processor->processNewOrModifiedDocuments(
                    remoteDocumentsFromApi(documents, Library))) {
            restartSync(QStringLiteral("failed to save updates to group documents"));
            return;
        }
        break;
    }

    if (documents.isEmpty()) {
        getDocumentsAllPagesFinished();
        return;
    }
    if (m_totalCount != 0) {
        QString suffix;
        if (m_groupsProcessor && !m_groupUuid.isEmpty()) {
            if (const Group *group = m_groupsProcessor->groupFromRemoteUuid(m_groupUuid))
                suffix = tr("in group %1").arg(group->shortName(20));
        }
        incrementProgress(documents.size(), suffix);
    }
    getDocumentsNextPage(documents.last().id());
}

void DocumentsPagedSyncAction::getDocumentsAllPagesFinished()
{
    const SyncTokenMapper::TokenType type = tokenTypeOf(action());
    m_tokenMapper->setSyncTokenFromUuid(m_groupUuid, type, m_dateHeader);
    if (action() == SynchronizeJob::GetNewAndModifiedDocuments) {
        // A first listing needs no deletions made before it.
        if (SyncTokenMapper::isDefaultToken(m_tokenMapper->lastSyncTokenFromUuid(
                    m_groupUuid, SyncTokenMapper::DocumentsDeleted)))
            m_tokenMapper->setSyncTokenFromUuid(m_groupUuid, SyncTokenMapper::DocumentsDeleted,
                                                m_dateHeader);
        m_processor->documentsDownloaded(m_groupUuid);
        if (m_processor->updateSyncedDocumentConflicts()) {
            driver()->reportConflictResolutionAbortedError();
            driver()->abortSync(
                    this,
                    SyncError(SynchronizeJob::GetNewAndModifiedDocuments,
                              QStringLiteral("unresolved document metadata conflicts")));
            return;
        }
    }
    processNextGroup();
}

QList<RemoteDocument>
DocumentsPagedSyncAction::remoteDocumentsFromApi(const OApiUserDocuments &documents,
                                                 DocumentLocation location) const
{
    QList<RemoteDocument> records;
    for (const OApiUserDocument &record : documents) {
        RemoteDocument remote;
        remote.localId = 0;
        remote.remoteUuid = record.id();
        remote.trashed = location == Trash;
        remote.document = OpenApiConversionUtils::userDocumentApiToLocal(record);
        remote.document->setFieldValue(DocumentEnums::DeletionPendingField, remote.trashed);
        remote.remoteGroupUuid = m_groupUuid;
        remote.status = RemoteEnums::ObjectModified;
        remote.version = OpenApiConversionUtils::documentVersionFromApi(record);
        records.append(remote);
    }
    return records;
}

#include "moc_DocumentsPagedSyncAction.cpp"
