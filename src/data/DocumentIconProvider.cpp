/*
 * Finds the icon for a file or a whole document by reducing it to a type string and looking that
 * string up in an icon cache shared by all providers. Types that begin with a question mark are
 * the provider's own and lead to bundled pictures; for other types an existing file of that type
 * supplies the icon. A document's type is remembered, and the provider then observes the document
 * so that a change to its files drops the entry.
 */
#include "data/DocumentIconProvider.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "data/DocumentFileInfo.h"
#include "data/FileIconCache.h"
#include "data/QueuedObserverHandOver.h"
#include "shared/log/ApplicationLog.h"

// Outside any namespace: the resource's registration function is global.
static void initDocumentIconResources()
{
    // The initializer of a static local runs once, even when several threads arrive together, so
    // callers may ask for the registration as often as they like.
    static const bool registered = [] {
        Q_INIT_RESOURCE(documentIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

struct StandardIconEntry
{
    // Points to the provider's own string, so the table and the cache keys cannot drift apart.
    const QString *mimeType;
    const char *resource;
};

const StandardIconEntry *standardIconEntry(DocumentIconProvider::StandardIcon icon)
{
    // Indexed by the enum's value, so the rows must keep the order of StandardIcon. The type for
    // documents without files has no row and therefore no picture.
    static const StandardIconEntry entries[] = {
            {&DocumentIconProvider::m_fileUnavailableMime,
             ":/icons/16x16/actions/pdf-unavailable.png"},
            {&DocumentIconProvider::m_fileDownloadableMime,
             ":/icons/16x16/actions/drive-download.png"},
            {&DocumentIconProvider::m_multipleFilesMime,
             ":/icons/16x16/actions/multiple-files.png"},
            {&DocumentIconProvider::m_pdfFileMime, ":/icons/16x16/actions/pdf.png"},
            {&DocumentIconProvider::m_brokenLinkMime, ":/icons/16x16/actions/link-broken.png"},
    };
    const int index = int(icon);
    if (index < 0 || index >= int(sizeof(entries) / sizeof(entries[0])))
        return nullptr;
    return &entries[index];
}

} // namespace

const QString DocumentIconProvider::m_fileUnavailableMime = QStringLiteral("?-file-unavailable");
const QString DocumentIconProvider::m_fileDownloadableMime = QStringLiteral("?-file-downloadable");
const QString DocumentIconProvider::m_noFilesMime = QStringLiteral("?-no-files");
const QString DocumentIconProvider::m_multipleFilesMime = QStringLiteral("?-multiple-files");
const QString DocumentIconProvider::m_pdfFileMime = QStringLiteral("?-pdf-file");
const QString DocumentIconProvider::m_brokenLinkMime = QStringLiteral("?-broken-link");

DocumentIconProvider::DocumentIconProvider()
    : m_handOver(new QueuedObserverHandOver(this))
{
    initDocumentIconResources();
    // Set in the constructor, before documentIcon can make the provider an observer of a document.
    setThreadHandOver(m_handOver.data());
}

DocumentIconProvider::~DocumentIconProvider()
{
    // Documents change on worker threads too: no call-back may reach the
    // provider once its members start to go.
    const QList<Document::Pointer> documents = m_documentMimeTypes.keys();
    for (const Document::Pointer &document : documents)
        document->removeObserver(this);
    unobserveAll();
}

void DocumentIconProvider::onDocumentModified(const Document::Pointer &document,
                                              DocumentEnums::Field field, const QVariant &)
{
    if (field != DocumentEnums::FilesField)
        return;
    // The type is not worked out again here: the next documentIcon call does that and starts
    // observing anew. Until then the provider needs no news of this document.
    m_documentMimeTypes.remove(document);
    document->removeObserver(this);
}

void DocumentIconProvider::onDocumentRemoved(const Document::Pointer &document)
{
    m_documentMimeTypes.remove(document);
}

FileIconCache *DocumentIconProvider::fileIconCache()
{
    static FileIconCache *cache = new FileIconCache(QCoreApplication::instance());
    return cache;
}

QIcon DocumentIconProvider::standardIcon(StandardIcon icon)
{
    const StandardIconEntry *entry = standardIconEntry(icon);
    if (!entry)
        return QIcon();
    // This method is static and may run before a provider has been constructed, so it cannot rely
    // on the constructor's registration.
    initDocumentIconResources();
    return QIcon(QString::fromLatin1(entry->resource));
}

QString DocumentIconProvider::standardIconMimeType(StandardIcon icon)
{
    const StandardIconEntry *entry = standardIconEntry(icon);
    return entry ? *entry->mimeType : QString();
}

QString DocumentIconProvider::mimeTypeForFile(const QString &path) const
{
    QString type = m_fileIconProvider.type(QFileInfo(path));
    // Compared without regard to case, so "PDF File" and "pdf File" both become the provider's own
    // type and get the bundled picture.
    if (type.compare(QLatin1String("pdf File"), Qt::CaseInsensitive) == 0)
        return m_pdfFileMime;
    return type;
}

QString DocumentIconProvider::fileMimeType(const DocumentFile &file) const
{
    // The local copy wins: a file that is both on disk and remote gets the icon of its local type.
    // A file with neither state Set counts as a broken link.
    if (file.localFileState() == DocumentFile::Set)
        return mimeTypeForFile(file.localFilePath());
    if (file.remoteFileState() == DocumentFile::Set)
        return file.isDownloadRestricted() ? m_fileUnavailableMime : m_fileDownloadableMime;
    return m_brokenLinkMime;
}

QIcon DocumentIconProvider::fileIcon(const DocumentFile &file) const
{
    return iconForMimeType(fileMimeType(file), file.localFilePath());
}

QIcon DocumentIconProvider::iconForMimeType(const QString &mimeType,
                                            const QString &exampleFilePath) const
{
    FileIconCache *cache = fileIconCache();
    // One icon serves a whole type: the first file that supplies it decides for all later files of
    // that type.
    if (cache->hasIcon(mimeType))
        return cache->fetchIcon(mimeType);
    if (mimeType.startsWith(QLatin1Char('?'))) {
        QIcon icon;
        // The loop needs these two values to be the first and last of the enum; an icon added
        // outside them would not be found.
        for (int value = FileUnavailableIcon; value <= BrokenLinkIcon; ++value) {
            const auto standard = static_cast<StandardIcon>(value);
            if (standardIconMimeType(standard) == mimeType)
                icon = standardIcon(standard);
        }
        // Stored even when no picture matched, as for a document without files, so the search is
        // not repeated for that type.
        cache->addIcon(mimeType, icon);
    } else if (!exampleFilePath.isEmpty() && QFileInfo::exists(exampleFilePath)) {
        cache->addIcon(mimeType, m_fileIconProvider.icon(QFileInfo(exampleFilePath)));
    } else {
        // Nothing is stored in this case, so a later call with an existing file can still supply
        // the icon.
        LOG << "Unable to fetch mime-type icon for" << mimeType << "example file path"
            << exampleFilePath << "not found";
    }
    return cache->fetchIcon(mimeType);
}

QIcon DocumentIconProvider::documentIcon(const Document::Pointer &document) const
{
    const auto known = m_documentMimeTypes.constFind(document);
    // No example path is needed: the call that stored the type has already tried to cache its
    // icon.
    if (known != m_documentMimeTypes.constEnd())
        return iconForMimeType(known.value(), QString());

    const QList<DocumentFile> files = document->files();
    QList<DocumentFile> linked;
    for (const DocumentFile &file : files) {
        if (!file.isUnlinked())
            linked.append(file);
    }
    const DocumentFileInfo info(document);
    QString mimeType;
    QString examplePath;
    // Only a document with remote files and no local one takes the else branch. Two linked files,
    // one local and one remote, give the multiple-files type; two that are both only remote give
    // the download type of the first.
    if (!info.hasRemoteFiles() || info.hasLocalFiles()) {
        if (linked.isEmpty()) {
            mimeType = m_noFilesMime;
        } else if (linked.size() > 1) {
            mimeType = m_multipleFilesMime;
        } else {
            mimeType = fileMimeType(linked.first());
            examplePath = linked.first().localFilePath();
        }
    } else {
        mimeType = fileMimeType(info.primaryRemoteFile());
    }
    m_documentMimeTypes.insert(document, mimeType);
    // The cast is needed because this method is const, while the observer must be able to drop the
    // entry later.
    document->addObserver(const_cast<DocumentIconProvider *>(this));
    return iconForMimeType(mimeType, examplePath);
}

QString DocumentIconProvider::documentMimeType(const Document::Pointer &document) const
{
    if (!m_documentMimeTypes.contains(document))
        documentIcon(document);
    return m_documentMimeTypes.value(document);
}
