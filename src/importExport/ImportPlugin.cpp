/*
 * Supplies the defaults of an import plug-in, which accept no device and give no message, and the
 * helpers subclasses share. Both reading helpers start at the device's current position and move
 * it, so it must be set back before the same bytes can be read again.
 */
#include "importExport/ImportPlugin.h"

#include <QCoreApplication>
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
    // The whole list is set anew, so the URLs already there are carried over.
    QList<QUrl> urls = document->urls();
    urls.append(url);
    document->setUrls(urls);
}

QString ImportPlugin::leadingText(QIODevice *device, int characters)
{
    QTextStream stream(device);
    // UTF-16 without a byte-order mark too, which QTextStream cannot tell.
    const char *utf16 = ImportTextDecoder::utf16CodecName(device->peek(4 * characters));
    // The codec must be set before the first read; the peek above left the bytes in place for the
    // stream.
    stream.setCodec(utf16 ? utf16 : "UTF-8");
    return stream.read(characters);
}

bool ImportPlugin::readWholeFile(QIODevice *device, const ImportJob::Pointer &job,
                                 QByteArray *bytes)
{
    bytes->clear();
    bool tooLarge = false;
    if (!device->isSequential()) {
        // Checked before anything is read; exactly 512 MB left still passes.
        tooLarge = device->size() - device->pos() > maxWholeFileBytes;
        if (!tooLarge)
            *bytes = device->readAll();
    } else {
        // Of a sequential device only what was read so far can be counted.
        for (;;) {
            const QByteArray chunk = device->read(1024 * 1024);
            if (chunk.isEmpty())
                break;
            // Tested before appending, so the buffer never outgrows the bound; what was gathered
            // is dropped.
            if (bytes->size() + chunk.size() > maxWholeFileBytes) {
                tooLarge = true;
                bytes->clear();
                break;
            }
            bytes->append(chunk);
        }
    }
    if (!tooLarge)
        return true;
    // Without a job only the false result tells of the refusal.
    if (job)
        job->refuse(QCoreApplication::translate("ImportPlugin",
                                                "the file is larger than %L1 MB, more than "
                                                "this format is read at once.")
                            .arg(maxWholeFileBytes / (1024 * 1024)));
    return false;
}
