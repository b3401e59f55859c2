#pragma once

#include <QSharedPointer>

#include "data/sync/SyncAction.h"
#include "remote/ApiError.h"
#include "remote/RemoteFile.h"

class FilesSyncProcessor;
class RemoteFilesProxy;
class SyncErrorHandler;

// Works off a group's download list one file at a time and gives each
// document the downloaded file; one download serves every entry of the same
// content. A failed download never fails the sync: an unavailable service
// ends the downloads of this sync with a notice.
class DownloadFilesSyncAction : public SyncAction
{
    Q_OBJECT

public:
    DownloadFilesSyncAction(RemoteFilesProxy *proxy,
                            const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                            SyncErrorHandler *errorHandler, SyncDriver *driver);

    void start() override;

private slots:
    void fileDownloaded(const RemoteFile &file);
    void fileDownloadFailed(const RemoteFile &file, const ApiError &error);

private:
    void downloadNextFile();

    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    RemoteFilesProxy *m_proxy;
    RemoteFile m_downloadingFile;
    SyncErrorHandler *m_errorHandler;
};
