#include "data/LocalFileLinkHandler.h"

#include <QFileInfo>

#include "shared/utils/SecureHash.h"

LocalFileLinkHandler::LocalFileLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
{ }

LocalFileLinkHandler::~LocalFileLinkHandler() = default;

GenericLinkHandler::Result LocalFileLinkHandler::handle(const CorvantaUrl &link)
{
    const QUrl url(link.sourceString(), QUrl::TolerantMode);
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return Invalid;
    const QString extension = path.split(QLatin1Char('.')).constLast().toLower();

    // The content decides, whatever the name says.
    if (m_fileTypeDetector.detectFileType(path) == FileTypeDetector::Pdf) {
        if (!m_importNewPdfs) {
            const QString hash = SecureHash(QCryptographicHash::Sha1).fileHash(path);
            if (hash.isEmpty())
                return Invalid;
            const DocumentFile file(hash, url);
            const Document::Pointer document = Document::create(QString());
            document->setFiles({file});
            emit openViewerTab(file, document);
            return Handled;
        }
    } else if (!QFileInfo(path).isDir()) {
        static const QStringList importable {QStringLiteral("xml"), QStringLiteral("ris"),
                                             QStringLiteral("bib"), QStringLiteral("txt"),
                                             QStringLiteral("sqlite")};
        if (!importable.contains(extension))
            return Invalid;
    }
    emit importFromUrls({url}, QStringLiteral("CommandLine/Dock"), false);
    return Handled;
}

#include "moc_LocalFileLinkHandler.cpp"
