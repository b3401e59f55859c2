#include "importExport/ImportPlugin.h"

#include <QIODevice>
#include <QTextStream>

#include "importExport/ImportTextDecoder.h"

ImportPlugin::ImportPlugin(const QString &formatName)
    : ImportExportPlugin(formatName)
{ }

ImportPlugin::Type ImportPlugin::type() const
{
    return BibliographyImport;
}

bool ImportPlugin::canImportFrom(QIODevice *device) const
{
    Q_UNUSED(device)
    return false;
}

bool ImportPlugin::isMetaPlugin() const
{
    return false;
}

QString ImportPlugin::readingMessage() const
{
    return QString();
}

void ImportPlugin::addUrlToDocument(Document::Pointer document, const QUrl &url)
{
    if (url.isEmpty())
        return;
    QList<QUrl> urls = document->urls();
    urls.append(url);
    document->setUrls(urls);
}

QString ImportPlugin::leadingText(QIODevice *device, int characters)
{
    QTextStream stream(device);
    // UTF-16 without a byte-order mark too, which QTextStream cannot tell.
    const char *utf16 = ImportTextDecoder::utf16CodecName(device->peek(4 * characters));
    stream.setCodec(utf16 ? utf16 : "UTF-8");
    return stream.read(characters);
}
