#pragma once

#include <QSharedPointer>

#include "data/sync/SyncAction.h"
#include "remote/ApiError.h"
#include "remote/RemoteFile.h"

class DocumentRemoteIdMapper;
class FilesSyncProcessor;
class GroupsSyncProcessor;
class RemoteFilesProxy;

// Works off a group's upload list one file at a time and records the
// server's file id on every attachment of that content in the document.
// Failures about the file itself skip it; any other failure is the step's.
class UploadFilesSyncAction : public SyncAction
{
    Q_OBJECT

public:
    UploadFilesSyncAction(RemoteFilesProxy *proxy,
                          const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                          DocumentRemoteIdMapper *documentRemoteIdMapper,
                          GroupsSyncProcessor *groupsSyncProcessor, SyncDriver *driver);

    void start() override;

private slots:
    void fileUploaded(const RemoteFile &file);
    void fileUploadFailed(const RemoteFile &file, const ApiError &error);

private:
    void uploadNextFile();

    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    RemoteFilesProxy *m_proxy;
    GroupsSyncProcessor *m_groupsSyncProcessor;
    RemoteFile m_uploadingFile;
};
