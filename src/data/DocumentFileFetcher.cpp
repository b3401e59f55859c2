/*
 * Opens attachments from disk when it can and downloads them otherwise, for opening, plain
 * fetching or copying to another document. startDownload() hands the request to the proxy and
 * keeps a job in m_downloads; the proxy's later report is matched to that job, which leaves the
 * list before the result is handled. A downloaded file is recorded on its document first, then
 * copied or opened as the job says. setUserAccount() must run before any download, since it
 * creates the proxy. The finished signal is held back while m_downloads still has entries.
 */
#include "data/DocumentFileFetcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/DocumentFileInfo.h"
#include "data/sync/SyncError.h"
#include "data/sync/SyncNotification.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/system/DesktopServices.h"
#include "shared/utils/FileTypeDetector.h"

namespace {

constexpr QFileDevice::Permissions documentFileFetcherExecutePermissions = QFileDevice::ExeOwner
        | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Files of shared groups come from other people: a click on an attachment
// must open it, never run it. The desktop runs a file with execute
// permission and a launcher file rather than opening them.
bool documentFileFetcherWouldRun(const QString &path)
{
    // The suffix is what follows the last dot, so a name like report.pdf.Desktop is caught too.
    // One execute bit, whoever it belongs to, is enough.
    const QFileInfo info(path);
    return (info.permissions() & documentFileFetcherExecutePermissions)
            || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

} // namespace

DocumentFileFetcher::DocumentFileFetcher(Organizer *organizer, QObject *parent)
    : QObject(parent)
    , m_organizer(organizer)
{
    qRegisterMetaType<DocumentFileFetcher::ViewerType>("DocumentFileFetcher::ViewerType");
    // The signals' arguments, for queued connections and their receivers.
    qRegisterMetaType<QSharedPointer<SyncNotification>>();
    qRegisterMetaType<DocumentFile>();
    qRegisterMetaType<Document::Pointer>();
    qRegisterMetaType<WorkerJob::Pointer>();
}

DocumentFileFetcher::~DocumentFileFetcher() = default;

void DocumentFileFetcher::setUserAccount(const Account &)
{
    // The proxy is created once. A later call leaves it in place, because downloads under way
    // report through its connections.
    if (m_remoteFilesProxy) {
        LOG << "Unable to setUserAccount() in DownloadFileFetcher";
        return;
    }
    m_remoteFilesProxy = new RemoteFilesProxy(this);
    m_remoteFilesProxy->setOrganizer(m_organizer);
    connect(m_remoteFilesProxy, &RemoteFilesProxy::got, this, &DocumentFileFetcher::gotFile);
    // The overload that carries the RemoteFile is chosen, as getFileFailed() needs it to find the
    // job.
    connect(m_remoteFilesProxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::getFailed), this,
            &DocumentFileFetcher::getFileFailed);
    connect(m_remoteFilesProxy, &RemoteFilesProxy::dataFetched, this,
            &DocumentFileFetcher::getFileProgress);
}

void DocumentFileFetcher::enableAutoDelete()
{
    // deleteLater() waits for the event loop, so the method that emits finished can still return
    // through this object.
    connect(this, &DocumentFileFetcher::finished, this, &QObject::deleteLater);
}

void DocumentFileFetcher::cancel()
{
    // Jobs stay in m_downloads until the proxy reports on them. A file that arrives all the same
    // is recorded on its document, but neither copied nor opened.
    for (const DownloadFileJob::Pointer &job : qAsConst(m_downloads))
        job->cancel();
}

void DocumentFileFetcher::open(Document::Pointer document, DocumentFileFetcher::ViewerType viewer)
{
    if (!document) {
        reportBrokenLink(QUrl());
        return;
    }
    const DocumentFileInfo info(document);
    if (info.hasLocalFiles()) {
        // The remembered state may be out of date, so it is checked anew on this copy; the
        // document's own entry is not touched here.
        DocumentFile file = info.primaryLocalFile();
        file.updateStatus();
        openLocalFile(file, document, viewer);
    } else if (info.hasRemoteFiles()) {
        // Remembered because the file is opened only later, from completeDownload().
        m_viewer = viewer;
        startDownload(info.primaryRemoteFile(), document, Document::Pointer(), true);
    } else {
        const QList<DocumentFile> files = document->files();
        reportBrokenLink(files.isEmpty() ? QUrl() : files.first().localFile());
    }
}

void DocumentFileFetcher::open(Document::Pointer document, DocumentFile file,
                               DocumentFileFetcher::ViewerType viewer)
{
    // This goes by the last check, and openLocalFile() looks at the disk again. A Broken file that
    // has a remote uuid or catalog id is downloaded anew.
    if (file.localFileState() == DocumentFile::Set) {
        openLocalFile(file, document, viewer);
    } else if (file.remoteFileUuid().isEmpty() && file.catalogDocumentId().isEmpty()) {
        reportBrokenLink(file.localFile());
    } else {
        m_viewer = viewer;
        startDownload(file, document, Document::Pointer(), true);
    }
}

void DocumentFileFetcher::fetch(Document::Pointer document, DocumentFile file)
{
    if (file.remoteFileUuid().isEmpty() && file.catalogDocumentId().isEmpty())
        reportBrokenLink(file.localFile());
    else
        startDownload(file, document, Document::Pointer(), false);
}

void DocumentFileFetcher::copyFiles(Document::Pointer sourceDocument,
                                    Document::Pointer destDocument)
{
    // Each file travels with the document it came from, since that is the document the download is
    // recorded on.
    QList<QPair<DocumentFile, Document::Pointer>> attachments;
    if (sourceDocument) {
        const QList<DocumentFile> files = sourceDocument->files();
        for (const DocumentFile &file : files)
            attachments.append(qMakePair(file, sourceDocument));
    }
    copyFiles(attachments, destDocument);
}

void DocumentFileFetcher::copyFiles(QList<QPair<DocumentFile, Document::Pointer>> attachments,
                                    Document::Pointer destDocument)
{
    for (const auto &attachment : qAsConst(attachments)) {
        const DocumentFile &file = attachment.first;
        // Of a file present here, one only on the service and one there but restricted, just the
        // second is downloaded. A given destDocument takes precedence over the open flag in
        // completeDownload(), so the file is copied rather than opened.
        if (file.localFileState() != DocumentFile::Set
            && file.remoteFileState() == DocumentFile::Set && !file.isDownloadRestricted())
            startDownload(file, attachment.second, destDocument, true);
    }
}

void DocumentFileFetcher::openLocalFile(const DocumentFile &file, Document::Pointer document,
                                        ViewerType viewer)
{
    // Links are resolved first, so the checks below judge the real file and not the name of a link
    // to it. The result is empty when the file does not exist.
    const QString path = QFileInfo(file.localFilePath()).canonicalFilePath();
    // The internal viewer gets the file without the desktop being involved, so the check for files
    // the desktop would run comes only after this branch.
    if (viewer == InternalViewer && !path.isEmpty()
        && FileTypeDetector().detectFileType(path) == FileTypeDetector::Pdf) {
        emit fileForInternalViewer(file, document);
    } else if (!QFile::exists(path)) {
        reportBrokenLink(QUrl::fromLocalFile(path));
        if (document)
            document->updateFilesStatus();
        // The failure has been reported already; going on would emit fileOpened as well.
        return;
    } else if (documentFileFetcherWouldRun(path)) {
        LOG << "Not handing" << path << "to the desktop: it would be run, not opened";
        reportBrokenLink(QUrl::fromLocalFile(path));
        return;
    } else {
        DesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    emit fileOpened();
    emitFinishedWhenIdle();
}

void DocumentFileFetcher::reportBrokenLink(const QUrl &url)
{
    // Decoded for reading: my%20file.pdf is shown as "my file.pdf".
    const QString path = QDir::toNativeSeparators(url.path(QUrl::FullyDecoded));
    const QString detail = path.isEmpty() ? QString() : tr("Could not open '%1'").arg(path);
    // The arrow is put in for %1, giving "File → Add Files" without being part of the text to
    // translate.
    const QString message = tr("Unable to open this file. If you have a copy of this file on "
                               "your computer you can import it via File %1 Add Files.")
                                    .arg(QChar(0x2192));
    QSharedPointer<SyncNotification> notification(new SyncNotification(
            SyncNotification::Unknown, message, detail, SyncNotification::UserWarningNotFatal,
            SyncNotification::CorvantaProvider));
    emit fileOpenFailed(notification);
    emitFinishedWhenIdle();
}

void DocumentFileFetcher::startDownload(const DocumentFile &file, Document::Pointer document,
                                        Document::Pointer target, bool openAfterDownload)
{
    if (!m_remoteFilesProxy) {
        LOG << "Cannot download file - no download proxy";
        return;
    }
    // Document, hash, uuid and catalog id are what downloadIndexFor() compares when the report
    // comes back, so all four must be filled in here.
    RemoteFile remoteFile;
    remoteFile.document = document;
    remoteFile.hash = file.hash();
    remoteFile.setRemoteFileUuid(file.remoteFileUuid());
    remoteFile.setCatalogDocumentId(file.catalogDocumentId());
    m_remoteFilesProxy->get(remoteFile, QDir(Locations::downloadLocation()));

    DownloadFileJob::Pointer job(new DownloadFileJob(document, file));
    job->setTargetDocument(target);
    job->setOpenAfterDownload(openAfterDownload);
    // Appended at the end, so the first job is the oldest; getFileProgress() and getFileFailed()
    // rely on that.
    m_downloads.append(job);
    emit fileDownloadStarted(WorkerJob::Pointer(job.data()));
}

int DocumentFileFetcher::downloadIndexFor(const RemoteFile &remoteFile) const
{
    // Several downloads may be under way for one document (copyFiles): the
    // file's hash and remote uuid tell which one this report is about. A
    // file known only by its catalogue document learns its uuid on the way.
    for (int i = 0; i < m_downloads.size(); ++i) {
        const DownloadFileJob::Pointer &job = m_downloads.at(i);
        const DocumentFile file = job->file();
        // A job with no uuid and catalog id c7 matches a report with uuid u1 and catalog id c7. A
        // job that has uuid u1 never matches a report with u2, even if the catalog ids agree.
        const bool sameRemote = file.remoteFileUuid() == remoteFile.remoteFileUuid()
                || (file.remoteFileUuid().isEmpty() && !file.catalogDocumentId().isEmpty()
                    && file.catalogDocumentId() == remoteFile.catalogDocumentId());
        // Documents are compared by address: another object for the same record does not match.
        if (job->document().data() == remoteFile.document.data() && file.hash() == remoteFile.hash
            && sameRemote)
            return i;
    }
    return -1;
}

void DocumentFileFetcher::getFileProgress(qlonglong receivedBytes, qlonglong totalBytes)
{
    // The report carries byte counts but no file, so it is credited to the oldest download.
    if (m_downloads.isEmpty())
        return;
    // With no known total, 0 of 0 is passed on instead of a share.
    if (totalBytes <= 0)
        m_downloads.first()->setProgress(0, 0);
    else
        m_downloads.first()->setProgress(int(receivedBytes), int(totalBytes));
}

void DocumentFileFetcher::gotFile(RemoteFile remoteFile)
{
    const int index = downloadIndexFor(remoteFile);
    if (index < 0) {
        LOG << "A downloaded file no download asked for is ignored:" << remoteFile.hash;
        return;
    }
    // Taken out before anything is emitted, so that emitFinishedWhenIdle() no longer counts it;
    // the local pointer keeps the job alive until the end.
    const DownloadFileJob::Pointer job = m_downloads.takeAt(index);
    const bool canceled = job->isCanceled();
    // Downloaded content is a document to read: it never runs on a click.
    const QString path = remoteFile.url.toLocalFile();
    // Only the execute bits go: rwxr-xr-x becomes rw-r--r--. With them left on, openLocalFile()
    // would refuse to hand the file to the desktop.
    if (!path.isEmpty())
        QFile::setPermissions(path,
                              QFile::permissions(path) & ~documentFileFetcherExecutePermissions);
    // Set before the job's finished signal, so its receivers find the file in place.
    job->setDownloadedFile(remoteFile.url);
    emit job->finished();
    completeDownload(job, canceled);
}

void DocumentFileFetcher::completeDownload(const DownloadFileJob::Pointer &job, bool canceled)
{
    DocumentFile file = job->file();
    file.setLocalFile(job->downloadedFile());
    const Document::Pointer document = job->document();
    if (document) {
        QList<DocumentFile> files = document->files();
        // Walked backwards so that removing an entry does not shift those still to visit. With
        // hashes a, b, a and a downloaded, both old entries go and the list becomes a, b with the
        // new entry in front.
        for (int i = files.size() - 1; i >= 0; --i) {
            if (files.at(i).hash() == file.hash())
                files.removeAt(i);
        }
        files.prepend(file);
        document->setFiles(files);
    }
    // Checked only after the file is recorded: the content is here, so the document keeps it even
    // if nothing more is wanted.
    if (canceled)
        return;
    if (job->targetDocument()) {
        copyAttachments(document, job->targetDocument());
    } else if (job->openAfterDownload()) {
        file.updateStatus();
        openLocalFile(file, document, m_viewer);
    }
}

void DocumentFileFetcher::copyAttachments(Document::Pointer source, Document::Pointer target)
{
    // A null source gives an empty list, which leaves the target as it is.
    const QList<DocumentFile> sourceFiles = source ? source->files() : QList<DocumentFile>();
    QList<DocumentFile> targetFiles = target->files();
    bool changed = false;
    for (DocumentFile &file : targetFiles) {
        if (file.localFileState() == DocumentFile::Set)
            break;
        // A location the target already has is kept, even a broken one.
        if (!file.localFile().isEmpty())
            continue;
        for (const DocumentFile &sourceFile : sourceFiles) {
            if (sourceFile.hash() != file.hash())
                continue;
            if (!sourceFile.localFile().isEmpty()) {
                file.setLocalFile(sourceFile.localFile());
                changed = true;
            }
            // The first source entry with this hash decides, whether or not it had a location to
            // give.
            break;
        }
    }
    // The loop worked on a copy of the list, so the target sees the new locations only through
    // this call.
    if (changed)
        target->setFiles(targetFiles);
    emitFinishedWhenIdle();
}

void DocumentFileFetcher::getFileFailed(RemoteFile remoteFile, ApiError error)
{
    int index = downloadIndexFor(remoteFile);
    // A report that names no file cannot be matched: it ends the oldest.
    if (index < 0 && remoteFile.hash.isEmpty() && remoteFile.remoteFileUuid().isEmpty()
        && !m_downloads.isEmpty())
        index = 0;
    // A failure that matches no job is still announced below, but leaves the downloads under way
    // alone.
    if (index >= 0) {
        const DownloadFileJob::Pointer job = m_downloads.takeAt(index);
        emit job->finished();
    }
    QSharedPointer<SyncNotification> notification(
            new SyncNotification(SyncError(error), SyncNotification::CorvantaProvider));
    emit fileOpenFailed(notification);
    emitFinishedWhenIdle();
}

void DocumentFileFetcher::emitFinishedWhenIdle()
{
    // Opening a local file while a download runs also ends here. Emitting finished then would,
    // after enableAutoDelete(), delete this object before the download's report arrives.
    if (m_downloads.isEmpty())
        emit finished();
}

#include "moc_DocumentFileFetcher.cpp"
