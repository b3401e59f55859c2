#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QScopedPointer>
#include <QString>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/DocumentObserver.h"

class FileIconCache;
class QueuedObserverHandOver;

// Which icon stands for a document's attachments and for one attached file.
// Each case becomes a type: the platform's description of a local file, or
// a pseudo type beginning with "?"; icons are cached per type process-wide,
// a document's type per provider until its files change.
class DocumentIconProvider : public DocumentObserver
{
public:
    enum StandardIcon {
        FileUnavailableIcon = 0,
        FileDownloadableIcon = 1,
        MultipleFilesIcon = 2,
        PdfFileIcon = 3,
        BrokenLinkIcon = 4
    };

    static const QString m_fileUnavailableMime;
    static const QString m_fileDownloadableMime;
    static const QString m_noFilesMime;
    static const QString m_multipleFilesMime;
    static const QString m_pdfFileMime;
    static const QString m_brokenLinkMime;

    DocumentIconProvider();
    ~DocumentIconProvider() override;

    DocumentIconProvider(const DocumentIconProvider &) = delete;
    DocumentIconProvider &operator=(const DocumentIconProvider &) = delete;

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;
    void onDocumentRemoved(const Document::Pointer &document) override;

    static FileIconCache *fileIconCache();
    // A null icon and a null type for a value outside the enumeration.
    static QIcon standardIcon(StandardIcon icon);
    static QString standardIconMimeType(StandardIcon icon);

    QString mimeTypeForFile(const QString &path) const;
    QString fileMimeType(const DocumentFile &file) const;
    QIcon fileIcon(const DocumentFile &file) const;
    // A platform type's icon comes from the first existing example file.
    QIcon iconForMimeType(const QString &mimeType, const QString &exampleFilePath) const;
    QIcon documentIcon(const Document::Pointer &document) const;
    // A null string when the document has no type.
    QString documentMimeType(const Document::Pointer &document) const;

private:
    mutable QHash<Document::Pointer, QString> m_documentMimeTypes;
    QFileIconProvider m_fileIconProvider;
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
