#pragma once

#include <QHash>

#include "data/sync/GetFilesSinceAction.h"
#include "remote/ApiError.h"

class GroupsSyncProcessor;

// Brings the attachments added on the server to a group since its
// FilesAdded token into the library and queues their downloads. A file of a
// document this library has not got restarts the sync once, so the
// documents are fetched first; in the restarted run such a file is skipped.
class GetAddedFilesSinceSyncAction : public GetFilesSinceAction
{
    Q_OBJECT

public:
    GetAddedFilesSinceSyncAction(RemoteFilesProxy *proxy,
                                 DocumentFileDatabaseOperations *documentFileDatabaseOperations,
                                 const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                                 GroupsSyncProcessor *groupsSyncProcessor,
                                 SyncTokenMapper::Pointer syncTokenMapper, SyncDriver *driver,
                                 const QString &groupUuid);

    void start() override;
    // Server document uuid to local document id, for every synced document.
    void buildDocumentIdConvertTable();

private slots:
    void processGroup();
    void getFilesAddedSinceFailed(const ApiError &apiError);

private:
    // Whether this sync was already restarted for a file of a document
    // missing here; kept on the sync job, which outlives the restart.
    bool restartedForUnsyncedDocument() const;

    QHash<QString, int> m_idConvertToLocalId;
    GroupsSyncProcessor *m_groupsSyncProcessor;
};
