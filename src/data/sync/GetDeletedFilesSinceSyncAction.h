#pragma once

#include "data/sync/GetFilesSinceAction.h"
#include "remote/ApiError.h"

// Takes the attachments deleted on the server since a group's FilesDeleted
// token off the group's pending lists and out of the library. A failure
// skips the group, its token unchanged.
class GetDeletedFilesSinceSyncAction : public GetFilesSinceAction
{
    Q_OBJECT

public:
    GetDeletedFilesSinceSyncAction(RemoteFilesProxy *proxy,
                                   DocumentFileDatabaseOperations *documentFileDatabaseOperations,
                                   const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                                   SyncTokenMapper::Pointer syncTokenMapper, SyncDriver *driver,
                                   const QString &groupUuid);

    void start() override;

private slots:
    void processGroup();
    void getFilesDeletedSinceFailed(const ApiError &apiError);
};
