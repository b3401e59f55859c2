#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include "data/sync/DocumentsBaseSyncAction.h"
#include "openapi/OApiUserDocument.h"
#include "remote/ApiRequest.h"
#include "remote/RemoteDocument.h"

class OApiRequestDocuments;
class OApiRequestTrash;

// Sends one kind of local document change of one group to the server: the
// creations, changes, removals, trashings or restorings the store lists,
// one request per document with at most a few in flight. Each document
// whose request succeeded goes back to the store at once, so a later
// failure or a stopped program does not send it again.
class DocumentsBatchSyncAction : public DocumentsBaseSyncAction
{
    Q_OBJECT

public:
    DocumentsBatchSyncAction(SynchronizeJob::Action action, const QString &groupUuid,
                             DocumentsSyncProcessor *processor, SyncDriver *driver);

    void start() override;
    // Answers still on their way are the server's state: they are recorded
    // after an abort too, until the store goes (detach()).
    void abandon() override;
    int maxConcurrentRequests() const { return m_maxConcurrentRequests; }
    void setMaxConcurrentRequests(int count) { m_maxConcurrentRequests = count; }

protected:
    // The request objects of one document; a new object each call, released
    // once it reported finished.
    virtual OApiRequestDocuments *newDocumentsRequest();
    virtual OApiRequestTrash *newTrashRequest();

private slots:
    void createDocumentResult(const OApiUserDocument &newDoc,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void modifyDocumentResult(const OApiUserDocument &modifiedDoc,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void documentRemoveFailed(const ApiError &error);
    void documentActionFailed(const ApiError &error);
    void documentsResult();
    void requestFinished();

private:
    void affectDocumentsBatch();
    void affectNextDocuments(int n);
    void affectOneDocument(int index);
    int getIndexInBatch(QObject *request) const;
    // The body that creates the document's record on the service.
    static OApiUserDocument createdDocumentPayload(const RemoteDocument &record);
    // Hands one sent document back to the store.
    void reportSynced(int index);
    void affectDocumentsBatchFinished();

    QList<RemoteDocument> m_batch;
    QVector<int> m_failedIndexes;
    int m_current = -1;
    int m_running = 0;
    int m_maxConcurrentRequests = 10;
    QString m_groupUuid;
};
