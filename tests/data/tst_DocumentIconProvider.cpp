/*
 * Checks how a document's files are turned into a type string, how that string leads to an icon,
 * and how the model helper builds people lines and attachment sort keys. Strings starting with
 * "?-" stand for special cases such as a broken link or several files; others, such as "txt File",
 * follow a file's suffix and get their icon from an existing example file. Icons are kept in a
 * cache reached without a provider, while a provider itself remembers the documents it was asked
 * about. A fixture supplies real files on disk, and small helpers wrap them as local or remote
 * document files.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "data/DocumentIconProvider.h"
#include "data/DocumentModelHelper.h"
#include "data/FileIconCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Real files of the types the tests need, in a folder of their own.
class IconFixture
{
public:
    // Each file gets the same PDF header whatever its suffix, so a test that expects "txt File"
    // for paper.txt also shows that the type follows the name and not the content. The local QFile
    // closes on return, so the caller finds the bytes on disk.
    QString file(const QString &name)
    {
        QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4\n");
        return path;
    }
    // Only builds the path; the file stays missing as long as the same name is not passed to
    // file().
    QString missing(const QString &name) const { return m_dir.filePath(name); }

private:
    // The folder and its files are deleted with the fixture, so the fixture must outlive every use
    // of its paths.
    QTemporaryDir m_dir;
};

// Tests that put several local files in one document pass a different hash for each; the default
// serves documents with a single file.
DocumentFile localFile(const QString &path, const QString &hash = QStringLiteral("h"))
{
    return DocumentFile(hash, QUrl::fromLocalFile(path));
}

// Has a uuid but no local path, so the restriction alone decides the type: restricted gives
// "?-file-unavailable", otherwise "?-file-downloadable".
DocumentFile remoteFile(bool restricted)
{
    DocumentFile file(QStringLiteral("r"));
    file.setRemoteFileUuid(QStringLiteral("7d9d3b43-3f0a-4f6c-9c39-5b5d0b7d6a11"));
    file.setDownloadRestricted(restricted);
    return file;
}

Document::Pointer documentWithFiles(const QList<DocumentFile> &files)
{
    Document::Pointer document = Document::create();
    document->setFiles(files);
    return document;
}

// Compares pixels, since icons built separately differ in cacheKey even when they look alike. Two
// null icons do not count as the same, so a lookup that fails on both sides cannot pass.
bool sameImage(const QIcon &a, const QIcon &b)
{
    return !a.isNull() && !b.isNull() && a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

} // namespace

class DocumentIconProviderTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, and so ahead of every Document::create() here.
    void initTestCase() { Document::initClass(); }

    void standardIcons_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("unavailable") << 0 << QStringLiteral("?-file-unavailable");
        QTest::newRow("downloadable") << 1 << QStringLiteral("?-file-downloadable");
        QTest::newRow("multiple") << 2 << QStringLiteral("?-multiple-files");
        QTest::newRow("pdf") << 3 << QStringLiteral("?-pdf-file");
        QTest::newRow("broken") << 4 << QStringLiteral("?-broken-link");
        // 5 lies past the values listed above and must give a null string and a null icon.
        QTest::newRow("outside") << 5 << QString();
    }

    void standardIcons()
    {
        QFETCH(int, value);
        QFETCH(QString, mimeType);
        const auto icon = static_cast<DocumentIconProvider::StandardIcon>(value);
        QCOMPARE(DocumentIconProvider::standardIconMimeType(icon), mimeType);
        // QCOMPARE treats a null QString and an empty one as equal, so being null is checked on
        // its own.
        QCOMPARE(DocumentIconProvider::standardIconMimeType(icon).isNull(), mimeType.isNull());
        QCOMPARE(DocumentIconProvider::standardIcon(icon).isNull(), mimeType.isNull());
        if (!mimeType.isNull()) {
            DocumentIconProvider provider;
            // No example path is needed: these types lead straight to the standard icon.
            QVERIFY(sameImage(provider.iconForMimeType(mimeType, QString()),
                              DocumentIconProvider::standardIcon(icon)));
        }
    }

    void documentTypes_data()
    {
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("mimeType");
        // Files: "pdf" an existing PDF, "txt" an existing text file, "gone" a
        // missing local file, "remote" / "restricted" server copies only, a
        // leading "-" an unlinked file.
        QTest::newRow("no files") << QString() << QStringLiteral("?-no-files");
        QTest::newRow("one local pdf") << QStringLiteral("pdf") << QStringLiteral("?-pdf-file");
        QTest::newRow("one local other") << QStringLiteral("txt") << QStringLiteral("txt File");
        QTest::newRow("two linked")
                << QStringLiteral("pdf txt") << QStringLiteral("?-multiple-files");
        // Unlinked files do not count, so one linked file remains and gives its own type instead
        // of "?-multiple-files".
        QTest::newRow("unlinked and linked")
                << QStringLiteral("-pdf txt") << QStringLiteral("txt File");
        QTest::newRow("only unlinked") << QStringLiteral("-pdf") << QStringLiteral("?-no-files");
        QTest::newRow("remote only, restricted")
                << QStringLiteral("restricted") << QStringLiteral("?-file-unavailable");
        QTest::newRow("remote only")
                << QStringLiteral("remote") << QStringLiteral("?-file-downloadable");
        // The file has no uuid either, so there is no server copy to offer in its place.
        QTest::newRow("missing local file, no copy")
                << QStringLiteral("gone") << QStringLiteral("?-broken-link");
        // On Unix /dev/null exists but is not a regular file, so it is neither a broken link nor
        // typed by a suffix.
        QTest::newRow("device file") << QStringLiteral("device") << QStringLiteral("Unknown");
    }

    void documentTypes()
    {
        QFETCH(QString, files);
        QFETCH(QString, mimeType);
        IconFixture fixture;
        QList<DocumentFile> list;
        // Without SkipEmptyParts the "no files" row would split into one empty name and end up as
        // a file called "paper.".
        const QStringList names = files.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < names.size(); ++i) {
            QString name = names.at(i);
            // The mark is read before it is stripped: "-pdf" gives unlinked = true and then the
            // name "pdf".
            const bool unlinked = name.startsWith(QLatin1Char('-'));
            name.remove(QLatin1Char('-'));
            DocumentFile file;
            if (name == QLatin1String("remote") || name == QLatin1String("restricted"))
                file = remoteFile(name == QLatin1String("restricted"));
            else if (name == QLatin1String("gone"))
                file = localFile(fixture.missing(QStringLiteral("gone.pdf")));
            else if (name == QLatin1String("device"))
                file = localFile(QStringLiteral("/dev/null"));
            else
                file = localFile(fixture.file(QStringLiteral("paper.") + name), QString::number(i));
            file.setUnlinked(unlinked);
            list.append(file);
        }
        const Document::Pointer document = documentWithFiles(list);

        DocumentIconProvider provider;
        QCOMPARE(provider.documentMimeType(document), mimeType);
        QVERIFY(provider.observes(document.data()));
        // Types without the "?" get a platform icon, which has no fixed image to compare with.
        // "?-no-files" is left out because its icon is null, which sameImage() refuses.
        if (mimeType.startsWith(QLatin1Char('?')) && mimeType != QLatin1String("?-no-files"))
            QVERIFY(sameImage(provider.documentIcon(document),
                              DocumentIconProvider::fileIconCache()->fetchIcon(mimeType)));
        if (mimeType == QLatin1String("?-no-files"))
            QVERIFY(provider.documentIcon(document).isNull());
    }

    // The provider stores a document's type when asked, so a change of files must discard it;
    // otherwise the second question would still be answered with "?-pdf-file".
    void aSecondFileChangesTheDocumentsType()
    {
        IconFixture fixture;
        const DocumentFile pdf
                = localFile(fixture.file(QStringLiteral("one.pdf")), QStringLiteral("1"));
        const Document::Pointer document = documentWithFiles({pdf});
        DocumentIconProvider provider;
        QCOMPARE(provider.documentMimeType(document), QStringLiteral("?-pdf-file"));
        QVERIFY(sameImage(provider.documentIcon(document),
                          DocumentIconProvider::standardIcon(DocumentIconProvider::PdfFileIcon)));

        // Another field leaves the stored type; a files change drops it.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T"));
        QVERIFY(provider.observes(document.data()));
        document->setFiles(
                {pdf, localFile(fixture.file(QStringLiteral("two.pdf")), QStringLiteral("2"))});
        // The document stays unobserved until the next question, which works the type out from
        // both files.
        QVERIFY(!provider.observes(document.data()));
        QCOMPARE(provider.documentMimeType(document), QStringLiteral("?-multiple-files"));
    }

    void platformIconsComeFromAnExistingExampleFile()
    {
        IconFixture fixture;
        LogCapture log;
        DocumentIconProvider provider;
        // The cache is not tied to this provider, so the type must be one that no other test here
        // loads; otherwise the first lookup could succeed from the cache.
        const QString type = QStringLiteral("dmicon File");
        QVERIFY(provider.iconForMimeType(type, fixture.missing(QStringLiteral("x.dmicon")))
                        .isNull());
        QVERIFY(!DocumentIconProvider::fileIconCache()->hasIcon(type));
        QVERIFY(log.text().contains(QStringLiteral("Unable to fetch mime-type icon for")));
        // Asked again, and logged again, while nothing is cached.
        QVERIFY(provider.iconForMimeType(type, QString()).isNull());
        // One entry for the missing path and one for the empty path: a failure is not remembered,
        // so an existing file can still supply the icon later.
        QCOMPARE(log.text().count(QStringLiteral("Unable to fetch mime-type icon for")), 2);

        const DocumentFile first = localFile(fixture.file(QStringLiteral("a.dmicon")));
        QCOMPARE(provider.fileMimeType(first), type);
        const QIcon icon = provider.fileIcon(first);
        QVERIFY(!icon.isNull());
        QVERIFY(DocumentIconProvider::fileIconCache()->hasIcon(type));
        // A second file of the type is served from the cache.
        const QIcon again = provider.fileIcon(localFile(fixture.file(QStringLiteral("b.dmicon"))));
        QCOMPARE(again.cacheKey(),
                 DocumentIconProvider::fileIconCache()->fetchIcon(type).cacheKey());
        // Copies of a QIcon keep its cacheKey, so equal keys show that the very same icon was
        // handed out, not just one that looks alike.
        QCOMPARE(again.cacheKey(), icon.cacheKey());
    }

    void peopleLines_data()
    {
        QTest::addColumn<QList<QStringList>>("authors");
        QTest::addColumn<QList<QStringList>>("editors");
        QTest::addColumn<QString>("line");

        // Given names first, the surname last.
        const QList<QStringList> two {
                {QStringLiteral("John"), QStringLiteral("A"), QStringLiteral("Smith")},
                {QStringLiteral("Jane"), QStringLiteral("Doe")}};
        // The last part moves to the front with a comma and the others follow with spaces, so
        // John, A, Smith becomes "Smith, John A". People are joined with "; ".
        QTest::newRow("authors") << two << QList<QStringList>()
                                 << QStringLiteral("Smith, John A; Doe, Jane");
        QTest::newRow("editors when no authors")
                << QList<QStringList>() << two << QStringLiteral("Smith, John A; Doe, Jane");
        // With no given names there is no comma either.
        QTest::newRow("single name part") << QList<QStringList> {{QStringLiteral("Plato")}}
                                          << QList<QStringList>() << QStringLiteral("Plato");
        QTest::newRow("nobody") << QList<QStringList>() << QList<QStringList>() << QString();
    }

    void peopleLines()
    {
        QFETCH(QList<QStringList>, authors);
        QFETCH(QList<QStringList>, editors);
        QFETCH(QString, line);
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::AuthorsField, authors);
        document->setFieldValue(DocumentEnums::EditorsField, editors);
        QCOMPARE(DocumentModelHelper::peopleLine(document), line);
        // The tags are there even around an empty line, as in the "nobody" row.
        QCOMPARE(DocumentModelHelper::peopleSingleLine(document),
                 QStringLiteral("<single-line>") + line + QStringLiteral("</single-line>"));
    }

    void attachmentColumnSortsPdfsFirstAndUnknownLast()
    {
        IconFixture fixture;
        const Document::Pointer unknown
                = documentWithFiles({localFile(QStringLiteral("/dev/null"))});
        const Document::Pointer word
                = documentWithFiles({localFile(fixture.file(QStringLiteral("w.doc")))});
        const Document::Pointer pdf
                = documentWithFiles({localFile(fixture.file(QStringLiteral("p.pdf")))});
        const Document::Pointer none = Document::create();
        const Document::Pointer text
                = documentWithFiles({localFile(fixture.file(QStringLiteral("t.txt")))});

        QList<Document::Pointer> documents {unknown, word, pdf, none, text};
        // QString's operator< compares code units, so a key of U+0000 sorts before printable text
        // and U+FFFF after it. std::sort does not keep equal elements in order, so the one
        // expected result relies on five different keys.
        std::sort(documents.begin(), documents.end(),
                  [](const Document::Pointer &a, const Document::Pointer &b) {
                      return DocumentModelHelper::dataSortRoleAttachment(a).toString()
                              < DocumentModelHelper::dataSortRoleAttachment(b).toString();
                  });
        QCOMPARE(documents, (QList<Document::Pointer> {pdf, none, word, text, unknown}));
        // This key is a string of one U+0000 character, not an empty string.
        QCOMPARE(DocumentModelHelper::dataSortRoleAttachment(pdf).toString(), QString(QChar(0)));
        QCOMPARE(DocumentModelHelper::dataSortRoleAttachment(unknown).toString(),
                 QString(QChar(0xFFFF)));
        QVERIFY(sameImage(DocumentModelHelper::iconForDocument(pdf),
                          DocumentIconProvider::standardIcon(DocumentIconProvider::PdfFileIcon)));
    }
};

// The .moc comes last because its code needs the full class definition.
CORVANTA_TEST_CLASS(DocumentIconProviderTest)
#include "tst_DocumentIconProvider.moc"
