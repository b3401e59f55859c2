/*
 * Checks how a file's type is told from its contents, how a MIME type is told from its name, and
 * how a text file is read. Contents are searched for a PDF or HTML marker near the start, and each
 * sample goes through both the byte array and the file overload, which must agree. The MIME lookup
 * goes by the extension alone and needs no file on disk.
 */
#include "common/TestRegistry.h"

#include "shared/utils/FileTypeDetector.h"
#include "shared/utils/FileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets QTest hold the enum in a table column; it has to come before the first addColumn or QFETCH
// that uses the type.
Q_DECLARE_METATYPE(FileTypeDetector::FileType)

class FileTypeDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void detection_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<FileTypeDetector::FileType>("type");
        QTest::newRow("pdf header") << QByteArray("%PDF-1.7\n...") << FileTypeDetector::Pdf;
        QTest::newRow("pdf marker at 500") << QByteArray(500, 'j') + "%PDF-1.4" << FileTypeDetector::Pdf;
        // Zero bytes don't stop the search for the PDF marker, unlike that for HTML, as the row
        // with a zero byte before the html tag shows.
        QTest::newRow("pdf marker after junk with zero bytes") << QByteArray(300, '\0') + "%PDF" << FileTypeDetector::Pdf;
        QTest::newRow("pdf marker at 1100") << QByteArray(1100, 'j') + "%PDF-1.4" << FileTypeDetector::Unknown;
        // The marker must lie wholly within the first 1024 bytes. Here it starts at 1022, so only
        // %P falls inside.
        QTest::newRow("pdf marker across 1024") << QByteArray(1022, 'j') + "%PDF" << FileTypeDetector::Unknown;
        QTest::newRow("just the marker") << QByteArray("%PDF") << FileTypeDetector::Pdf;
        QTest::newRow("too short") << QByteArray("%PD") << FileTypeDetector::Unknown;
        QTest::newRow("empty") << QByteArray() << FileTypeDetector::Unknown;
        QTest::newRow("upper-case html") << QByteArray("<HTML><body>x") << FileTypeDetector::Html;
        QTest::newRow("doctype") << QByteArray("<!doctype HTML>\n<title>") << FileTypeDetector::Html;
        // The tag is matched with its closing bracket, so attributes keep it from being
        // recognised.
        QTest::newRow("html with attributes") << QByteArray("<html lang=en><body>") << FileTypeDetector::Unknown;
        // The length is given because the array would otherwise end at the zero byte: 2 letters,
        // the zero, 2 letters and the 6 characters of the tag make 11.
        QTest::newRow("html after zero byte") << QByteArray("ab\0cd<html>", 11) << FileTypeDetector::Unknown;
        QTest::newRow("plain text") << QByteArray("@article{key, title={x}}") << FileTypeDetector::Unknown;
    }

    void detection()
    {
        QFETCH(QByteArray, content);
        QFETCH(FileTypeDetector::FileType, type);
        const FileTypeDetector detector;
        QCOMPARE(detector.detectFileType(content), type);

        QTemporaryDir dir;
        // The name has no extension, so only the contents can decide the type.
        const QString path = dir.filePath(QStringLiteral("file"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what is still buffered; the detector then opens the file by its path
        // and finds all of it.
        file.close();
        QCOMPARE(detector.detectFileType(path), type);
    }

    void devicePositionAdvances()
    {
        QByteArray data = QByteArray(2000, 'x');
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(FileTypeDetector().detectFileType(&buffer), FileTypeDetector::Unknown);
        // Detection reads 1024 bytes and doesn't go back, so a caller who wants the contents from
        // the start has to seek first.
        QCOMPARE(buffer.pos(), qint64(1024));
        QCOMPARE(FileTypeDetector().detectFileType(QStringLiteral("/no/such/file")), FileTypeDetector::Unknown);
    }

    void suffixes()
    {
        QCOMPARE(FileTypeDetector::suffixForFileType(FileTypeDetector::Pdf), QStringLiteral("pdf"));
        QCOMPARE(FileTypeDetector::suffixForFileType(FileTypeDetector::Html), QStringLiteral("html"));
        QVERIFY(FileTypeDetector::suffixForFileType(FileTypeDetector::Unknown).isEmpty());
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("upper-case pdf") << "Paper.PDF" << "application/pdf";
        QTest::newRow("path") << "/home/a.b/notes.txt" << "text/plain";
        // The extension is looked for in the last path component only, so the dot in a.pdf doesn't
        // count.
        QTest::newRow("dot in folder only") << "/home/a.pdf/notes" << "application/octet-stream";
        QTest::newRow("double extension") << "archive.tar.gz" << "application/octet-stream";
        // Without a dot, the whole name isn't taken for an extension. Names that give no known
        // type fall back to application/octet-stream.
        QTest::newRow("bare extension") << "pdf" << "application/octet-stream";
        QTest::newRow("jpe") << "x.jpe" << "image/jpeg";
        QTest::newRow("svgz") << "x.svgz" << "image/svg+xml";
        QTest::newRow("msi") << "setup.msi" << "application/x-msdownload";
        QTest::newRow("docx") << "thesis.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        QTest::newRow("ods") << "t.ods" << "application/vnd.oasis.opendocument.spreadsheet";
        QTest::newRow("ico") << "favicon.ico" << "image/vnd.microsoft.icon";
        QTest::newRow("no extension") << "README" << "application/octet-stream";
        QTest::newRow("trailing dot") << "file." << "application/octet-stream";
    }

    void mimeTypes()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);
        QCOMPARE(FileTypeDetector::mimeTypeFromFileExtension(fileName), mimeType);
    }

    void readFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("script.js"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The umlaut and the sharp s take two bytes each in UTF-8, so reading them as single-byte
        // characters would fail the comparison below.
        file.write("var x = \"Grüße\";\n");
        file.close();
        QCOMPARE(FileUtils::readFile(path), QStringLiteral("var x = \"Grüße\";\n"));
        // A missing file gives an empty string, just as an empty file would.
        QVERIFY(FileUtils::readFile(dir.filePath(QStringLiteral("missing.js"))).isEmpty());
    }
};

CORVANTA_TEST_CLASS(FileTypeDetectorTest)
#include "tst_FileTypeDetector.moc"
