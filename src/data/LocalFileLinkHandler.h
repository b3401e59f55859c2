#pragma once

#include <QList>
#include <QUrl>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "shared/utils/FileTypeDetector.h"
#include "data/GenericLinkHandler.h"

// Takes local files opened from the command line or the desktop: folders
// and bibliography files are imported, PDFs are imported or, with
// importNewPdfs off, shown in a viewer tab without entering the library.
class LocalFileLinkHandler : public GenericLinkHandler
{
    Q_OBJECT

public:
    explicit LocalFileLinkHandler(QObject *parent = nullptr);
    ~LocalFileLinkHandler() override;

    bool importNewPdfs() const { return m_importNewPdfs; }
    void setImportNewPdfs(bool importNewPdfs) { m_importNewPdfs = importNewPdfs; }

    using GenericLinkHandler::handle;
    // Invalid for a link that is no local file, an unreadable PDF and a file
    // of a type the program cannot import.
    Result handle(const CorvantaUrl &link) override;

signals:
    void importFromUrls(const QList<QUrl> &urls, const QString &referrer, bool open);
    void openViewerTab(const DocumentFile &file, const Document::Pointer &document);

private:
    bool m_importNewPdfs = true;
    FileTypeDetector m_fileTypeDetector;
};
