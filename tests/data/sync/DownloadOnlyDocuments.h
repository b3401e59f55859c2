/*
 * Answers each request for documents to send with an empty list and gives the matching update
 * calls empty bodies. Whatever else the base class declares is untouched, so a pure virtual among
 * the rest must still come from a subclass before an object can be made.
 */
#pragma once

#include "data/sync/DocumentsSyncProcessor.h"

// A documents side for the download steps' tests: the upload operations
// have nothing to send and take nothing back.
class DownloadOnlyDocuments : public DocumentsSyncProcessor
{
public:
    // Leaves no trace of the call, so a test that checks for it must override this again.
    void documentsDownloaded(const QString &) override { }
    QList<RemoteDocument> getAddedDocumentsToSync() override { return {}; }
    void addedDocumentSent(const RemoteDocument &) override { }
    void updateSyncedAddedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getModifiedDocumentsToSync() override { return {}; }
    void updateSyncedModifiedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getRemovedDocumentsToSync() override { return {}; }
    void updateSyncedRemovedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getTrashedDocumentsToSync() override { return {}; }
    void updateSyncedTrashedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getUntrashedDocumentsToSync() override { return {}; }
    void updateSyncedUntrashedDocuments(const QList<RemoteDocument> &) override { }
};
