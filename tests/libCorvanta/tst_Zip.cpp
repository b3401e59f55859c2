/*
 * Checks zip archives in both directions: what QZipWriter produces is judged by the unzip command
 * as well as by QZipReader, and what the zip command produces is read back through QZipReader.
 * Further tests cover an archive held in memory, entry names that point out of the target folder,
 * and files that cannot be opened or parsed. Each test builds its own files or buffer, so no test
 * depends on another. Where an archive is read back, the writer has been closed or destroyed
 * first.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/ProcessUtils.h"
#include "libCorvanta/QZipReader.h"
#include "libCorvanta/QZipWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ZipTest : public QObject
{
    Q_OBJECT

private slots:
    void writtenArchiveReadsWithUnzip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.zip"));
        QByteArray big(300000, 'x');
        // Every seventh byte gets a letter derived from its index: i = 7 stores 'h' and i = 28
        // stores 'c'. With plain runs of 'x' a shifted block could go unnoticed.
        for (int i = 0; i < big.size(); i += 7)
            big[i] = char('a' + i % 26);
        {
            Corvanta::QZipWriter writer(path);
            QVERIFY(writer.isWritable());
            writer.addFile(QStringLiteral("monitor.sqlite"), QByteArray("monitor"));
            writer.addFile(QStringLiteral("info.json"), QByteArray("{\"version\":1}"));
            // Passes this entry as a device instead of a byte array, which takes the other addFile
            // overload through 300000 bytes.
            QBuffer device(&big);
            writer.addFile(QStringLiteral("database.sqlite"), &device);
            writer.addDirectory(QStringLiteral("folder"));
            writer.addFile(QStringLiteral("folder/Grüße.txt"), QByteArray("hello"));
            writer.close();
            QCOMPARE(writer.status(), Corvanta::QZipWriter::NoError);
        }

        // unzip -t decompresses the entries and tests their checksums without writing files. On
        // failure the tool's own output ends up in the test message.
        const CommandOutput test = ProcessUtils::execute(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, 30000);
        QVERIFY2(test.ok(), qPrintable(test.errorString() + QString::fromLocal8Bit(test.standardOutput)));
        const CommandOutput list = ProcessUtils::execute(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path}, 30000);
        QVERIFY(list.ok());
        // -Z1 prints one name per line, so this checks the archive order, the trailing slash that
        // marks a directory, and the umlauts surviving as UTF-8.
        QCOMPARE(QString::fromUtf8(list.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"monitor.sqlite", "info.json", "database.sqlite", "folder/", "folder/Grüße.txt"}));

        // And back through our own reader, in archive order, with the data intact.
        Corvanta::QZipReader reader(path);
        QVERIFY(reader.isReadable());
        const QList<Corvanta::QZipReader::FileInfo> entries = reader.fileInfoList();
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.at(2).filePath, QStringLiteral("database.sqlite"));
        QCOMPARE(entries.at(2).size, qint64(big.size()));
        QVERIFY(entries.at(3).isDir);
        QCOMPARE(reader.fileData(QStringLiteral("database.sqlite")), big);
        QCOMPARE(reader.fileData(QStringLiteral("folder/Grüße.txt")), QByteArray("hello"));
        QVERIFY(reader.fileData(QStringLiteral("missing")).isEmpty());
    }

    void readsArchiveMadeByZip()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("src/sub"));
        QFile a(dir.filePath(QStringLiteral("src/a.txt")));
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("first file\n");
        a.close();
        QFile b(dir.filePath(QStringLiteral("src/sub/b.txt")));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(QByteArray(50000, 'b'));
        b.close();

        QProcess zip;
        zip.setWorkingDirectory(dir.filePath(QStringLiteral("src")));
        // Running inside src with "." as the argument stores names relative to that folder, hence
        // a.txt and sub/b.txt below, without a src prefix.
        zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), dir.filePath(QStringLiteral("made.zip")), QStringLiteral(".")});
        // This is also false when zip cannot be started, so the exit code is looked at only after
        // a real run.
        QVERIFY(zip.waitForFinished(30000));
        QCOMPARE(zip.exitCode(), 0);

        Corvanta::QZipReader reader(dir.filePath(QStringLiteral("made.zip")));
        QVERIFY(reader.isReadable());
        QCOMPARE(reader.fileData(QStringLiteral("a.txt")), QByteArray("first file\n"));
        QVERIFY(reader.extractAll(dir.filePath(QStringLiteral("out"))));
        QFile extracted(dir.filePath(QStringLiteral("out/sub/b.txt")));
        QVERIFY(extracted.open(QIODevice::ReadOnly));
        QCOMPARE(extracted.readAll(), QByteArray(50000, 'b'));
    }

    void inMemoryRoundTrip()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            Corvanta::QZipWriter writer(&buffer);
            writer.addFile(QStringLiteral("empty"), QByteArray());
            writer.addFile(QStringLiteral("one"), QByteArray("1"));
            writer.close();
            QCOMPARE(writer.status(), Corvanta::QZipWriter::NoError);
        }
        // "PK" opens the header of the first entry in a zip file.
        QVERIFY(buffer.data().startsWith("PK"));
        buffer.seek(0);
        Corvanta::QZipReader reader(&buffer);
        QCOMPARE(reader.count(), 2);
        QCOMPARE(reader.fileData(QStringLiteral("one")), QByteArray("1"));
        QCOMPARE(reader.fileInfoList().first().size, qint64(0));
    }

    // Relative to target, both ../escaped.txt and a/../../escaped2.txt lead to the folder above
    // it. Extraction has to report failure for such an archive and still leave good.txt in place.
    void extractionStaysInsideTheFolder()
    {
        // Entry names come from outside: a crafted archive must not write
        // beside or above the target folder.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("evil.zip"));
        {
            // There is no close() call here: the end of the scope destroys the writer, and the
            // archive must be complete by then for the reader.
            Corvanta::QZipWriter writer(path);
            writer.addFile(QStringLiteral("good.txt"), QByteArray("ok"));
            writer.addFile(QStringLiteral("../escaped.txt"), QByteArray("bad"));
            writer.addFile(QStringLiteral("a/../../escaped2.txt"), QByteArray("bad"));
            writer.addFile(QStringLiteral("/tmp/absolute-corvanta-test.txt"), QByteArray("bad"));
        }
        const QString target = dir.filePath(QStringLiteral("target"));
        Corvanta::QZipReader reader(path);
        QVERIFY(!reader.extractAll(target));
        QVERIFY(QFile::exists(target + QStringLiteral("/good.txt")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escaped.txt"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escaped2.txt"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/absolute-corvanta-test.txt")));
    }

    void unreadableInput()
    {
        QTemporaryDir dir;
        Corvanta::QZipReader missing(dir.filePath(QStringLiteral("missing.zip")));
        QVERIFY(!missing.isReadable());
        QCOMPARE(missing.status(), Corvanta::QZipReader::FileOpenError);

        QFile notZip(dir.filePath(QStringLiteral("not.zip")));
        QVERIFY(notZip.open(QIODevice::WriteOnly));
        notZip.write("this is not an archive");
        notZip.close();
        Corvanta::QZipReader garbage(notZip.fileName());
        QVERIFY(!garbage.isReadable());
        QVERIFY(!garbage.extractAll(dir.filePath(QStringLiteral("out"))));

        // The parent folders do not exist, so opening fails. Adding an entry afterwards must be
        // harmless and leave the error status standing.
        Corvanta::QZipWriter unwritable(dir.filePath(QStringLiteral("no/such/folder/x.zip")));
        QVERIFY(!unwritable.isWritable());
        unwritable.addFile(QStringLiteral("a"), QByteArray("a"));
        QVERIFY(unwritable.status() != Corvanta::QZipWriter::NoError);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
CORVANTA_TEST_CLASS(ZipTest)
#include "tst_Zip.moc"
