/*
 * Guesses a file's type from its first bytes and, separately, a MIME type from its name. The path
 * and byte-array overloads only wrap their input in a device and leave the decision to the
 * QIODevice overload. The MIME lookup never opens the file, so the two answers can differ for the
 * same file.
 */
#include "FileTypeDetector.h"

#include <QBuffer>
#include <QHash>

#include "libCorvanta/RegularFile.h"

namespace {

const int sniffLength = 1024;

} // namespace

FileTypeDetector::FileType FileTypeDetector::detectFileType(const QString &path) const
{
    RegularFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unknown;
    return detectFileType(&file);
}

FileTypeDetector::FileType FileTypeDetector::detectFileType(QIODevice *device) const
{
    // The zero fill matters after a short read: the bytes behind the data stay zero and end the
    // text made from the buffer below.
    QByteArray buffer(sniffLength, '\0');
    const qint64 n = device->read(buffer.data(), sniffLength);
    // Four bytes are the length of "%PDF", the shortest marker. The test also catches the -1 of a
    // failed read.
    if (n < 4)
        return Unknown;
    // The marker anywhere in the first kilobyte: some PDFs start with junk.
    if (buffer.contains("%PDF"))
        return Pdf;
    // The PDF test above searched the whole buffer and goes first, so data holding both kinds of
    // marker counts as Pdf.
    const QString text = QString::fromLatin1(buffer.constData()); // up to the first zero byte
    // An html tag with attributes does not match the first test; such a page is recognised by its
    // doctype.
    if (text.contains(QLatin1String("<html>"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("DOCTYPE html"), Qt::CaseInsensitive)) {
        return Html;
    }
    return Unknown;
}

FileTypeDetector::FileType FileTypeDetector::detectFileType(const QByteArray &data) const
{
    QBuffer buffer;
    // The data must be set before opening, because QBuffer ignores setData() while it is open.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return detectFileType(&buffer);
}

QString FileTypeDetector::suffixForFileType(FileType type)
{
    switch (type) {
    case Pdf:
        return QStringLiteral("pdf");
    case Html:
        return QStringLiteral("html");
    // Listed instead of a default, so that the compiler can warn when a new type has no suffix
    // here.
    case Unknown:
        break;
    }
    return QString();
}

QString FileTypeDetector::mimeTypeFromFileExtension(const QString &fileName)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, QString> mimeTypes = [] {
        const struct
        {
            // Lower case, without dots, separated by exactly one blank. The lookup lowercases its
            // key, and a double blank would enter an empty extension, which names without a suffix
            // would then match.
            const char *extensions;
            const char *mimeType;
        } table[] = {
            {"txt tex", "text/plain"},
            {"htm html php", "text/html"},
            {"css", "text/css"},
            {"js", "application/javascript"},
            {"json", "application/json"},
            {"xml", "application/xml"},
            {"swf", "application/x-shockwave-flash"},
            {"flv", "video/x-flv"},
            {"bin", "application/octet-stream"},
            {"png", "image/png"},
            {"jpe jpeg jpg", "image/jpeg"},
            {"gif", "image/gif"},
            {"bmp", "image/bmp"},
            {"ico", "image/vnd.microsoft.icon"},
            {"tiff tif", "image/tiff"},
            {"svg svgz", "image/svg+xml"},
            {"zip", "application/zip"},
            {"rar", "application/x-rar-compressed"},
            {"exe msi", "application/x-msdownload"},
            {"cab", "application/vnd.ms-cab-compressed"},
            {"mp3", "audio/mpeg"},
            {"avi", "video/x-msvideo"},
            {"qt mov", "video/quicktime"},
            {"pdf", "application/pdf"},
            {"psd", "image/vnd.adobe.photoshop"},
            {"ai eps ps", "application/postscript"},
            {"doc", "application/msword"},
            {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
            {"rtf", "application/rtf"},
            {"xls", "application/vnd.ms-excel"},
            {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
            {"ppt", "application/vnd.ms-powerpoint"},
            {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
            {"odt", "application/vnd.oasis.opendocument.text"},
            {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        };
        QHash<QString, QString> map;
        for (const auto &row : table) {
            const QStringList extensions = QString::fromLatin1(row.extensions).split(QLatin1Char(' '));
            for (const QString &extension : extensions)
                map.insert(extension, QString::fromLatin1(row.mimeType));
        }
        return map;
    }();

    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The last dot belongs to a folder here: in "a.b/readme" it is at 1 and the slash at 3. With
    // neither present both are -1, and the empty extension below gets the default type.
    if (dot < fileName.lastIndexOf(QLatin1Char('/')))
        return QStringLiteral("application/octet-stream");
    // Only the part after the last dot counts, in any case: "Scan.v2.PDF" is looked up as "pdf".
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return mimeTypes.value(extension, QStringLiteral("application/octet-stream"));
}
