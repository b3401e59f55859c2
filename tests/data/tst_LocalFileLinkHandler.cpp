/*
 * Checks how LocalFileLinkHandler treats a link: it asks for an import, asks for a viewer tab, or
 * answers Invalid. initTestCase writes the sample files once, and the rows of the first table
 * refer to them by name, so a new row needs its file written there. Signal spies record the
 * requests, and the tests look at both the returned result and the recorded arguments. The second
 * table covers links that do not name a local file by URL.
 */
#include "common/TestRegistry.h"

#include "data/LocalFileLinkHandler.h"
#include "shared/utils/SecureHash.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class LocalFileLinkHandlerTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the files written in initTestCase serve all the rows.
    QTemporaryDir m_dir;

    // Returns the full path, or a null string if opening fails or fewer bytes than given were
    // written. The callers test for an empty result.
    QString write(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return file.fileName();
    }

    // Starts with the PDF signature. In disguised.txt this content is the one sign that the file
    // is a PDF.
    static QByteArray pdfContent()
    {
        return QByteArrayLiteral("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // QSignalSpy stores signal arguments as QVariant and needs these types registered to
        // record what openViewerTab carries.
        qRegisterMetaType<DocumentFile>("DocumentFile");
        qRegisterMetaType<Document::Pointer>("Document::Pointer");
        QVERIFY(!write(QStringLiteral("refs.RIS"), "TY  - JOUR\nER  - \n").isEmpty());
        QVERIFY(!write(QStringLiteral("refs.bib"), "@article{a, title={T}}\n").isEmpty());
        QVERIFY(!write(QStringLiteral("letter.docx"), "PK\x03\x04 not a bibliography").isEmpty());
        QVERIFY(!write(QStringLiteral("paper.pdf"), pdfContent()).isEmpty());
        QVERIFY(!write(QStringLiteral("disguised.txt"), pdfContent()).isEmpty());
        QVERIFY(!write(QStringLiteral("noextension"), "plain").isEmpty());
        // A folder named like a document: letter.docx is refused for what it is, while this one
        // has to be imported.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Papers.docx")));
    }

    void filesAreImportedOpenedOrRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("importNewPdfs");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("viewed");

        // Kept as int, so the result column needs no metatype for the enumeration.
        const int handled = GenericLinkHandler::Handled;
        const int invalid = GenericLinkHandler::Invalid;
        QTest::newRow("RIS in capitals") << "refs.RIS" << true << handled << true << false;
        QTest::newRow("BibTeX, PDFs viewed") << "refs.bib" << false << handled << true << false;
        QTest::newRow("folder, whatever its name") << "Papers.docx" << true << handled << true
                                                   << false;
        QTest::newRow("word-processor document") << "letter.docx" << true << invalid << false
                                                 << false;
        QTest::newRow("no extension") << "noextension" << true << invalid << false << false;
        // The same file appears in two rows; only importNewPdfs differs, and it decides between
        // import and viewer.
        QTest::newRow("PDF imported") << "paper.pdf" << true << handled << true << false;
        QTest::newRow("PDF viewed") << "paper.pdf" << false << handled << false << true;
        QTest::newRow("PDF named .txt viewed") << "disguised.txt" << false << handled << false
                                               << true;
    }

    void filesAreImportedOpenedOrRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, importNewPdfs);
        QFETCH(int, result);
        QFETCH(bool, imported);
        QFETCH(bool, viewed);

        LocalFileLinkHandler handler;
        // Checks the default before the row's own setting replaces it.
        QVERIFY(handler.importNewPdfs());
        handler.setImportNewPdfs(importNewPdfs);
        QSignalSpy imports(&handler, &LocalFileLinkHandler::importFromUrls);
        QSignalSpy viewers(&handler, &LocalFileLinkHandler::openViewerTab);
        const QString path = m_dir.filePath(name);
        const QUrl url = QUrl::fromLocalFile(path);

        QCOMPARE(int(handler.handle(url.toString())), result);
        // Both counts are checked in each row, so a file that is imported and also opened, or
        // announced twice, fails.
        QCOMPARE(imports.count(), imported ? 1 : 0);
        QCOMPARE(viewers.count(), viewed ? 1 : 0);
        if (imported) {
            QCOMPARE(imports.at(0).at(0).value<QList<QUrl>>(), QList<QUrl> {url});
            QCOMPARE(imports.at(0).at(1).toString(), QStringLiteral("CommandLine/Dock"));
            QCOMPARE(imports.at(0).at(2).toBool(), false);
        }
        if (viewed) {
            const auto file = viewers.at(0).at(0).value<DocumentFile>();
            const auto document = viewers.at(0).at(1).value<Document::Pointer>();
            // Computed here from the file on disk, so the hash in the signal is compared with the
            // actual content.
            const QString sha1 = SecureHash(QCryptographicHash::Sha1).fileHash(path);
            QCOMPARE(file.hash(), sha1);
            QCOMPARE(file.localFile(), url);
            // Shown, not stored: a fresh record that never entered a library.
            QVERIFY(document);
            QCOMPARE(document->id(), ObjectId(0));
            // The record has a uuid although its id is 0.
            QVERIFY(!document->fieldValue<QString>(DocumentEnums::UuidField).isEmpty());
            QCOMPARE(document->files().size(), 1);
            QCOMPARE(document->files().constFirst().hash(), sha1);
        }
    }

    void linksThatAreNoLocalFilesAreInvalid_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("empty") << "";
        QTest::newRow("web") << "https://example.org/refs.ris";
        // An absolute path without the file scheme is refused, even though it could name a local
        // file.
        QTest::newRow("plain path") << "/tmp/refs.ris";
        QTest::newRow("own link") << "corvanta://library";
    }

    void linksThatAreNoLocalFilesAreInvalid()
    {
        QFETCH(QString, link);
        LocalFileLinkHandler handler;
        QSignalSpy imports(&handler, &LocalFileLinkHandler::importFromUrls);
        QCOMPARE(handler.handle(link), GenericLinkHandler::Invalid);
        QCOMPARE(imports.count(), 0);
    }
};

CORVANTA_TEST_CLASS(LocalFileLinkHandlerTest)
#include "tst_LocalFileLinkHandler.moc"
