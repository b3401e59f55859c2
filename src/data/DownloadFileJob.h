#pragma once

#include <QExplicitlySharedDataPointer>
#include <QUrl>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "shared/jobs/WorkerJob.h"

// One download of an attachment that only the web service holds. The
// transfer itself is the remote files proxy's: the job carries its progress,
// its cancellation and the file it produced, for the job tracker and the
// fetcher that started it.
class DownloadFileJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<DownloadFileJob>;

    DownloadFileJob(Document::Pointer document, const DocumentFile &file);

    DocumentFile file() const { return m_file; }
    Document::Pointer document() const { return m_document; }

    // Where the attachment goes once downloaded; null unless copying.
    void setTargetDocument(Document::Pointer target) { m_targetDocument = target; }
    Document::Pointer targetDocument() const { return m_targetDocument; }

    void setOpenAfterDownload(bool open) { m_openAfterDownload = open; }
    bool openAfterDownload() const { return m_openAfterDownload; }

    void setDownloadedFile(const QUrl &url) { m_downloadedFile = url; }
    QUrl downloadedFile() const { return m_downloadedFile; }

public slots:
    void run() override;

private:
    DocumentFile m_file;
    Document::Pointer m_document;
    Document::Pointer m_targetDocument;
    bool m_openAfterDownload = true;
    QUrl m_downloadedFile;
};
