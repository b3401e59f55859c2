#pragma once

#include <QHash>

#include "data/sync/FilesSyncProcessor.h"

class GroupsSyncProcessor;
class MyPublicationsFilter;
class SyncErrorHandler;

// The file-sync processor of one group: its pending lists, the transfer
// policy from the library, group, folder and My Publications settings, and
// what an upload failure means for the rest of the sync.
class FilesSyncProcessorImpl : public FilesSyncProcessor
{
public:
    FilesSyncProcessorImpl(SyncErrorHandler *errorHandler, GroupsSyncProcessor *groupsProcessor);

    QList<RemoteFile> filesToDownload() const override;
    QList<RemoteFile> filesToUpload() const override;
    QList<RemoteFile> filesToUnlink() const override;
    void removeFileFromAllLists(const RemoteFile &file) override;
    void removeFileFromList(FilesSyncProcessor::PendingFilesActionList list,
                            const RemoteFile &file) override;
    void removeAllFilesFromList(FilesSyncProcessor::PendingFilesActionList list) override;
    void appendFileToList(FilesSyncProcessor::PendingFilesActionList list,
                          const RemoteFile &file) override;
    bool
    shouldTransferFiles(Document::Pointer document,
                        FilesSyncProcessor::UploadDownloadAttachments direction) const override;
    void reportFileUploadFailed(const RemoteFile &file, const ApiError &error) override;
    bool shouldRemoveFile(Document::Pointer document, const DocumentFile *file) const override;
    void setRemoteFilesProxy(const QSharedPointer<RemoteFilesProxy> &proxy) override;
    QSharedPointer<RemoteFilesProxy> remoteFilesProxy() override;

    // The personal library's My Publications filter; null when the groups
    // processor knows no personal library.
    MyPublicationsFilter *getMyPublicationsFilter() const;

private:
    QSharedPointer<RemoteFilesProxy> m_remoteFilesProxy;
    QHash<FilesSyncProcessor::PendingFilesActionList, QList<RemoteFile>> m_pendingLists;
    SyncErrorHandler *m_errorHandler;
    GroupsSyncProcessor *m_groupsProcessor;
};
