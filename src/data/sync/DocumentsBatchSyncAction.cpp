#include "DocumentsBatchSyncAction.h"

#include <QCoreApplication>
#include <QDateTime>

#include "data/sync/DocumentsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "remote/OApiRequestDocuments.h"
#include "remote/OApiRequestTrash.h"
#include "remote/OpenApiConversionUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/DateUtils.h"

namespace {

const char *const docIndexProperty = "doc_index";

// The server refuses a change when its copy changed after this time.
Option<QString> ifUnmodifiedSince(qint64 version)
{
    if (version <= 0)
        return {};
    return DateUtils::toRFC822(QDateTime::fromMSecsSinceEpoch(version).toTimeSpec(Qt::UTC));
}

} // namespace

DocumentsBatchSyncAction::DocumentsBatchSyncAction(SynchronizeJob::Action action,
                                                   const QString &groupUuid,
                                                   DocumentsSyncProcessor *processor,
                                                   SyncDriver *driver)
    : DocumentsBaseSyncAction(action, processor, driver)
    , m_groupUuid(groupUuid)
{
    qRegisterMetaType<OApiUserDocument>("OApiUserDocument");
    qRegisterMetaType<ApiRequest::ReplyHeaders>("ApiRequest::ReplyHeaders");
}

void DocumentsBatchSyncAction::start()
{
    affectDocumentsBatch();
}

OApiRequestDocuments *DocumentsBatchSyncAction::newDocumentsRequest()
{
    return new OApiRequestDocuments;
}

OApiRequestTrash *DocumentsBatchSyncAction::newTrashRequest()
{
    return new OApiRequestTrash;
}

void DocumentsBatchSyncAction::affectDocumentsBatch()
{
    if (!inProgress())
        return;
    m_batch.clear();
    m_failedIndexes.clear();
    m_current = -1;
    m_running = 0;
    switch (action()) {
    case SynchronizeJob::CreateDocuments:
        m_batch = m_processor->getAddedDocumentsToSync();
        break;
    case SynchronizeJob::ModifyDocuments:
        m_batch = m_processor->getModifiedDocumentsToSync();
        break;
    case SynchronizeJob::RemoveDocuments:
        m_batch = m_processor->getRemovedDocumentsToSync();
        break;
    case SynchronizeJob::TrashDocuments:
        m_batch = m_processor->getTrashedDocumentsToSync();
        break;
    case SynchronizeJob::UntrashDocuments:
        m_batch = m_processor->getUntrashedDocumentsToSync();
        break;
    default:
        break;
    }
    for (auto it = m_batch.begin(); it != m_batch.end();) {
        if (it->remoteGroupUuid != m_groupUuid)
            it = m_batch.erase(it);
        else
            ++it;
    }
    if (m_batch.isEmpty()) {
        driver()->actionDone(this);
        return;
    }
    initProgress(m_batch.size());
    affectNextDocuments(m_maxConcurrentRequests);
}

void DocumentsBatchSyncAction::affectNextDocuments(int n)
{
    // A failed or cancelled run sends nothing more.
    if (!inProgress())
        return;
    for (int i = 0; i < n; ++i) {
        ++m_current;
        if (m_current >= m_batch.size())
            return;
        affectOneDocument(m_current);
        incrementProgress(1, QString());
    }
}

void DocumentsBatchSyncAction::affectOneDocument(int index)
{
    ++m_running;
    RemoteDocument &record = m_batch[index];
    const bool trashResource = action() == SynchronizeJob::UntrashDocuments
            || (action() == SynchronizeJob::RemoveDocuments && record.trashed);
    OpenApiRequest *request = nullptr;
    OApiRequestDocuments *documents = nullptr;
    OApiRequestTrash *trash = nullptr;
    if (trashResource)
        request = trash = newTrashRequest();
    else
        request = documents = newDocumentsRequest();
    request->setProperty(docIndexProperty, index);
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
    connect(request, &ApiRequest::finished, this, &DocumentsBatchSyncAction::requestFinished);
    listenTo(request);

    switch (action()) {
    case SynchronizeJob::CreateDocuments:
        connect(documents, &OApiRequestDocuments::createDocumentFailed, this,
                &DocumentsBatchSyncAction::documentActionFailed);
        connect(documents, &OApiRequestDocuments::createDocumentResult, this,
                &DocumentsBatchSyncAction::createDocumentResult);
        m_processor->addedDocumentSent(&record);
        documents->createDocument(createdDocumentPayload(record));
        break;
    case SynchronizeJob::ModifyDocuments:
        connect(documents, &OApiRequestDocuments::updateDocumentFailed, this,
                &DocumentsBatchSyncAction::documentActionFailed);
        connect(documents, &OApiRequestDocuments::updateDocumentResult, this,
                &DocumentsBatchSyncAction::modifyDocumentResult);
        documents->updateDocument(record.payload, record.remoteUuid,
                                  ifUnmodifiedSince(record.version));
        break;
    case SynchronizeJob::RemoveDocuments:
        if (trash) {
            connect(trash, &OApiRequestTrash::deleteDocumentFailed, this,
                    &DocumentsBatchSyncAction::documentRemoveFailed);
            connect(trash, &OApiRequestTrash::deleteDocumentResult, this,
                    &DocumentsBatchSyncAction::documentsResult);
            trash->deleteDocument(record.remoteUuid);
        } else {
            connect(documents, &OApiRequestDocuments::deleteDocumentFailed, this,
                    &DocumentsBatchSyncAction::documentRemoveFailed);
            connect(documents, &OApiRequestDocuments::deleteDocumentResult, this,
                    &DocumentsBatchSyncAction::documentsResult);
            documents->deleteDocument(record.remoteUuid);
        }
        break;
    case SynchronizeJob::TrashDocuments:
        connect(documents, &OApiRequestDocuments::trashDocumentFailed, this,
                &DocumentsBatchSyncAction::documentActionFailed);
        connect(documents, &OApiRequestDocuments::trashDocumentResult, this,
                &DocumentsBatchSyncAction::documentsResult);
        m_processor->trashMoveSent(record, true);
        documents->trashDocument(record.remoteUuid);
        break;
    case SynchronizeJob::UntrashDocuments:
        connect(trash, &OApiRequestTrash::restoreDocumentFailed, this,
                &DocumentsBatchSyncAction::documentActionFailed);
        connect(trash, &OApiRequestTrash::restoreDocumentResult, this,
                &DocumentsBatchSyncAction::documentsResult);
        m_processor->trashMoveSent(record, false);
        trash->restoreDocument(record.remoteUuid);
        break;
    default:
        break;
    }
}

OApiUserDocument DocumentsBatchSyncAction::createdDocumentPayload(const RemoteDocument &record)
{
    OApiUserDocument payload
            = OpenApiConversionUtils::userDocumentLocalToApi(record.document, record.remoteGroupUuid);
    // A new record on the service starts from the time the document was
    // added here, so that every machine shows the same one.
    const QDateTime added = record.document
            ? record.document->fieldValue<QDateTime>(DocumentEnums::AddedField)
            : QDateTime();
    if (added.isValid())
        payload.setCreated(DateUtils::toISO8601(added.toUTC()));
    return payload;
}

int DocumentsBatchSyncAction::getIndexInBatch(QObject *request) const
{
    bool ok = false;
    const int index = request ? request->property(docIndexProperty).toInt(&ok) : -1;
    return ok && index >= 0 && index < m_batch.size() ? index : -1;
}

void DocumentsBatchSyncAction::createDocumentResult(const OApiUserDocument &newDoc,
                                                    const ApiRequest::ReplyHeaders &)
{
    const int index = getIndexInBatch(sender());
    if (index >= 0) {
        RemoteDocument &record = m_batch[index];
        record.remoteUuid = newDoc.id();
        record.version = OpenApiConversionUtils::documentVersionFromApi(newDoc);
        if (record.document && newDoc.createdHasValue())
            record.document->setFieldValue(DocumentEnums::AddedField,
                                           DateUtils::fromISO8601(newDoc.created()));
        reportSynced(index);
    }
    affectNextDocuments(1);
}

void DocumentsBatchSyncAction::modifyDocumentResult(const OApiUserDocument &modifiedDoc,
                                                    const ApiRequest::ReplyHeaders &)
{
    const int index = getIndexInBatch(sender());
    if (index >= 0) {
        RemoteDocument &record = m_batch[index];
        record.version = OpenApiConversionUtils::documentVersionFromApi(modifiedDoc);
        reportSynced(index);
    }
    affectNextDocuments(1);
}

void DocumentsBatchSyncAction::documentsResult()
{
    const int index = getIndexInBatch(sender());
    if (index >= 0)
        reportSynced(index);
    affectNextDocuments(1);
}

void DocumentsBatchSyncAction::documentRemoveFailed(const ApiError &error)
{
    if (error.httpStatus().hasValue() && error.httpStatus().value() == 404) {
        // Not on the side of the trash asked: when the last trash move's
        // answer was lost, the document may lie on the other side.
        const int index = getIndexInBatch(sender());
        if (index >= 0 && m_batch.at(index).trashStateUnconfirmed) {
            // A stopped run leaves the removal to the next sync.
            if (inProgress()) {
                RemoteDocument &record = m_batch[index];
                record.trashStateUnconfirmed = false;
                record.trashed = !record.trashed;
                affectOneDocument(index);
            }
            return;
        }
        // Already gone on the server: the removal is done.
        documentsResult();
        return;
    }
    documentActionFailed(error);
}

void DocumentsBatchSyncAction::documentActionFailed(const ApiError &error)
{
    if (!inProgress())
        return;
    if (!driver()->actionError(this, error)) {
        // Every document answered before stays recorded.
        documentsError(error);
        return;
    }
    const int index = getIndexInBatch(sender());
    if (index >= 0)
        m_failedIndexes.append(index);
    affectNextDocuments(1);
}

void DocumentsBatchSyncAction::reportSynced(int index)
{
    // An answer that arrives after the run was stopped is still the
    // server's state: recording it keeps the next sync from sending it again.
    const QList<RemoteDocument> synced {m_batch.at(index)};
    switch (action()) {
    case SynchronizeJob::CreateDocuments:
        m_processor->updateSyncedAddedDocuments(synced);
        break;
    case SynchronizeJob::ModifyDocuments:
        m_processor->updateSyncedModifiedDocuments(synced);
        break;
    case SynchronizeJob::RemoveDocuments:
        m_processor->updateSyncedRemovedDocuments(synced);
        break;
    case SynchronizeJob::TrashDocuments:
        m_processor->updateSyncedTrashedDocuments(synced);
        break;
    case SynchronizeJob::UntrashDocuments:
        m_processor->updateSyncedUntrashedDocuments(synced);
        break;
    default:
        break;
    }
}

void DocumentsBatchSyncAction::abandon()
{
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void DocumentsBatchSyncAction::requestFinished()
{
    --m_running;
    if (m_running == 0 && m_current >= m_batch.size())
        affectDocumentsBatchFinished();
}

void DocumentsBatchSyncAction::affectDocumentsBatchFinished()
{
    if (!inProgress())
        return;
    if (!m_failedIndexes.isEmpty())
        LOG << m_failedIndexes.size() << "document changes of action" << int(action())
            << "stay for the next sync";
    done();
}

#include "moc_DocumentsBatchSyncAction.cpp"
