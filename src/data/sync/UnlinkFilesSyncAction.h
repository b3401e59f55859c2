#pragma once

#include <QSharedPointer>

#include "data/sync/SyncAction.h"
#include "remote/ApiError.h"
#include "remote/RemoteFile.h"

class DocumentRemoteIdMapper;
class FilesSyncProcessor;
class RemoteFilesProxy;

// Deletes on the server, all at once, the files of a group's unlink list and
// takes their server ids off the attachments. A failed delete is dropped
// quietly: the attachment keeps its id and the next sync tries again.
class UnlinkFilesSyncAction : public SyncAction
{
    Q_OBJECT

public:
    UnlinkFilesSyncAction(RemoteFilesProxy *proxy,
                          const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                          DocumentRemoteIdMapper *documentRemoteIdMapper, SyncDriver *driver);

    void start() override;

private slots:
    void fileUnlinked(const RemoteFile &file);
    void fileUnlinkFailed(const RemoteFile &file, const ApiError &error);

private:
    void unlinkFiles();
    // Takes the answered entry off the list; the step ends with the last.
    void entryAnswered(const RemoteFile &file);

    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    RemoteFilesProxy *m_proxy;
    DocumentRemoteIdMapper *m_documentRemoteIdMapper;
};
