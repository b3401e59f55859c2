/*
 * Checks that documents written as RIS text have the expected lines and that reading this text
 * back gives the same content again. A document is built in memory or imported from a short
 * record, goes through the exporter into a buffer or a file, and is then read by the importer or
 * by another program. Full round trips are judged through a map of named text values, in which the
 * losses the format is known to cause are put in before the comparison. Other tests compare bytes
 * directly, often with a second export that must equal the first. The library is opened anew
 * around each test, while the temporary directory is shared by all of them.
 */
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/EndnoteXmlTesting.h"
#include "importExport/FormatExport.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/OpenTestLibrary.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

class RisExportPluginTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;
    // Lives as long as the test object, so files of one test are still there in the next. A helper
    // that writes the same name again relies on opening with WriteOnly, which empties the old file
    // first.
    QTemporaryDir m_dir;

    // Collects the export in memory. QBuffer writes straight into the byte array it was given, so
    // the bytes are complete when the exporter returns, with no flush or close needed before the
    // return.
    static QByteArray exported(const QList<Document::Pointer> &documents)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        RisExportPlugin().exportDocuments({}, &buffer, documents, {});
        return bytes;
    }

    // The bytes are copied because QBuffer wants a pointer to an array that is not const. The job
    // is made here and not handed back, so a test that has to look at import warnings cannot use
    // this helper.
    static QList<Document::Pointer> imported(const QByteArray &bytes)
    {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        return RisImportPlugin().importDocuments(ImportJob::Pointer(new ImportJob), &buffer);
    }

    // Sets nothing but the type. The title keeps its default, which is why the expected texts
    // below hold a "T1  - No Title" line wherever a test gives no title.
    static Document::Pointer typed(DocumentEnums::Type type)
    {
        Document::Pointer document = Document::create();
        document->setType(type);
        return document;
    }

    // The text fields the two directions map one to one.
    static QList<DocumentEnums::Field> textFields()
    {
        // ISBN, ISSN and series number are listed although a record does not bring all three back;
        // expectedAfterRoundTrip() corrects these entries. Date, people and note are not listed
        // because view() needs another conversion for them.
        return {DocumentEnums::TitleField,       DocumentEnums::PublisherField,
                DocumentEnums::PublicationField, DocumentEnums::VolumeField,
                DocumentEnums::EditionField,     DocumentEnums::LanguageField,
                DocumentEnums::SeriesField,      DocumentEnums::IssueField,
                DocumentEnums::PagesField,       DocumentEnums::CityField,
                DocumentEnums::IsbnField,        DocumentEnums::IssnField,
                DocumentEnums::DoiField,         DocumentEnums::AbstractField,
                DocumentEnums::SeriesNumberField};
    }

    // Everything the round trip carries, by name.
    static QMap<QString, QString> view(const Document::Pointer &document)
    {
        // The keys come in two spellings: text fields use the enum key, such as "TitleField", and
        // the rest use short names such as "date". Code that overwrites an entry must use the same
        // spelling, or it adds a new key that the other side does not have.
        QMap<QString, QString> values;
        const QMetaEnum fields = QMetaEnum::fromType<DocumentEnums::Field>();
        for (const DocumentEnums::Field field : textFields())
            values.insert(QLatin1String(fields.valueToKey(field)),
                          document->fieldValue<QString>(field));
        for (const char *name : {"type", "date", "authors", "editors", "keywords", "urls", "files"})
            values.insert(QLatin1String(name), documentFieldText(document, QLatin1String(name)));
        // The note is compared as plain text because the importer returns markup: "a", a line
        // break and "b" come back with a <br/> between them. Comparing the stored strings would
        // report a difference where the text is the same.
        values.insert(QStringLiteral("note"),
                      NoteFormatter::noteToPlainText(
                              document->fieldValue<QString>(DocumentEnums::NoteField)));
        return values;
    }

    // The format's known differences, once: the type goes through the two
    // type tables (so a magazine article comes back as a journal article);
    // "SN" carries the ISSN of what reads back as a
    // journal article and the ISBN of anything else; a report's series
    // number comes back as its volume, the first "VL".
    static QMap<QString, QString> expectedAfterRoundTrip(const Document::Pointer &document)
    {
        // Starts from the original's own values and replaces just the entries that the format
        // changes, so a field not mentioned below has to come back exactly as it was.
        QMap<QString, QString> values = view(document);
        // The type is sent through both tables, as the file does it. A magazine article becomes
        // MGZN and then JournalArticle, so the checks below must use this result and not the type
        // of the original.
        const DocumentEnums::Type type = RisImportPlugin::risToDocumentType(
                RisImportPlugin::documentToRisType(document->type()));
        values.insert(QStringLiteral("type"),
                      QLatin1String(QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(type)));
        // With the values of libraryDocument(), a magazine article is expected to keep ISSN
        // 1234-5679 and lose its ISBN, and a book to keep 978-3-16-148410-0 and lose its ISSN. The
        // empty string also equals the null string of a field that was not set.
        if (type == DocumentEnums::JournalArticle)
            values.insert(QStringLiteral("IsbnField"), QString());
        else
            values.insert(QStringLiteral("IssnField"), QString());
        // For a report with volume 81 and series number 42, the series number is expected to read
        // 81. For the other types it is expected to be empty, since it does not survive the trip.
        if (type == DocumentEnums::Report)
            values.insert(QStringLiteral("SeriesNumberField"),
                          document->fieldValue<QString>(DocumentEnums::VolumeField));
        else
            values.insert(QStringLiteral("SeriesNumberField"), QString());
        return values;
    }

    // Walks the expected values, so a failure names the field with both texts. A failing QVERIFY2
    // returns from this helper only: the failure is recorded, but the calling test goes on with
    // its next line.
    static void compareRecords(const Document::Pointer &original, const Document::Pointer &read)
    {
        const QMap<QString, QString> expected = expectedAfterRoundTrip(original);
        const QMap<QString, QString> actual = view(read);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: \"%2\" came back as \"%3\"")
                                        .arg(it.key(), it.value(), actual.value(it.key()))));
    }

    // Fills each of the values that view() compares except the files, so a field lost on the way
    // shows up as a difference and not as two empty strings. It needs the library opened by
    // init(), because the finished document is added to it.
    Document::Pointer libraryDocument(DocumentEnums::Type type, const QString &title)
    {
        Document::Pointer document = Document::create();
        document->setType(type);
        document->setFieldValue(DocumentEnums::TitleField, title);
        // A name is a list of parts with the family name last. The second author has letters
        // outside ASCII, so the comparison also covers the encoding of the written bytes.
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"John", "Smith"}, {"Zoë", "Ångström"}}));
        document->setFieldValue(DocumentEnums::EditorsField,
                                QVariant::fromValue(QList<QStringList> {{"Ann", "Lee"}}));
        document->setFieldValue(DocumentEnums::YearField, 2010);
        document->setFieldValue(DocumentEnums::MonthField, 11);
        document->setFieldValue(DocumentEnums::DayField, 5);
        document->setKeywords({QStringLiteral("dots"), QStringLiteral("Quantum")});
        document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Springer"));
        document->setFieldValue(DocumentEnums::PublicationField,
                                QStringLiteral("Physical Review B"));
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("81"));
        document->setFieldValue(DocumentEnums::EditionField, QStringLiteral("2"));
        document->setFieldValue(DocumentEnums::LanguageField, QStringLiteral("en"));
        document->setFieldValue(DocumentEnums::SeriesNumberField, QStringLiteral("42"));
        document->setFieldValue(DocumentEnums::SeriesField, QStringLiteral("Lecture Notes"));
        document->setFieldValue(DocumentEnums::IssueField, QStringLiteral("7"));
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("123-145"));
        document->setFieldValue(DocumentEnums::CityField, QStringLiteral("Geneva"));
        document->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("978-3-16-148410-0"));
        document->setFieldValue(DocumentEnums::IssnField, QStringLiteral("1234-5679"));
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1103/PhysRevB.81_2"));
        // The addresses hold a tilde, an underscore, an ampersand and a percent escape. Text that
        // was escaped or decoded on one side only would come back changed.
        document->setUrls({QUrl(QStringLiteral("https://example.org/~ann/paper_1.pdf")),
                           QUrl(QStringLiteral("https://example.org/search?q=a&b=c%20d"))});
        // These lines look like tags with a single space before the hyphen, while the abstract
        // below has the two-space form that starts a field. Neither may split the record or add an
        // author.
        document->setFieldValue(DocumentEnums::NoteField,
                                QStringLiteral("First line\n\nAU - reads like a tag\nER - x"));
        document->setFieldValue(DocumentEnums::AbstractField,
                                QStringLiteral("About it.\nTY  - JOUR on a line of its own."));
        m_library->add(document);
        return document;
    }

    // Goes through a real file and the import job, where exported() and imported() stay in memory.
    // An empty list is returned when the file cannot be opened, so callers must check the size
    // before they take a record from it.
    QList<Document::Pointer> exportAndImport(const QList<Document::Pointer> &documents)
    {
        const QString path = m_dir.filePath(QStringLiteral("round trip.ris"));
        {
            // The inner scope matters: the file's destructor writes out what is still buffered and
            // closes it, so the import below, which opens the file by its path, finds all of it.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            RisExportPlugin().exportDocuments({}, &file, documents, {});
        }
        RisImportPlugin plugin;
        return importFileThroughJob(&plugin, path);
    }

private slots:
    // QtTest calls this before each test function and, for a test with data, before each row, so
    // documents added by one row are not in the library of the next.
    void init() { m_library.reset(new OpenTestLibrary); }

    // The library must be gone before the next init(), because there the new one is constructed
    // before reset() would delete an old one. Without this line two libraries would exist at the
    // same time.
    void cleanup() { m_library.reset(); }

    // Pins the bytes of two records in a row: the order of the tags, the two spaces before the
    // hyphen, the space after it even on an empty ER line, and no blank line between records.
    void exactLayout()
    {
        Document::Pointer first = typed(DocumentEnums::Book);
        first->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A Title  "));
        // The parts Ann, B. and Lee go out as "Lee, Ann B.", family name first and the others
        // joined by spaces. A name of one part is written alone, without a comma.
        first->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"Ann", "B.", "Lee"}, {"Organisation"}}));
        first->setFieldValue(DocumentEnums::YearField, 2004);
        first->setFieldValue(DocumentEnums::MonthField, 7);
        // This is an en dash, not a hyphen, and it still divides the range into SP 101 and EP 109.
        first->setFieldValue(DocumentEnums::PagesField, QString::fromUtf8("101\u2013109"));
        first->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("978-3"));
        const Document::Pointer second = typed(DocumentEnums::Generic);
        QCOMPARE(exported({first, second}),
                 QByteArray("TY  - BOOK\n"
                            "T1  - A Title  \n"
                            "A1  - Lee, Ann B.\n"
                            "A1  - Organisation\n"
                            "Y1  - 2004/07//\n"
                            "SP  - 101\n"
                            "EP  - 109\n"
                            "SN  - 978-3\n"
                            "ER  - \n"
                            "TY  - GEN\n"
                            // A new document's title until one is given.
                            "T1  - No Title\n"
                            "ER  - \n"));
    }

    // Each row gives the lines expected between the title and ER. A year or month of 0 means not
    // set, and an empty page text must give no SP or EP line.
    void dateAndPages_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QByteArray>("lines");
        QTest::newRow("year and month") << 2004 << 7 << "" << QByteArray("Y1  - 2004/07//\n");
        // The year is padded to four digits, so 987 becomes 0987. The three slashes stay even when
        // the parts behind them are empty.
        QTest::newRow("year only") << 987 << 0 << "" << QByteArray("Y1  - 0987///\n");
        // Without a year the part before the first slash is empty, so the month keeps its place
        // and cannot be taken for a year.
        QTest::newRow("month only") << 0 << 12 << "" << QByteArray("Y1  - /12//\n");
        QTest::newRow("neither") << 0 << 0 << "" << QByteArray();
        QTest::newRow("range") << 0 << 0 << "101-109" << QByteArray("SP  - 101\nEP  - 109\n");
        QTest::newRow("em dash range")
                << 0 << 0 << QString::fromUtf8("5\u20147") << QByteArray("SP  - 5\nEP  - 7\n");
        // A text that cannot be divided is written twice, as first and as last page.
        QTest::newRow("single page")
                << 0 << 0 << "e1234" << QByteArray("SP  - e1234\nEP  - e1234\n");
        // Nothing follows the hyphen, so this is not a range: the whole text "12-", hyphen
        // included, goes into both lines.
        QTest::newRow("trailing hyphen") << 0 << 0 << "12-" << QByteArray("SP  - 12-\nEP  - 12-\n");
        // The text is cut at the hyphen and the rest is taken as it is, so the last page becomes
        // "19,25".
        QTest::newRow("list") << 0 << 0 << "12-19,25" << QByteArray("SP  - 12\nEP  - 19,25\n");
    }

    void dateAndPages()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, pages);
        QFETCH(QByteArray, lines);
        Document::Pointer document = typed(DocumentEnums::Generic);
        document->setFieldValue(DocumentEnums::YearField, year);
        document->setFieldValue(DocumentEnums::MonthField, month);
        document->setFieldValue(DocumentEnums::PagesField, pages);
        // Compares the whole record and not just the lines of the row, so an extra line, such as a
        // Y1 without a date, fails as well.
        QCOMPARE(exported({document}), "TY  - GEN\nT1  - No Title\n" + lines + "ER  - \n");
    }

    // A row uses either the source or the type. When a source is given, the document is imported
    // from it and the type column, 0 here, is not read.
    void typeLine_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("line");
        // An imported ELEC record goes out as ELEC again, whereas the hand-made generic document
        // in the next row gives GEN. The record's own RIS type therefore has to outlive the
        // import.
        QTest::newRow("ELEC imported from RIS")
                << QByteArray("TY  - ELEC\nER  - \n") << 0 << QByteArray("TY  - ELEC\n");
        QTest::newRow("hand-made generic")
                << QByteArray() << int(DocumentEnums::Generic) << QByteArray("TY  - GEN\n");
        QTest::newRow("magazine article") << QByteArray() << int(DocumentEnums::MagazineArticle)
                                          << QByteArray("TY  - MGZN\n");
        // This type and the television broadcast are written as GEN, so what they were cannot be
        // told from the file any more.
        QTest::newRow("encyclopedia article")
                << QByteArray() << int(DocumentEnums::EncyclopediaArticle)
                << QByteArray("TY  - GEN\n");
        QTest::newRow("television broadcast")
                << QByteArray() << int(DocumentEnums::TelevisionBroadcast)
                << QByteArray("TY  - GEN\n");
        QTest::newRow("thesis") << QByteArray() << int(DocumentEnums::Thesis)
                                << QByteArray("TY  - THES\n");
    }

    void typeLine()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, type);
        QFETCH(QByteArray, line);
        // value(0) gives a null pointer when the import returned no record. The check below stops
        // the test then, before the exporter is handed that pointer.
        const Document::Pointer document
                = source.isEmpty() ? typed(DocumentEnums::Type(type)) : imported(source).value(0);
        QVERIFY(document);
        QVERIFY(exported({document}).startsWith(line));
    }

    // A file becomes an L1 line only if it is on disk at the time of the export. The document
    // still lists both files, and the missing one leaves no line behind.
    void attachedFilesThatExist()
    {
        const QString present = writeImportSource(QDir(m_dir.path()), "present.pdf", "here");
        const QString gone = writeImportSource(QDir(m_dir.path()), "gone.pdf", "gone");
        Document::Pointer document = typed(DocumentEnums::Generic);
        document->setFiles({DocumentFile(sha1OfImportSource("here"), QUrl::fromLocalFile(present)),
                            DocumentFile(sha1OfImportSource("gone"), QUrl::fromLocalFile(gone))});
        // Removed only after both files were attached, so the document refers to a file that did
        // exist and whose hash is known.
        QVERIFY(QFile::remove(gone));
        QCOMPARE(exported({document}),
                 "TY  - GEN\nT1  - No Title\nL1  - "
                         + QUrl::fromLocalFile(present).toString().toUtf8() + "\nER  - \n");
    }

    // A note line that reads like a tag line stays inside the note.
    void tagLikeLinesStayInsideTheirField()
    {
        Document::Pointer document = typed(DocumentEnums::JournalArticle);
        // Both lines in the middle have the exact form of a tag line. Written at the start of a
        // line, the first would end the record and the second would add an author.
        const QString note = QStringLiteral("Before\n\nER  - text\nAU  - Someone, Else\nafter");
        document->setFieldValue(DocumentEnums::NoteField, note);
        document->setFieldValue(DocumentEnums::AbstractField, QStringLiteral("One\nTY  - JOUR"));
        const QByteArray bytes = exported({document});
        // The two tag-like lines are indented by two spaces, which makes the reader take them as
        // continuations. The ordinary line "after" gets no indent.
        QVERIFY(bytes.contains("\n  ER  - text\n  AU  - Someone, Else\nafter\n"));
        const QList<Document::Pointer> read = imported(bytes);
        QCOMPARE(read.size(), 1);
        // The file's note is plain text; it is read back as note markup, each
        // line break a <br/>, with the tag-like lines still inside it.
        QCOMPARE(read.at(0)->fieldValue<QString>(DocumentEnums::NoteField),
                 QStringLiteral("Before<br/><br/>ER  - text<br/>AU  - Someone, Else<br/>after"));
        QCOMPARE(read.at(0)->fieldValue<QString>(DocumentEnums::AbstractField),
                 QStringLiteral("One\nTY  - JOUR"));
        // The AU line inside the note must not have turned into an author of the record.
        QCOMPARE(documentFieldText(read.at(0), "authors"), QString());
    }

    // SN is one tag for two numbers, and the document type decides which goes out: a journal
    // article prefers its ISSN and falls back to the ISBN, while a book with nothing but an ISSN
    // gets no SN line.
    void journalArticleIssnGoesOutAsSn()
    {
        Document::Pointer article = typed(DocumentEnums::JournalArticle);
        article->setFieldValue(DocumentEnums::IssnField, QStringLiteral("1234-5678"));
        QCOMPARE(exported({article}),
                 QByteArray("TY  - JOUR\nT1  - No Title\nSN  - 1234-5678\nER  - \n"));
        QCOMPARE(documentFieldText(imported(exported({article})).at(0), "issn"),
                 QStringLiteral("1234-5678"));
        // Without an ISSN its ISBN still goes out; a book's ISSN does not.
        article->setFieldValue(DocumentEnums::IssnField, QString());
        article->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("978-1"));
        QCOMPARE(exported({article}),
                 QByteArray("TY  - JOUR\nT1  - No Title\nSN  - 978-1\nER  - \n"));
        Document::Pointer book = typed(DocumentEnums::Book);
        book->setFieldValue(DocumentEnums::IssnField, QStringLiteral("1234-5678"));
        QCOMPARE(exported({book}), QByteArray("TY  - BOOK\nT1  - No Title\nER  - \n"));
    }

    // The rows are taken from the enum itself, so a new document type is tested without a change
    // here. MaxTypeId is left out, and the row name is the enum key.
    void roundTripOfEveryType_data()
    {
        QTest::addColumn<int>("type");
        const QMetaEnum types = QMetaEnum::fromType<DocumentEnums::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            if (types.value(i) != DocumentEnums::MaxTypeId)
                QTest::newRow(types.key(i)) << types.value(i);
        }
    }

    void roundTripOfEveryType()
    {
        QFETCH(int, type);
        const Document::Pointer original
                = libraryDocument(DocumentEnums::Type(type), QStringLiteral("Quantum Dots"));
        // A second record follows the tested one, so a record that did not end properly, or that
        // swallowed what comes after it, is noticed as well.
        const Document::Pointer other
                = libraryDocument(DocumentEnums::Book, QStringLiteral("Second record"));
        const QList<Document::Pointer> read = exportAndImport({original, other});
        // The size is checked first because at() must not be called with an index outside the
        // list.
        QCOMPARE(read.size(), 2);
        compareRecords(original, read.at(0));
        compareRecords(other, read.at(1));
    }

    // Paths with a space and with a letter outside ASCII must come back as the same files. They
    // have to be on disk, since the exporter leaves out files that are not there.
    void roundTripOfFiles()
    {
        QList<DocumentFile> files;
        for (const QString name : {"papers/plain.pdf", "papers/with space.pdf", "papers/ü.pdf"}) {
            QVERIFY(QDir(m_dir.path()).mkpath("papers"));
            // The name is part of the content, so the three files have different hashes and cannot
            // be mistaken for one another.
            const QByteArray content = "content of " + name.toUtf8();
            files.append(DocumentFile(
                    sha1OfImportSource(content),
                    QUrl::fromLocalFile(writeImportSource(QDir(m_dir.path()), name, content))));
        }
        const Document::Pointer original
                = libraryDocument(DocumentEnums::JournalArticle, QStringLiteral("With files"));
        original->setFiles(files);
        const QList<Document::Pointer> read = exportAndImport({original});
        QCOMPARE(read.size(), 1);
        compareRecords(original, read.at(0));
        QCOMPARE(read.at(0)->files().size(), 3);
    }

    // What a RIS file holds outside the library's own fields goes back out
    // under its own tag, and the note keeps only its own text.
    void tagsWithoutAFieldComeBackAsThemselves()
    {
        // None of these lines may get lost or move to another tag. The text ends in a line feed,
        // so splitting it below gives an empty last piece, which the loop passes over.
        const QByteArray lines = "A3  - Roe, Max\nAN  - WOS:000123\nC1  - PMC123\nC8  - eight\n"
                                 "U1  - mine\nU5  - five\nM1  - 7\nM3  - Journal Article\n"
                                 "DB  - Scopus\nST  - Short\nTT  - Traduit\nOP  - First 1901\n"
                                 "Y2  - 2021/05/04\n";
        const QList<Document::Pointer> first
                = imported("TY  - JOUR\nT1  - T\nN1  - A note\n" + lines + "ER  - \n");
        QCOMPARE(first.size(), 1);
        const QByteArray out = exported(first);
        for (const QByteArray &line : lines.split('\n')) {
            // The line feed is part of the search, so a value that came out longer than it went in
            // does not count as found.
            if (!line.isEmpty())
                QVERIFY2(out.contains(line + '\n'), (line + " in:\n" + out).constData());
        }
        // The note must be followed at once by another tag or the end of the record. Had the
        // values of the other tags been left in the note, their lines would stand in between.
        QVERIFY2(out.contains("N1  - A note\nN2") || out.contains("N1  - A note\nER"),
                 out.constData());
        // Reading the export and writing it again must give the same bytes, so repeated trips do
        // not add or reorder lines.
        QCOMPARE(exported(imported(out)), out);
    }

    // A note's lines come back as they were through a RIS file: the user's
    // own lines stay in the note, whatever they start with, and the lines
    // the reader labelled keep their order and their continuation lines.
    void noteLinesComeBackAsTheyWere_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("note ending in a blank line beside a labelled tag")
                << QByteArray("TY  - JOUR\nT1  - T\nN1  - First line\n\nAD  - MIT\nER  - \n");
        // Three lines begin with words and a colon, as a reader's labels would, but belong to the
        // user's note. AN is a real tag beside them, so the two kinds have to be told apart.
        QTest::newRow("user's lines that start as labels do")
                << QByteArray("TY  - JOUR\nT1  - T\nN1  - Section: 3 of the review\n"
                              "Caption: figure 2\nLabel: mine\nAN  - 123\nER  - \n");
        QTest::newRow("labelled lines out of the table's order")
                << QByteArray("TY  - JOUR\nT1  - T\nN1  - A note\nC1  - one\nAN  - 123\n"
                              "AD  - MIT\nER  - \n");
        // "MIT, Cambridge" has no tag of its own and continues the AD line. It must stay with the
        // address and not slip behind the C1 value.
        QTest::newRow("author address on two lines")
                << QByteArray("TY  - JOUR\nT1  - T\nAD  - Dept. of Physics\nMIT, Cambridge\n"
                              "C1  - one\nER  - \n");
    }

    void noteLinesComeBackAsTheyWere()
    {
        QFETCH(QByteArray, record);
        const QList<Document::Pointer> first = imported(record);
        QCOMPARE(first.size(), 1);
        // This export is not compared with the source record, whose tags may stand in another
        // order. It is the yardstick for the second export at the end of the test.
        const QByteArray out = exported(first);
        const QList<Document::Pointer> again = imported(out);
        QCOMPARE(again.size(), 1);
        const auto noteOf = [](const Document::Pointer &document) {
            return NoteFormatter::noteToPlainText(
                    document->fieldValue<QString>(DocumentEnums::NoteField));
        };
        // The notes are compared as plain text, and on a failure the message also shows the RIS
        // text between them, which tells whether the writer or the reader changed the note.
        QVERIFY2(noteOf(again.at(0)) == noteOf(first.at(0)),
                 qPrintable(noteOf(first.at(0)) + "\n-- came back as --\n" + noteOf(again.at(0))
                            + "\n-- through --\n" + out));
        QCOMPARE(exported(again), out);
    }

    void usersNoteLineIsNoTag()
    {
        Document::Pointer document = typed(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T"));
        // The text is converted to note markup as imported text would be, but no tag stood behind
        // it. The line must therefore go out under N1, not as an SE tag with the value 3.
        document->setFieldValue(
                DocumentEnums::NoteField,
                NoteFormatter::fromImportedText(QStringLiteral("Section: 3 is the one to read")));
        const QByteArray out = exported({document});
        QVERIFY2(out.contains("N1  - Section: 3 is the one to read\n"), out.constData());
        QVERIFY2(!out.contains("SE  - "), out.constData());
    }

    // EndNote XML's labelled lines, an address on two lines among them, come
    // back in their order through a RIS file.
    void endnoteNoteLinesThroughRis()
    {
        // The path is EndNote XML, document, RIS, document, EndNote XML, document. The note of the
        // last document must equal that of the first, so a line moved or joined by any of the
        // steps is found.
        const QList<Document::Pointer> first = importEndnoteXml(endnoteXmlRecord(
                "<ref-type name=\"Journal Article\">17</ref-type><titles><title>T</title>"
                "</titles><custom2>PMC123</custom2><auth-address>Dept. of Physics\nMIT, "
                "Cambridge</auth-address><accession-num>WOS:1</accession-num>"
                "<notes>Read twice</notes>"));
        QCOMPARE(first.size(), 1);
        const QList<Document::Pointer> viaRis = imported(exported(first));
        QCOMPARE(viaRis.size(), 1);
        const QList<Document::Pointer> back
                = importEndnoteXml(exportedInFormat(QStringLiteral("endnote"), viaRis));
        QCOMPARE(back.size(), 1);
        const auto noteOf = [](const Document::Pointer &document) {
            return NoteFormatter::noteToPlainText(
                    document->fieldValue<QString>(DocumentEnums::NoteField));
        };
        QCOMPARE(noteOf(back.at(0)), noteOf(first.at(0)));
    }

    // A report's institution, which RIS readers find in PB.
    void reportInstitutionGoesOut()
    {
        const QList<Document::Pointer> read
                = imported("TY  - RPRT\nT1  - T\nIN  - Institute of Things\nER  - \n");
        QCOMPARE(read.size(), 1);
        const QByteArray out = exported(read);
        QVERIFY2(out.contains("PB  - Institute of Things\n"), out.constData());
        const QList<Document::Pointer> again = imported(out);
        QCOMPARE(again.size(), 1);
        QCOMPARE(documentFieldText(again.at(0), QStringLiteral("institution")),
                 QStringLiteral("Institute of Things"));
        // In a report PB is read as the institution, so the publisher has to stay empty. Filling
        // both would make one name appear twice in the document.
        QCOMPARE(documentFieldText(again.at(0), QStringLiteral("publisher")), QString());
        QCOMPARE(exported(again), out);
    }

    // Another program's RIS reader finds the same records.
    void bibutilsReadsTheExport()
    {
        // The converter is looked up in the PATH. If it is not found the test fails and is not
        // skipped, so the check cannot drop out unnoticed.
        const QString ris2xml = QStandardPaths::findExecutable(QStringLiteral("ris2xml"));
        QVERIFY2(!ris2xml.isEmpty(), "bibutils is installed by tools/install-deps.sh");
        QList<Document::Pointer> documents;
        for (const DocumentEnums::Type type : {DocumentEnums::JournalArticle, DocumentEnums::Book,
                                               DocumentEnums::Generic, DocumentEnums::Thesis})
            documents.append(
                    libraryDocument(type, QStringLiteral("Record of type %1").arg(int(type))));
        // The book gets a single author with two given names, which shows that the other reader
        // splits "Lee, Ann Marie" into one family name and two given names.
        documents.at(1)->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"Ann", "Marie", "Lee"}}));
        const QString path = m_dir.filePath(QStringLiteral("for bibutils.ris"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            RisExportPlugin().exportDocuments({}, &file, documents, {});
        }

        QProcess process;
        process.start(ris2xml, {path});
        // Waits up to 30 seconds. A converter that hangs or does not start makes this false, so
        // the exit code and the output are read only after it has finished.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QXmlStreamReader xml(process.readAllStandardOutput());
        QStringList titles;
        QList<QStringList> authors;
        QStringList given;
        QString family;
        // The record's own title and people sit at these depths; those of
        // a host item (the journal) lie deeper.
        int depth = 0;
        // The depth goes up at each start element and down at each end element. Under the root and
        // its mods element, a titleInfo stands at 3 and its title at 4; a host item adds one
        // level, which puts its title at 5.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()) {
                --depth;
                continue;
            }
            if (!xml.isStartElement())
                continue;
            ++depth;
            if (xml.name() == QLatin1String("mods")) {
                authors.append(QStringList());
            } else if (xml.name() == QLatin1String("title") && depth == 4) {
                // readElementText() reads on past the end tag, so the branch at the top of the
                // loop does not see it. The depth has to be lowered by hand here and after the
                // other calls, or all later depths would be too high.
                titles.append(xml.readElementText());
                --depth;
            } else if (xml.name() == QLatin1String("namePart") && depth == 4) {
                const bool isFamily
                        = xml.attributes().value(QLatin1String("type")) == QLatin1String("family");
                const QString part = xml.readElementText();
                --depth;
                if (isFamily)
                    family = part;
                else
                    given.append(part);
            } else if (xml.name() == QLatin1String("roleTerm") && depth == 5) {
                // The role follows the name parts, so the name is complete here: family "Lee" with
                // Ann and Marie gives "Lee, Ann Marie". Editors are passed over, but the parts are
                // cleared for them too, or they would run into the next person.
                if (xml.readElementText() == QLatin1String("author"))
                    authors.last().append(family + QLatin1String(", ")
                                          + given.join(QLatin1Char(' ')));
                --depth;
                family.clear();
                given.clear();
            }
        }
        // The loop also ends when the XML is broken, because atEnd() is true after an error.
        // Without this check a cut-off output would show up only as missing titles.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        QStringList expectedTitles;
        QList<QStringList> expectedAuthors;
        for (const Document::Pointer &document : documents) {
            expectedTitles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
            QStringList names;
            // Uses the exporter's own name format, so the names put together from the XML must
            // match what was written, in the same order within each record.
            for (const QStringList &person :
                 document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField))
                names.append(RisExportPlugin::formatName(person));
            expectedAuthors.append(names);
        }
        QCOMPARE(titles, expectedTitles);
        QCOMPARE(authors, expectedAuthors);
    }
};

CORVANTA_TEST_CLASS(RisExportPluginTest)

#include "tst_RisExportPlugin.moc"
