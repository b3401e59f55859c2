/*
 * Keeps the pending lists of files in one hash and derives from the sync settings whether a
 * document's files may be transferred. The getters return copies, so a caller can change the lists
 * while it walks through a result. shouldTransferFiles() only answers a question and changes
 * nothing, whereas reportFileUploadFailed() may shorten the upload list or raise a notice,
 * depending on the kind of error.
 */
#include "data/sync/FilesSyncProcessorImpl.h"

#include <QDebug>

#include "data/DocumentFile.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncError.h"
#include "data/sync/SyncErrorHandler.h"
#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"

FilesSyncProcessorImpl::FilesSyncProcessorImpl(SyncErrorHandler *errorHandler,
                                               GroupsSyncProcessor *groupsProcessor)
    : m_errorHandler(errorHandler)
    , m_groupsProcessor(groupsProcessor)
{ }

QList<RemoteFile> FilesSyncProcessorImpl::filesToDownload() const
{
    // For a list that was never filled, value() gives an empty one and adds nothing to the hash.
    return m_pendingLists.value(DownloadList);
}

QList<RemoteFile> FilesSyncProcessorImpl::filesToUpload() const
{
    return m_pendingLists.value(UploadList);
}

QList<RemoteFile> FilesSyncProcessorImpl::filesToUnlink() const
{
    return m_pendingLists.value(UnlinkList);
}

void FilesSyncProcessorImpl::removeFileFromAllLists(const RemoteFile &file)
{
    // removeOne() takes out at most one equal entry per list, which is enough as long as files are
    // added through appendFileToList().
    for (auto it = m_pendingLists.begin(); it != m_pendingLists.end(); ++it)
        it.value().removeOne(file);
}

void FilesSyncProcessorImpl::removeFileFromList(FilesSyncProcessor::PendingFilesActionList list,
                                                const RemoteFile &file)
{
    auto it = m_pendingLists.find(list);
    if (it != m_pendingLists.end())
        it.value().removeOne(file);
}

void FilesSyncProcessorImpl::removeAllFilesFromList(FilesSyncProcessor::PendingFilesActionList list)
{
    auto it = m_pendingLists.find(list);
    if (it != m_pendingLists.end())
        it.value().clear();
}

void FilesSyncProcessorImpl::appendFileToList(FilesSyncProcessor::PendingFilesActionList list,
                                              const RemoteFile &file)
{
    // Removing first keeps a file in one list at a time and without duplicates. A file already in
    // the target list moves to its end.
    removeFileFromAllLists(file);
    m_pendingLists[list].append(file);
}

bool FilesSyncProcessorImpl::shouldTransferFiles(
        Document::Pointer document, FilesSyncProcessor::UploadDownloadAttachments direction) const
{
    Group *group = document ? document->group() : nullptr;
    if (!group) {
        LOG << "ASSERT: (group)";
        return false;
    }
    // This group setting restricts uploads only; downloads are judged by the settings below.
    if (direction == UploadAttachments && !group->canSyncFiles())
        return false;

    // Without a known profile no library policy was chosen: the default.
    const IProfileService::Pointer profiles = IProfileService::instance();
    const CorvantaWebProfile::Pointer profile
            = profiles ? profiles->getLocalSelfProfile() : CorvantaWebProfile::Pointer();
    const SyncedFilter::SyncPolicy libraryPolicy
            = profile ? profile->librarySyncPolicy() : SyncedFilter::SyncPolicyNotSet;
    const SyncedFilter::SyncPolicy myPublicationsPolicy
            = profile ? profile->myPublicationsSyncPolicy() : SyncedFilter::SyncPolicyNotSet;
    // The library policy comes before all others: if it forbids syncing, no group, folder or My
    // Publications setting can allow a transfer.
    if (!SyncedFilter::canSync(libraryPolicy))
        return false;

    bool inLibrary = false;
    // The walk starts at the group itself, so a document held directly by the personal library
    // matches in the first round.
    for (Filter *filter = group; filter; filter = filter->parentFilter()) {
        if (qobject_cast<LibraryGroup *>(filter)) {
            inLibrary = true;
            break;
        }
    }
    bool sync = false;
    bool download = false;
    // Outside the personal library the group's own settings are the starting point. Inside it both
    // flags start as false, and only My Publications or a folder can raise them.
    if (!inLibrary) {
        sync = SyncedFilter::canSync(group->syncPolicy());
        download = group->syncDownloadFiles();
    }

    if (document->fieldValue<int>(DocumentEnums::PrivacyField)
        == DocumentEnums::PublishedDocument) {
        if (MyPublicationsFilter *myPublications = getMyPublicationsFilter())
            download = download || myPublications->syncDownloadFiles();
        sync = sync || SyncedFilter::canSync(myPublicationsPolicy);
        // A published document is no longer judged by the library policy alone, so the result
        // comes from the collected flags.
        inLibrary = false;
    }

    // One permitting folder is enough. For a library document in two folders, the first with
    // downloads off and the second with them on, download goes from false to true and the answer
    // is true. With both off it is false, although the library policy allows syncing.
    for (Folder *folder : document->folders()) {
        inLibrary = false;
        download = download || folder->effectiveSyncDownloadFiles();
        sync = sync || SyncedFilter::canSync(folder->effectiveSyncPolicy());
        // The flags never return to false, so the remaining folders could not change the answer.
        if ((direction == DownloadAttachments && download)
            || (direction == UploadAttachments && sync))
            break;
    }

    // Still set only for a personal library document that is neither published nor in a folder.
    if (inLibrary)
        return SyncedFilter::canSync(libraryPolicy);
    if (direction == DownloadAttachments)
        return download;
    if (direction == UploadAttachments)
        return sync;
    return false;
}

void FilesSyncProcessorImpl::reportFileUploadFailed(const RemoteFile &file, const ApiError &error)
{
    switch (error.errorType()) {
    case ApiError::ClientFileContentChanged:
        qWarning() << "Not implemented yet: File attachment content change detected in"
                   << file.url.toString();
        break;
    case ApiError::OverQuota: {
        // Nothing more goes up to that group in this sync.
        auto it = m_pendingLists.find(UploadList);
        if (it == m_pendingLists.end())
            break;
        const QString groupUuid = file.remoteDocumentGroupUuid();
        QList<RemoteFile> &uploads = it.value();
        // Going backwards keeps the indexes valid. If entries 1 and 2 both belong to the group, a
        // forward walk would remove 1, move 2 into its place and step past it.
        for (int i = uploads.size() - 1; i >= 0; --i) {
            if (uploads.at(i).remoteDocumentGroupUuid() == groupUuid)
                uploads.removeAt(i);
        }
        break;
    }
    case ApiError::FileSizeLimitExceeded:
    case ApiError::ServiceUnavailable:
        // The notice leaves the upload list as it is.
        if (m_errorHandler)
            m_errorHandler->reportNonFatalError(SyncError(SynchronizeJob::UploadFiles, error));
        break;
    default:
        break;
    }
}

bool FilesSyncProcessorImpl::shouldRemoveFile(Document::Pointer document,
                                              const DocumentFile *file) const
{
    Group *group = document ? document->group() : nullptr;
    // A missing document, group or file gives false, so nothing is deleted on the server without
    // all three.
    return group && file && group->canSyncFiles() && file->isUnlinked();
}

void FilesSyncProcessorImpl::setRemoteFilesProxy(const QSharedPointer<RemoteFilesProxy> &proxy)
{
    m_remoteFilesProxy = proxy;
}

QSharedPointer<RemoteFilesProxy> FilesSyncProcessorImpl::remoteFilesProxy()
{
    return m_remoteFilesProxy;
}

MyPublicationsFilter *FilesSyncProcessorImpl::getMyPublicationsFilter() const
{
    if (!m_groupsProcessor)
        return nullptr;
    auto *library = qobject_cast<LibraryGroup *>(m_groupsProcessor->groupFromRemoteUuid(QString()));
    // The cast gives null both for a missing group and for one of another class, so this check
    // covers both.
    return library ? library->myPublicationsFilter() : nullptr;
}
