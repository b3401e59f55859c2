/*
 * Pins down the on-disk format of the full text cache and what a reader gets from intact, altered,
 * replaced and removed entries. The tests store pages with insert(), inspect or change the raw
 * bytes through readAll(), intAt() and writeAll(), and look the entry up again with find(). Tests
 * that store an entry share one temporary directory and one key, so an insert replaces what an
 * earlier test left there. An entry is a checksum, a header length, the header and then the pages'
 * UTF-8 text end to end.
 */
#include "common/TestRegistry.h"

#include "textExtraction/FullTextCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

namespace {

// Forty hex digits, 20 bytes once decoded. The first two name the subdirectory and the other 38
// the file, so the paths spelled out in the tests have to change with it.
const QString key = QStringLiteral("3fa9000102030405060708090a0b0c0d0e0f1011");

// Four bytes have to lie at the offset. The result is signed, so a checksum is cast to quint32
// before it is compared.
qint32 intAt(const QByteArray &data, int offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters for the shortened entry, which would otherwise keep the old tail. The check
// macros return from this function only; the calling test runs on.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), qint64(data.size()));
}

} // namespace

class FullTextCacheTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // With three pages the header takes 12 + 20 + 4 * 3 = 44 bytes: three numbers, the raw key and
    // one offset per page. The text therefore starts at byte 8 + 44 = 52.
    void fileLayout()
    {
        FullTextCache cache(m_dir.path());
        const QString path = cache.entryPath(key);
        QCOMPARE(path,
                 m_dir.path() + QStringLiteral("/3f/a9000102030405060708090a0b0c0d0e0f1011.cache"));
        QVERIFY(cache.insert(key, {QStringLiteral("ab"), QString(), QStringLiteral("cdé")}));

        const QByteArray bytes = readAll(path);
        const int headerLength = intAt(bytes, 4);
        QCOMPARE(headerLength, 12 + 20 + 4 * 3);
        const QByteArray header = bytes.mid(8, headerLength);
        QCOMPARE(quint32(intAt(bytes, 0)),
                 quint32(crc32(0L, reinterpret_cast<const Bytef *>(header.constData()),
                               uInt(header.size()))));
        QCOMPARE(intAt(header, 0), 1);
        QCOMPARE(intAt(header, 4), 20);
        QCOMPARE(header.mid(8, 20), QByteArray::fromHex(key.toLatin1()));
        QCOMPARE(intAt(header, 28), 3);
        // Offsets count UTF-8 bytes from the start of the text. "ab" fills bytes 0 and 1, the
        // empty page starts at 2 and takes nothing, so the third page starts at 2 as well.
        QCOMPARE(intAt(header, 32), 0);
        QCOMPARE(intAt(header, 36), 2);
        QCOMPARE(intAt(header, 40), 2);
        QCOMPARE(bytes.mid(8 + headerLength), QStringLiteral("abcdé").toUtf8());
        QCOMPARE(header,
                 FullTextCache::headerData(key, {"ab", "", QStringLiteral("cdé").toUtf8()}));

        const FullTextCache::Entry entry = cache.find(key);
        QVERIFY(entry.isValid());
        QVERIFY(entry.error().isEmpty());
        QCOMPARE(entry.sha1(), key);
        QCOMPARE(entry.pageCount(), 3);
        QCOMPARE(entry.pageText(0), QStringLiteral("ab"));
        QCOMPARE(entry.pageText(1), QString(""));
        // QCOMPARE holds null and empty strings equal, so this separate check is what tells an
        // existing empty page from a page that does not exist, which reads as null.
        QVERIFY(!entry.pageText(1).isNull());
        QCOMPARE(entry.pageText(2), QStringLiteral("cdé"));
    }

    void emptyDocuments_data()
    {
        QTest::addColumn<QVector<QString>>("pages");
        QTest::addColumn<QString>("error");
        QTest::newRow("no pages") << QVector<QString>() << QString();
        // The offsets are 0 and 4 over four bytes of text, so page 1 starts right at the end of
        // the data. That sets an error text, yet the entry stays valid and the page reads as
        // empty.
        QTest::newRow("empty last page")
                << QVector<QString> {"text", ""} << "Invalid page offset for page 1";
    }

    void emptyDocuments()
    {
        QFETCH(QVector<QString>, pages);
        QFETCH(QString, error);
        FullTextCache cache(m_dir.path());
        QVERIFY(cache.insert(key, pages));
        const FullTextCache::Entry entry = cache.find(key);
        QVERIFY(entry.isValid());
        QCOMPARE(entry.error(), error);
        QCOMPARE(entry.pageCount(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(entry.pageText(i), pages.at(i));
            QVERIFY(!entry.pageText(i).isNull());
        }
    }

    void damagedFiles_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("recomputeChecksum");
        QTest::addColumn<QString>("error");
        // Byte 12 of the file is byte 4 of the header, the low byte of the key length: 20 becomes
        // 21 under the old checksum.
        QTest::newRow("header byte") << 12 << false << "Header checksum mismatch";
        // Byte 8 is the low byte of the version, which goes from 1 to 2. The checksum is made to
        // match again so that the version is what the lookup objects to.
        QTest::newRow("version 2") << 8 << true << "Cache entry version mismatch";
        QTest::newRow("cut inside the header") << -1 << false << "Header checksum mismatch";
    }

    void damagedFiles()
    {
        QFETCH(int, offset);
        QFETCH(bool, recomputeChecksum);
        QFETCH(QString, error);
        FullTextCache cache(m_dir.path());
        QVERIFY(cache.insert(key, {QStringLiteral("one"), QStringLiteral("two")}));
        QByteArray bytes = readAll(cache.entryPath(key));
        if (offset < 0) {
            // Leaves the 8 leading bytes and 12 of the header's 12 + 20 + 4 * 2 = 40.
            bytes.truncate(20);
        } else {
            bytes[offset] = char(bytes.at(offset) + 1);
        }
        if (recomputeChecksum) {
            const QByteArray header = bytes.mid(8, intAt(bytes, 4));
            qToLittleEndian(quint32(crc32(0L, reinterpret_cast<const Bytef *>(header.constData()),
                                          uInt(header.size()))),
                            bytes.data());
        }
        writeAll(cache.entryPath(key), bytes);
        const FullTextCache::Entry entry = cache.find(key);
        QVERIFY(!entry.isValid());
        QCOMPARE(entry.error(), error);
    }

    // The checksum covers the header alone, so altered page text goes unnoticed and the entry
    // stays valid.
    void changedPageDataChangesOnlyThatPage()
    {
        FullTextCache cache(m_dir.path());
        QVERIFY(cache.insert(key, {QStringLiteral("one"), QStringLiteral("two")}));
        QByteArray bytes = readAll(cache.entryPath(key));
        bytes[bytes.size() - 1] = 'x';
        writeAll(cache.entryPath(key), bytes);
        const FullTextCache::Entry entry = cache.find(key);
        QVERIFY(entry.isValid());
        QCOMPARE(entry.pageText(0), QStringLiteral("one"));
        QCOMPARE(entry.pageText(1), QStringLiteral("twx"));
    }

    void keysAndMissingPages()
    {
        FullTextCache cache(m_dir.path());
        const QString upper = key.toUpper();
        QVERIFY(cache.insert(upper, {QStringLiteral("page")}));
        FullTextCache::Entry entry = cache.find(upper);
        QVERIFY(entry.isValid());
        QCOMPARE(entry.sha1(), key);
        QCOMPARE(entry.path(), cache.entryPath(upper));

        // The nearest page numbers on either side of the only page, 0.
        for (int page : {-1, 1}) {
            QVERIFY(entry.pageText(page).isNull());
            QCOMPARE(entry.error(),
                     QStringLiteral("Page %1 does not exist in cache file").arg(page));
        }
        // Copies share the error text and the open file.
        const FullTextCache::Entry copy = entry;
        entry.pageText(7);
        QCOMPARE(copy.error(), QStringLiteral("Page 7 does not exist in cache file"));
        QCOMPARE(copy.pageText(0), QStringLiteral("page"));

        QVERIFY(cache.remove(upper));
        QVERIFY(!cache.remove(upper));
        const FullTextCache::Entry missing = cache.find(upper);
        QVERIFY(!missing.isValid());
        QCOMPARE(missing.error(), QStringLiteral("Cache file does not exist"));
    }

    void entryIsReplacedWhole()
    {
        FullTextCache cache(m_dir.path());
        QVERIFY(cache.insert(key, {QStringLiteral("old first"), QStringLiteral("old second")}));
        // The reader has to be opened before the second insert, or it would see the new entry.
        const FullTextCache::Entry reader = cache.find(key);
        // A new entry is written beside the old one and moved into place: a
        // reader of the old file keeps reading it whole.
        QVERIFY(cache.insert(key, {QStringLiteral("new")}));
        QCOMPARE(reader.pageText(1), QStringLiteral("old second"));
        QCOMPARE(cache.find(key).pageText(0), QStringLiteral("new"));
        // Hidden files are counted too, so a temporary file left behind under a dot name would
        // show.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("3f")))
                         .entryList(QDir::Files | QDir::Hidden)
                         .size(),
                 1);
    }

    void unwritableDirectoryFails()
    {
        // A plain file stands where the cache directory should be, so creating a subdirectory
        // fails whatever rights the user running the test has.
        const QString blocker = m_dir.filePath(QStringLiteral("blocked"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        FullTextCache cache(blocker);
        // Has to come before the insert that warns; the test also fails if the warning never
        // comes.
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^Unable to create dir for cache entry")));
        QVERIFY(!cache.insert(key, {QStringLiteral("x")}));
    }
};

CORVANTA_TEST_CLASS(FullTextCacheTest)
#include "tst_FullTextCache.moc"
