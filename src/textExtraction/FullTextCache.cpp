/*
 * Stores page texts as UTF-8 behind a checksummed header and reads them back through an Entry.
 * insert() encodes the pages first, because the header holds their byte offsets, and then writes
 * checksum, length, header and pages in that order. find() opens the file and parses the header in
 * the Entry's constructor; pageText() later seeks to the offsets kept from it. Copies of an Entry
 * share one Data, and with it the file position and the last error.
 */
#include "FullTextCache.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSharedData>
#include <QtEndian>

#include <zlib.h>

namespace {

// Written first in the header block. readHeader() rejects any other value, so a change of the
// layout needs a new number here.
const int cacheEntryVersion = 1;

quint32 byteArrayCrc32(const QByteArray &data)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

void appendInt(QByteArray *data, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data->append(bytes, 4);
}

bool writeInt(QIODevice *device, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return device->write(bytes, 4) == 4;
}

} // namespace

// QExplicitlySharedDataPointer does not detach by itself, which suits a QFile member that cannot
// be copied.
class FullTextCache::Entry::Data : public QSharedData
{
public:
    QFile file;
    QString sha1;
    QVector<int> pageOffsets;
    QString error;
};

FullTextCache::Entry::Entry(const QString &path)
    : d(new Data)
{
    d->file.setFileName(path);
    if (!d->file.exists()) {
        d->error = QStringLiteral("Cache file does not exist");
        return;
    }
    if (!d->file.open(QIODevice::ReadOnly)) {
        d->error = QStringLiteral("Unable to open cache file %1 for reading").arg(path);
        return;
    }
    readHeader();
}

FullTextCache::Entry::~Entry() = default;
FullTextCache::Entry::Entry(const Entry &other) = default;
FullTextCache::Entry &FullTextCache::Entry::operator=(const Entry &other) = default;

// A short read clears ok and yields 0, which is also a legal value, so callers have to look at ok.
int FullTextCache::Entry::readInt(bool *ok)
{
    char bytes[4];
    *ok = d->file.read(bytes, 4) == 4;
    return *ok ? qFromLittleEndian<qint32>(bytes) : 0;
}

// Const because pageText() reports failures too; the pointer gives access to a non-const Data. A
// later error replaces an earlier one, and a success does not clear it.
void FullTextCache::Entry::setError(const QString &error) const
{
    d->error = error;
}

// The key and the offsets are stored only at the end, so each early return leaves isValid() false
// and pageCount() 0.
void FullTextCache::Entry::readHeader()
{
    bool ok = false;
    const quint32 checksum = quint32(readInt(&ok));
    // Not read after a failed checksum read, so that ok still tells of that failure.
    const int headerLength = ok ? readInt(&ok) : 0;
    if (!ok || headerLength < 0) {
        setError(QStringLiteral("Unable to read header length or checksum"));
        return;
    }
    const qint64 headerStart = d->file.pos();
    // The checksum covers the whole block, so the block is read once for it and then again, field
    // by field, from headerStart. A truncated block ends up as a mismatch.
    if (byteArrayCrc32(d->file.read(headerLength)) != checksum) {
        setError(QStringLiteral("Header checksum mismatch"));
        return;
    }
    d->file.seek(headerStart);
    if (readInt(&ok) != cacheEntryVersion || !ok) {
        setError(QStringLiteral("Cache entry version mismatch"));
        return;
    }
    int keyLength = readInt(&ok);
    if (!ok) {
        setError(QStringLiteral("Unable to read cache key length"));
        keyLength = 0;
    }
    const QByteArray key = d->file.read(qMax(keyLength, 0));
    if (key.size() < keyLength) {
        setError(QStringLiteral("Unable to read cache key"));
        return;
    }
    const int pages = readInt(&ok);
    if (!ok || pages < 0) {
        setError(QStringLiteral("Unable to read page count"));
        return;
    }
    QVector<int> offsets;
    for (int i = 0; i < pages; ++i) {
        const int offset = readInt(&ok);
        if (!ok || offset < 0) {
            setError(QStringLiteral("Unable to read page offset for page %1").arg(i));
            return;
        }
        offsets.append(offset);
    }
    // The header is consumed, so the page data begins here, and the stored offsets become file
    // positions. With a 20-byte key and two pages the header block takes 40 bytes after the 8 in
    // front of it: offsets 0 and 100 become 48 and 148.
    const qint64 dataStart = d->file.pos();
    const qint64 size = d->file.size();
    for (int i = 0; i < offsets.size(); ++i) {
        offsets[i] += int(dataStart);
        if (offsets.at(i) >= size)
            setError(QStringLiteral("Invalid page offset for page %1").arg(i));
    }
    d->sha1 = QString::fromLatin1(key.toHex());
    d->pageOffsets = offsets;
}

bool FullTextCache::Entry::isValid() const
{
    return !d->sha1.isEmpty();
}

QString FullTextCache::Entry::sha1() const
{
    return d->sha1;
}

int FullTextCache::Entry::pageCount() const
{
    return d->pageOffsets.size();
}

QString FullTextCache::Entry::pageText(int page) const
{
    if (page < 0 || !d->file.isOpen() || page >= d->pageOffsets.size()) {
        setError(QStringLiteral("Page %1 does not exist in cache file").arg(page));
        return QString();
    }
    const qint64 start = d->pageOffsets.at(page);
    // No page length is stored: a page ends where the next one begins, the last at the end of the
    // file.
    const qint64 end
            = page + 1 < d->pageOffsets.size() ? d->pageOffsets.at(page + 1) : d->file.size();
    if (!d->file.seek(start)) {
        setError(QStringLiteral("Unable to seek to page offset for page %1").arg(page));
        return QString();
    }
    // Offsets that run backwards give an empty page instead of a negative length.
    const qint64 length = qMax<qint64>(end - start, 0);
    const QByteArray bytes = d->file.read(length);
    if (bytes.size() < length) {
        setError(QStringLiteral("Unable to read full text for page %1").arg(page));
        return QString();
    }
    // Never null: an empty page is an empty text, not a failure.
    return bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
}

QString FullTextCache::Entry::error() const
{
    return d->error;
}

QString FullTextCache::Entry::path() const
{
    return d->file.fileName();
}

FullTextCache::FullTextCache(const QString &root)
    : m_root(root)
{ }

// The first two characters of the key name a subdirectory: abcdef becomes ab/cdef.cache under the
// root.
QString FullTextCache::entryPath(const QString &key) const
{
    return m_root + QLatin1Char('/') + key.left(2) + QLatin1Char('/') + key.mid(2)
            + QLatin1String(".cache");
}

QByteArray FullTextCache::headerData(const QString &key, const QVector<QByteArray> &pages)
{
    const QByteArray keyBytes = QByteArray::fromHex(key.toUtf8());
    QByteArray header;
    appendInt(&header, cacheEntryVersion);
    appendInt(&header, keyBytes.size());
    header.append(keyBytes);
    appendInt(&header, pages.size());
    // Pages of 3, 0 and 5 bytes get the offsets 0, 3 and 3; equal neighbours mean an empty page.
    qint32 offset = 0;
    for (const QByteArray &page : pages) {
        appendInt(&header, offset);
        offset += page.size();
    }
    return header;
}

bool FullTextCache::insert(const QString &key, const QVector<QString> &pages)
{
    const QString path = entryPath(key);
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory)) {
        qWarning() << "Unable to create dir for cache entry" << path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Unable to open cache file for writing" << path;
        return false;
    }
    QVector<QByteArray> pageData;
    pageData.reserve(pages.size());
    for (const QString &page : pages)
        pageData.append(page.toUtf8());
    const QByteArray header = headerData(key, pageData);
    if (!writeInt(&file, qint32(byteArrayCrc32(header))) || !writeInt(&file, header.size())
        || file.write(header) != header.size()) {
        // Leaving before commit() makes QSaveFile discard its temporary file, so an earlier entry
        // for the key stays as it was.
        return false;
    }
    for (const QByteArray &page : qAsConst(pageData)) {
        if (file.write(page) != page.size())
            return false;
    }
    return file.commit();
}

FullTextCache::Entry FullTextCache::find(const QString &key) const
{
    return Entry(entryPath(key));
}

// Also false when there was no entry for the key.
bool FullTextCache::remove(const QString &key)
{
    return QFile::remove(entryPath(key));
}
