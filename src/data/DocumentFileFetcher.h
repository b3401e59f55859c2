#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QUrl>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/DownloadFileJob.h"
#include "remote/ApiError.h"
#include "remote/RemoteFile.h"
#include "shared/jobs/WorkerJob.h"

class Account;
class Organizer;
class RemoteFilesProxy;
class SyncNotification;

// Opens a document's attachment: a local file at once, in the program's own
// PDF viewer or with the desktop's application; a file that only the web
// service holds is downloaded first, attached to its document and then
// opened (or copied to another document). One fetcher serves one user action.
class DocumentFileFetcher : public QObject
{
    Q_OBJECT

public:
    enum ViewerType { InternalViewer = 0, ExternalViewer = 1 };
    Q_ENUM(ViewerType)

    explicit DocumentFileFetcher(Organizer *organizer, QObject *parent = nullptr);
    ~DocumentFileFetcher() override;

    // Makes the download proxy; only once.
    void setUserAccount(const Account &account);
    // The fetcher deletes itself when it has nothing left to do.
    void enableAutoDelete();
    // Cancels the download jobs; the transfers go on, and what arrives is
    // attached but neither opened nor copied.
    void cancel();
    bool isFetching() const { return !m_downloads.isEmpty(); }

public slots:
    void open(Document::Pointer document, DocumentFileFetcher::ViewerType viewer);
    void open(Document::Pointer document, DocumentFile file,
              DocumentFileFetcher::ViewerType viewer);
    void fetch(Document::Pointer document, DocumentFile file);
    void copyFiles(Document::Pointer sourceDocument, Document::Pointer destDocument);
    void copyFiles(QList<QPair<DocumentFile, Document::Pointer>> attachments,
                   Document::Pointer destDocument);

signals:
    void fileDownloadStarted(WorkerJob::Pointer job);
    void fileOpened();
    void fileOpenFailed(QSharedPointer<SyncNotification> notification);
    void fileForInternalViewer(DocumentFile file, Document::Pointer document);
    void finished();

private slots:
    void gotFile(RemoteFile remoteFile);
    void getFileFailed(RemoteFile remoteFile, ApiError error);
    void getFileProgress(qlonglong receivedBytes, qlonglong totalBytes);

private:
    void openLocalFile(const DocumentFile &file, Document::Pointer document, ViewerType viewer);
    void reportBrokenLink(const QUrl &url);
    void startDownload(const DocumentFile &file, Document::Pointer document,
                       Document::Pointer target, bool openAfterDownload);
    // The download the proxy's report is about, or -1.
    int downloadIndexFor(const RemoteFile &remoteFile) const;
    void completeDownload(const DownloadFileJob::Pointer &job, bool canceled);
    void copyAttachments(Document::Pointer source, Document::Pointer target);
    void emitFinishedWhenIdle();

    RemoteFilesProxy *m_remoteFilesProxy = nullptr;
    QList<DownloadFileJob::Pointer> m_downloads;
    ViewerType m_viewer = InternalViewer;
    Organizer *m_organizer = nullptr;
};
