#pragma once

#include <QList>
#include <QSharedPointer>

#include "data/Document.h"
#include "remote/RemoteFile.h"

class ApiError;
class DocumentFile;
class RemoteFilesProxy;

// One group's file side of a sync: the files still to download, upload and
// delete on the server, and whether a document's files take part at all.
class FilesSyncProcessor
{
public:
    enum PendingFilesActionList { DownloadList = 0, UploadList = 1, UnlinkList = 2 };
    enum UploadDownloadAttachments { UploadAttachments = 0, DownloadAttachments = 1 };

    virtual ~FilesSyncProcessor() = default;

    virtual QList<RemoteFile> filesToDownload() const = 0;
    virtual QList<RemoteFile> filesToUpload() const = 0;
    virtual QList<RemoteFile> filesToUnlink() const = 0;
    virtual void removeFileFromAllLists(const RemoteFile &file) = 0;
    virtual void removeFileFromList(FilesSyncProcessor::PendingFilesActionList list,
                                    const RemoteFile &file)
            = 0;
    virtual void removeAllFilesFromList(FilesSyncProcessor::PendingFilesActionList list) = 0;
    // Moves the file into the list, out of any other.
    virtual void appendFileToList(FilesSyncProcessor::PendingFilesActionList list,
                                  const RemoteFile &file)
            = 0;
    virtual bool
    shouldTransferFiles(Document::Pointer document,
                        FilesSyncProcessor::UploadDownloadAttachments direction) const = 0;
    virtual void reportFileUploadFailed(const RemoteFile &file, const ApiError &error) = 0;
    // Whether an unlinked attachment is to be deleted on the server.
    virtual bool shouldRemoveFile(Document::Pointer document, const DocumentFile *file) const = 0;
    virtual void setRemoteFilesProxy(const QSharedPointer<RemoteFilesProxy> &proxy) = 0;
    virtual QSharedPointer<RemoteFilesProxy> remoteFilesProxy() = 0;
};
