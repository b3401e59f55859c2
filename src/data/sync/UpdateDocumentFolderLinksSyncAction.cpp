/*
 * Works through a list of document-folder links, sending each as a put or a remove request. The
 * action number given at construction picks the direction, both for the list that start takes and
 * for the request sent. Each successful answer updates the local link through the folders
 * processor and then starts the next request, so requests never overlap. An empty list ends the
 * step.
 */
#include "data/sync/UpdateDocumentFolderLinksSyncAction.h"

#include "data/sync/FoldersSyncProcessor.h"
#include "remote/OApiRequestFolders.h"

UpdateDocumentFolderLinksSyncAction::UpdateDocumentFolderLinksSyncAction(
        GroupsSyncProcessor *groupsProcessor, const QString &groupUuid,
        FoldersSyncProcessor *foldersProcessor, SyncDriver *driver, SynchronizeJob::Action action)
    : FoldersSyncAction(driver, action)
    , m_foldersProcessor(foldersProcessor)
    , m_groupUuid(groupUuid)
{
    Q_UNUSED(groupsProcessor)
}

void UpdateDocumentFolderLinksSyncAction::start()
{
    // The list is taken once, so links changed locally while the step runs are not picked up by
    // it.
    m_links = putting() ? m_foldersProcessor->documentFoldersToCreate(m_groupUuid)
                        : m_foldersProcessor->documentFoldersToRemove(m_groupUuid);
    initProgress(m_links.size());
    processNextLink();
}

void UpdateDocumentFolderLinksSyncAction::processNextLink()
{
    if (m_links.isEmpty()) {
        done();
        return;
    }
    const DocumentFolderMapper::Link link = m_links.takeFirst();
    const QString documentUuid = m_foldersProcessor->remoteUuidFromDocumentLocalId(link.documentId);
    const QString folderUuid = m_foldersProcessor->remoteIdFromFolder(link.folderId);
    if (documentUuid.isEmpty() || folderUuid.isEmpty()) {
        // Its document or folder was deleted here (or lost its server id)
        // since the list was made: the link waits, as it would have then.
        incrementProgress(1, QString());
        // No request went out for this link, so no answer will move the list on; the call has to
        // come from here.
        processNextLink();
        return;
    }
    auto *request = new OApiRequestFolders;
    // Deletion is deferred to the event loop, so the request outlives the slots still running for
    // its signals.
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
    listenTo(request);
    m_link = link;
    if (putting()) {
        connect(request, &OApiRequestFolders::putDocumentIntoFolderResult, this,
                &UpdateDocumentFolderLinksSyncAction::linkUpdated);
        connect(request, &OApiRequestFolders::putDocumentIntoFolderFailed, this,
                &UpdateDocumentFolderLinksSyncAction::linkUpdateFailed);
        OApiObjectId id;
        id.setId(documentUuid);
        request->putDocumentIntoFolder(folderUuid, id);
    } else {
        connect(request, &OApiRequestFolders::removeDocumentFromFolderResult, this,
                &UpdateDocumentFolderLinksSyncAction::linkUpdated);
        connect(request, &OApiRequestFolders::removeDocumentFromFolderFailed, this,
                &UpdateDocumentFolderLinksSyncAction::linkUpdateFailed);
        request->removeDocumentFromFolder(folderUuid, documentUuid);
    }
}

void UpdateDocumentFolderLinksSyncAction::linkUpdated()
{
    if (m_link.hasValue()) {
        const DocumentFolderMapper::Link link = m_link.value();
        // A link that was put stays in the local data as unmodified, while a removed one is now
        // deleted locally too.
        if (putting())
            m_foldersProcessor->markDocumentFolderAsUnmodified(link.documentId, link.folderId);
        else
            m_foldersProcessor->deleteDocumentFolder(link.documentId, link.folderId);
    }
    incrementProgress(1, QString());
    processNextLink();
}

void UpdateDocumentFolderLinksSyncAction::linkUpdateFailed(const ApiError &error)
{
    // The server already holds what was asked for.
    if (error.networkError().httpStatus() == 409) {
        linkUpdated();
        return;
    }
    // A link to take away that the server no longer holds (an earlier answer
    // was cut off, or its folder is gone there) is taken away already.
    if (!putting() && error.networkError().httpStatus() == 404) {
        // Only a removal gets here: a 404 to a put goes on to fail. A 409 above counts as success
        // in both directions.
        linkUpdated();
        return;
    }
    // processNextLink is not called on this path, so the links still in m_links are not sent from
    // here.
    fail(error);
}

#include "moc_UpdateDocumentFolderLinksSyncAction.cpp"
