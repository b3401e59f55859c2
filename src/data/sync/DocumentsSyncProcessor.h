#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "remote/RemoteDocument.h"

// The documents side of the synced library store, as the document download
// and upload steps see it. Each get operation returns what the matching
// upload step sends; each updateSynced operation records what the server
// accepted.
class DocumentsSyncProcessor
{
public:
    virtual ~DocumentsSyncProcessor() = default;

    virtual QStringList groupRemoteUuids() = 0;
    // False only when the page names a group or folder that the library lacks.
    virtual bool processNewOrModifiedDocuments(const QList<RemoteDocument> &documents) = 0;
    virtual void processRemovedDocuments(const QList<QString> &remoteUuids) = 0;
    virtual bool processTrashedDocuments(const QList<RemoteDocument> &documents) = 0;
    // True when documents with unresolved conflicts remain.
    virtual bool updateSyncedDocumentConflicts() = 0;
    // The group's new and changed documents were all taken in this run.
    virtual void documentsDownloaded(const QString &groupUuid) = 0;
    // The records hold the library's own documents; what a creation sends is
    // copied when its request leaves (addedDocumentSent), so that reading a
    // large batch copies nothing.
    virtual QList<RemoteDocument> getAddedDocumentsToSync() = 0;
    // The creation's request is about to leave: the record's document becomes
    // the copy that is sent. Until its answer is recorded the server may hold
    // the document.
    virtual void addedDocumentSent(RemoteDocument *document) = 0;
    virtual void updateSyncedAddedDocuments(const QList<RemoteDocument> &documents) = 0;
    virtual QList<RemoteDocument> getModifiedDocumentsToSync() = 0;
    virtual void updateSyncedModifiedDocuments(const QList<RemoteDocument> &documents) = 0;
    virtual QList<RemoteDocument> getRemovedDocumentsToSync() = 0;
    virtual void updateSyncedRemovedDocuments(const QList<RemoteDocument> &documents) = 0;
    virtual QList<RemoteDocument> getTrashedDocumentsToSync() = 0;
    // The move into the trash (or out of it) is under way: until its answer
    // is recorded the server may hold that state.
    virtual void trashMoveSent(const RemoteDocument &document, bool inTrash) = 0;
    virtual void updateSyncedTrashedDocuments(const QList<RemoteDocument> &documents) = 0;
    virtual QList<RemoteDocument> getUntrashedDocumentsToSync() = 0;
    virtual void updateSyncedUntrashedDocuments(const QList<RemoteDocument> &documents) = 0;
};
