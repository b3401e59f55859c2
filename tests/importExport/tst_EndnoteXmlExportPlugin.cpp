/*
 * Exports documents as EndNote XML and checks the bytes written, the attachment copies beside them
 * and, in some tests, what an import reads back. exportTo() calls the plugin directly on a file,
 * normally in a fresh folder. recordOutlines() reduces the result to nested element names, so one
 * string fixes order and presence, while substring checks cover the values. Most documents belong
 * to the library that initTestCase() opens and cleanupTestCase() closes. Write failures are
 * provoked in a child process, because file size limits and ignored signals apply to a whole
 * process.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlTesting.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/OpenTestLibrary.h"

#include "importExport/ExportJob.h"
#include "shared/text/NoteFormatter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The test sets both variables before it starts the child, which reads them at its start; they are
// the only input the child gets.
const char *const EndnoteFailureVariable = "CORVANTA_ENDNOTE_WRITE_FAILURE";
const char *const EndnoteTargetVariable = "CORVANTA_ENDNOTE_WRITE_TARGET";

// In a child process: exports documents of about 2 MB through an export
// job into a device that refuses part of it: a file past the size the
// process may give its files ("full disk"), or a pipe whose reading end is
// closed ("closed pipe"). Exit code 0: the job holds a warning naming the
// failure; 3: it holds none.
int endnoteExportIntoFailingDevice()
{
    Document::initClass();
    const QByteArray failure = qgetenv(EndnoteFailureVariable);
    const QString target = QString::fromLocal8Bit(qgetenv(EndnoteTargetVariable));
    QList<Document::Pointer> documents;
    // The abstracts alone come to 200 x 10,000 = 2,000,000 bytes, about thirty times the 65,536
    // bytes the size limit below allows, so the refusal comes well before the end of the text.
    for (int i = 0; i < 200; ++i) {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Paper %1").arg(i));
        document->setFieldValue(DocumentEnums::AbstractField, QString(10000, QLatin1Char('a')));
        documents.append(document);
    }
    EndnoteXmlExportPlugin plugin;
    auto *file = new QFile(target);
    if (failure == "full disk") {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        // The current limits are read first so that the hard limit is passed back unchanged; only
        // the soft one is lowered.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        // Exit code 2 means that the failing device could not be set up, which keeps such a case
        // apart from a missing warning.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || !file->open(QIODevice::WriteOnly))
            return 2;
    } else {
        // As with the size limit: writing to a pipe nobody reads would end the process by signal,
        // and ignoring it turns that into a write error.
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        // ends[0] is the reading end and ends[1] the writing one. With the reading end closed
        // before the export starts, the very first write to the pipe is refused.
        if (pipe(ends) != 0)
            return 2;
        ::close(ends[0]);
        // AutoCloseHandle gives the descriptor to the QFile, which closes it along with itself.
        if (!file->open(ends[1], QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return 2;
    }
    const ExportJob::Pointer job = ExportJob::create(&plugin, file, documents, {});
    job->setUrl(QUrl::fromLocalFile(target));
    // The job runs on the calling thread, so its warnings are complete when run() returns.
    job->run();
    const QStringList warnings = job->warnings();
    // Exactly one warning is wanted, not one for each of the 200 documents. Only its beginning is
    // compared, since the reason after the colon differs between the two failures.
    if (warnings.size() == 1
        && warnings.first().startsWith(QStringLiteral("The exported file could not be written: ")))
        return 0;
    // The parent collects this output and shows it when the exit code is not 0.
    std::fprintf(stderr, "warnings: %s\n", qPrintable(warnings.join(QLatin1Char('|'))));
    return 3;
}

} // namespace

// The name given here is the one the last test passes to runChild(); the two have to stay equal.
CORVANTA_TEST_CHILD(endnoteExportIntoFailingDevice, endnoteExportIntoFailingDevice)

// What the exporter writes, read as XML by Qt's own reader rather than by the
// program's importer.
class EndnoteXmlExportPluginTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;
    // Holds the attachment sources as well as the exports, so tests need distinct relative paths
    // for their sources.
    QTemporaryDir m_dir;

    // An element's name followed by its child elements in parentheses.
    static QString outline(QXmlStreamReader &reader)
    {
        // The reader must stand on a start element. The name is taken now because each readNext()
        // replaces it.
        const QString name = reader.name().toString();
        QStringList children;
        // atEnd() is also true after a parse error, so broken XML ends the loop and the recursion.
        while (!reader.atEnd()) {
            reader.readNext();
            // A child's end element is consumed by the recursive call, so one met here closes this
            // element itself. For a dates element holding a year, the inner call returns "year"
            // and the outer one "dates(year)".
            if (reader.isEndElement())
                break;
            if (reader.isStartElement())
                children.append(outline(reader));
        }
        return children.isEmpty()
                ? name
                : name + QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    // One outline per record, of the record's children.
    static QStringList recordOutlines(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        QStringList records;
        // Steps into an element that is neither read nor skipped, which is how it gets from xml
        // through records to the first record. The loop ends at the closing tag of records, where
        // readNextStartElement() returns false.
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("record")) {
                const QString record = outline(reader);
                // Cuts off the 7 characters of "record(" and the closing parenthesis: "record(a
                // b)" has 11 characters, and mid(7, 3) leaves "a b". A record without children
                // gives an empty string.
                records.append(record.mid(7, record.size() - 8));
            } else if (reader.name() != QLatin1String("xml")
                       && reader.name() != QLatin1String("records")) {
                // Without this the loop would descend into the foreign element and stop at its
                // end, losing the records after it.
                reader.skipCurrentElement();
            }
        }
        // The message takes the place of the outlines, so a failing comparison prints what the
        // reader objected to.
        if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return {QStringLiteral("error: ") + reader.errorString()};
        return records;
    }

    // Exports into a file of that name in a fresh folder and returns the
    // bytes written; *folder (when given) receives the folder.
    QByteArray exportTo(const QString &fileName, const QList<Document::Pointer> &documents,
                        QString *folder = nullptr, const QString &inFolder = QString())
    {
        // Counts over all tests of the class because they share one temporary folder: export1,
        // export2 and so on. A folder passed in is used as it is and leaves the count alone.
        static int exports = 0;
        const QString dir = inFolder.isEmpty()
                ? m_dir.filePath(QStringLiteral("export%1").arg(++exports))
                : inFolder;
        QDir().mkpath(dir);
        if (folder)
            *folder = dir;
        const QString path = dir + QLatin1Char('/') + fileName;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // A new plugin for each export, so no names handed out in one export can carry over to the
        // next.
        EndnoteXmlExportPlugin plugin;
        // No job takes part here, so the plugin is told directly where its output lies; the
        // attachments folder is expected beside that file.
        plugin.setUrl(QUrl::fromLocalFile(path));
        plugin.exportDocuments({}, &file, documents, {});
        // Closing flushes what is still buffered; reading the file before that could give a
        // shortened text.
        file.close();
        QFile written(path);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

    // Gives a document that belongs to the open library, already carrying a title: the outlines
    // below expect one even where the test sets none.
    Document::Pointer libraryDocument()
    {
        Document::Pointer document = Document::create();
        m_library->add(document);
        return document;
    }

    QString writeAttachment(const QString &relativePath, const QByteArray &content)
    {
        return writeEndnoteTestFile(m_dir.filePath(relativePath), content);
    }

    // Adds to the files the document already has and keeps the order of the paths, on which the
    // expected links and hashes depend. Each hash is computed from the file's content, so files of
    // one name but different content stay distinguishable.
    static void attach(const Document::Pointer &document, const QStringList &paths)
    {
        QList<DocumentFile> files = document->files();
        for (const QString &path : paths) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.append(DocumentFile(Document::generateHash(&file), QUrl::fromLocalFile(path)));
        }
        document->setFiles(files);
    }

    // A missing file gives an empty array, so comparing with non-empty content also proves that
    // the file exists.
    static QByteArray fileContent(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to happen before the first libraryDocument(), which uses the library without
        // checking for it.
        m_library.reset(new OpenTestLibrary);
    }

    // Closes the library while the temporary folder that its documents' files lie in still exists.
    void cleanupTestCase() { m_library.reset(); }

    void writesEveryElementInItsPlace()
    {
        const QString pdf = writeAttachment(QStringLiteral("files/full.pdf"), "%PDF full");
        Document::Pointer document = libraryDocument();
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Title"));
        // One value for two places: secondary-title within titles and full-title within
        // periodical.
        document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Journal"));
        document->setFieldValue(DocumentEnums::ShortTitleField, QStringLiteral("Short"));
        // A name is a list with the first name in front, so {"Ann", "Lee"} is expected as "Lee,
        // Ann".
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QVariant::fromValue(QList<QStringList> {{"Ann", "Lee"}}));
        document->setFieldValue(DocumentEnums::EditorsField,
                                QVariant::fromValue(QList<QStringList> {{"Bo", "Ek"}}));
        // Stored with an en dash, expected in the XML with a plain hyphen.
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("1\u20132"));
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("3"));
        document->setFieldValue(DocumentEnums::IssueField, QStringLiteral("4"));
        document->setFieldValue(DocumentEnums::EditionField, QStringLiteral("5"));
        document->setFieldValue(DocumentEnums::ReprintEditionField, QStringLiteral("6"));
        document->setKeywords({QStringLiteral("k1"), QStringLiteral("k2")});
        document->setFieldValue(DocumentEnums::YearField, 2001);
        document->setFieldValue(DocumentEnums::CityField, QStringLiteral("Oslo"));
        document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Pub"));
        document->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("isbn"));
        document->setFieldValue(DocumentEnums::PmidField, QVariant::fromValue<qulonglong>(77));
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1/x"));
        document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("A <b>note</b>"));
        document->setFieldValue(DocumentEnums::LanguageField, QStringLiteral("en"));
        document->setUrls({QUrl(QStringLiteral("https://example.org/a"))});
        attach(document, {pdf});
        // Set in reverse on purpose: the label is expected as "t1;t2", whatever the order of
        // setting.
        document->setTags({QStringLiteral("t2"), QStringLiteral("t1")});
        document->setFieldValue(DocumentEnums::AbstractField, QStringLiteral("Abs"));
        // This field and the next have no element in the expected outline; being compared as a
        // whole, the outline would reveal them if they were written.
        document->setFieldValue(DocumentEnums::ChapterField, QStringLiteral("not written"));
        document->setFieldValue(DocumentEnums::OriginalPublicationField, QStringLiteral("no"));

        const QByteArray xml = exportTo(QStringLiteral("full.xml"), {document});
        // Comparing the complete outline fixes the order, the nesting and the number of elements
        // at once, so a new element in the exporter needs a place in this string too.
        QCOMPARE(recordOutlines(xml),
                 QStringList {"database ref-type contributors(authors(author) "
                              "secondary-authors(author)) titles(title secondary-title "
                              "short-title) periodical(full-title) pages volume issue edition "
                              "reprint-edition keywords(keyword keyword) dates(year) "
                              "pub-location publisher isbn accession-num electronic-resource-num "
                              "notes research-notes language urls(pdf-urls(url) web-urls(url)) "
                              "label abstract"});
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // The outline shows no text or attributes, so these fragments add the values. Fragments
        // spanning two elements also require them to be direct neighbours, as the plain note in
        // notes and research-notes.
        for (const QByteArray &written :
             {QByteArray("<ref-type name=\"Journal Article\">0</ref-type>"),
              QByteArray("<authors><author>Lee, Ann</author></authors>"),
              QByteArray("<secondary-authors><author>Ek, Bo</author></secondary-authors>"),
              QByteArray("<pages>1-2</pages>"), QByteArray("<dates><year>2001</year></dates>"),
              QByteArray("<accession-num>77</accession-num>"),
              // A note goes as its plain text.
              QByteArray("<notes>A note</notes><research-notes>A note</research-notes>"),
              QByteArray("<pdf-urls><url>internal-pdf://full.pdf</url></pdf-urls>"),
              QByteArray("<web-urls><url>https://example.org/a</url></web-urls>"),
              QByteArray("<label>t1;t2</label>"),
              QByteArray("<database name=\"full.enl\" path=\"full.enl\">full.enl</database>")})
            QVERIFY2(xml.contains(written), written.constData());
    }

    // The access date goes out after the links, where EndNote writes it,
    // and reads back.
    void writesTheAccessDate()
    {
        Document::Pointer document = libraryDocument();
        document->setType(DocumentEnums::WebPage);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Page"));
        document->setUrls({QUrl(QStringLiteral("https://example.org/a"))});
        document->setFieldValue(DocumentEnums::DateAccessedField, QStringLiteral("2021-05-04"));
        const QByteArray xml = exportTo(QStringLiteral("accessed.xml"), {document});
        // The fragment crosses from one element to the next, so it also fails if the writer puts
        // line breaks or indentation between them.
        QVERIFY2(xml.contains("</urls><access-date>2021-05-04</access-date>"), xml.constData());
        QStringList warnings;
        const QList<Document::Pointer> read = importEndnoteXml(xml, &warnings);
        QCOMPARE(read.size(), 1);
        QCOMPARE(endnoteDocumentValue(read.at(0), QStringLiteral("DateAccessed")),
                 QStringLiteral("2021-05-04"));
        QCOMPARE(warnings, QStringList());
    }

    // EndNote XML has no element for an institution, and its publisher is
    // the document's own: the institution goes into the notes under its
    // label, and the export of what reads back writes the same.
    void writesTheInstitutionInTheNotes_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("readBack");
        // Without a note the label line stands alone, with no empty line before it; with one it
        // follows on a line of its own.
        QTest::newRow("no note") << QString() << "Institution: CERN";
        QTest::newRow("after the note") << "Read twice"
                                        << "Read twice\nInstitution: CERN";
    }

    void writesTheInstitutionInTheNotes()
    {
        QFETCH(QString, note);
        QFETCH(QString, readBack);
        Document::Pointer document = libraryDocument();
        document->setType(DocumentEnums::Report);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Report"));
        document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Springer"));
        document->setFieldValue(DocumentEnums::InstitutionField, QStringLiteral("CERN"));
        document->setFieldValue(DocumentEnums::NoteField, note);
        const QByteArray xml = exportTo(QStringLiteral("institution.xml"), {document});
        // The institution must not displace the publisher, nor be merged into it.
        QVERIFY2(xml.contains("<publisher>Springer</publisher>"), xml.constData());
        QStringList warnings;
        const QList<Document::Pointer> read = importEndnoteXml(xml, &warnings);
        QCOMPARE(read.size(), 1);
        QCOMPARE(NoteFormatter::noteToPlainText(
                         read.at(0)->fieldValue<QString>(DocumentEnums::NoteField)),
                 readBack);
        QCOMPARE(warnings, QStringList());
        // The document read back joins the library first, so both exports start from library
        // documents.
        m_library->add(read.at(0));
        // Compares whole files, so a second label line added on the way round would show. The file
        // name must be the same in both exports because the database element carries it; the
        // differing folders leave no trace in the XML.
        QCOMPARE(exportTo(QStringLiteral("institution.xml"), read), xml);
    }

    void leavesOutWhatADocumentLacks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outline");
        // The short title is set too, but without a title the titles element is missing
        // altogether. In these rows periodical, keywords and urls are written even when they have
        // no children.
        QTest::newRow("no title, a publication")
                << "no title"
                << "database ref-type periodical(full-title) keywords urls";
        QTest::newRow("editors only")
                << "editors only"
                << "database ref-type contributors(secondary-authors(author)) titles(title) "
                   "periodical keywords urls";
        QTest::newRow("year and PubMed id of 0")
                << "zeros"
                << "database ref-type titles(title) periodical keywords urls";
        QTest::newRow("empty keywords are left out of the list")
                << "empty keyword"
                << "database ref-type titles(title) periodical keywords(keyword) urls";
    }

    void leavesOutWhatADocumentLacks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outline);
        // Only a record outside the library can lose its title.
        Document::Pointer document
                = kind == QLatin1String("no title") ? Document::create() : libraryDocument();
        if (kind == QLatin1String("no title")) {
            document->setFields({{DocumentEnums::PublicationField, QStringLiteral("Journal")},
                                 {DocumentEnums::ShortTitleField, QStringLiteral("Short")}});
            // Makes sure the case is really the one named; with a title left in the record the row
            // would test nothing.
            QVERIFY(document->fieldValue<QString>(DocumentEnums::TitleField).isEmpty());
        } else if (kind == QLatin1String("editors only")) {
            // The second editor is an empty name, and the outline expects a single author element,
            // so nameless entries are skipped.
            document->setFieldValue(DocumentEnums::EditorsField,
                                    QVariant::fromValue(QList<QStringList> {{"Ed", "Itor"}, {}}));
        } else if (kind == QLatin1String("zeros")) {
            // Zero stands for no value in both fields: neither dates nor accession-num may appear.
            document->setFieldValue(DocumentEnums::YearField, 0);
            document->setFieldValue(DocumentEnums::PmidField, QVariant::fromValue<qulonglong>(0));
        } else {
            document->setKeywords({QString(), QStringLiteral("kept")});
        }
        QCOMPARE(recordOutlines(exportTo(QStringLiteral("lacks.xml"), {document})),
                 QStringList {outline});
    }

    void writesTypesThroughTheEndnoteTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("element");
        // This row and the next share one name and number, so the export does not keep the two
        // types apart.
        QTest::newRow("TelevisionBroadcast")
                << int(DocumentEnums::TelevisionBroadcast)
                << QByteArray("<ref-type name=\"Film or Broadcast\">21</ref-type>");
        QTest::newRow("Film") << int(DocumentEnums::Film)
                              << QByteArray("<ref-type name=\"Film or Broadcast\">21</ref-type>");
        QTest::newRow("WorkingPaper")
                << int(DocumentEnums::WorkingPaper)
                << QByteArray("<ref-type name=\"Unpublished Work\">37</ref-type>");
        QTest::newRow("Generic") << int(DocumentEnums::Generic)
                                 << QByteArray("<ref-type name=\"Generic\">31</ref-type>");
    }

    void writesTypesThroughTheEndnoteTable()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, element);
        Document::Pointer document = libraryDocument();
        // The column holds an int, which the test data can carry without registering the enum, and
        // is turned back into the type here.
        document->setType(DocumentEnums::Type(type));
        const QByteArray xml = exportTo(QStringLiteral("types.xml"), {document});
        QVERIFY2(xml.contains(element), xml.constData());
    }

    void namesTheDatabaseAndAttachmentsFolderAfterTheFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("attachments");
        QTest::newRow("refs.xml") << "refs.xml"
                                  << "refs.enl"
                                  << "refs.Data/PDF";
        // The name is cut at the first dot, not the last: "my.refs.xml" gives "my", from which
        // both the database and the folder are named.
        QTest::newRow("my.refs.xml") << "my.refs.xml"
                                     << "my.enl"
                                     << "my.Data/PDF";
    }

    void namesTheDatabaseAndAttachmentsFolderAfterTheFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, database);
        QFETCH(QString, attachments);
        const QString pdf = writeAttachment(QStringLiteral("files/named.pdf"), "%PDF named");
        Document::Pointer first = libraryDocument();
        Document::Pointer second = libraryDocument();
        attach(first, {pdf});
        QString folder;
        const QByteArray xml = exportTo(fileName, {first, second}, &folder);
        // arg() replaces each %1, so a single call fills both attributes and the text.
        const QByteArray databaseElement = QStringLiteral("<database name=\"%1\" path=\"%1\">%1"
                                                          "</database>")
                                                   .arg(database)
                                                   .toUtf8();
        // Two documents, two matches: the database element is repeated in each record, also in the
        // one without an attachment.
        QCOMPARE(xml.count(databaseElement), 2);
        QCOMPARE(fileContent(folder + QLatin1Char('/') + attachments + "/named.pdf"),
                 QByteArray("%PDF named"));
    }

    void givesAttachmentsOfOneNameNamesOfTheirOwn()
    {
        // Three sources that share a file name but differ in content, two of them in one document
        // and the third in another.
        const QString a = writeAttachment(QStringLiteral("a/paper.pdf"), "%PDF first");
        const QString b = writeAttachment(QStringLiteral("b/paper.pdf"), "%PDF second");
        const QString c = writeAttachment(QStringLiteral("c/paper.pdf"), "%PDF third");
        Document::Pointer both = libraryDocument();
        attach(both, {a, b});
        Document::Pointer other = libraryDocument();
        attach(other, {c});
        QString folder;
        const QByteArray xml = exportTo(QStringLiteral("same.xml"), {both, other}, &folder);

        // The first file keeps its name; later ones get a number before the extension, starting at
        // 2. The count runs on across the records of an export, so the other document's file
        // becomes "paper(3).pdf".
        QVERIFY2(xml.contains("<pdf-urls><url>internal-pdf://paper.pdf</url>"
                              "<url>internal-pdf://paper(2).pdf</url></pdf-urls>"),
                 xml.constData());
        QVERIFY2(xml.contains("<pdf-urls><url>internal-pdf://paper(3).pdf</url></pdf-urls>"),
                 xml.constData());
        const QString pdfFolder = folder + QStringLiteral("/same.Data/PDF/");
        // Checks the copies against the links: a link that led to the wrong content would pass the
        // XML checks above.
        QCOMPARE(fileContent(pdfFolder + "paper.pdf"), QByteArray("%PDF first"));
        QCOMPARE(fileContent(pdfFolder + "paper(2).pdf"), QByteArray("%PDF second"));
        QCOMPARE(fileContent(pdfFolder + "paper(3).pdf"), QByteArray("%PDF third"));

        // Read back, each record has its own file.
        const QList<Document::Pointer> read
                = importEndnoteFileThroughJob(folder + QStringLiteral("/same.xml"));
        QCOMPARE(read.size(), 2);
        // The hashes are joined by a bar in the order of the files, so this also checks that the
        // links are read back in order.
        QCOMPARE(endnoteDocumentValue(read.at(0), QStringLiteral("hashes")),
                 sha1OfImportSource("%PDF first") + QLatin1Char('|')
                         + sha1OfImportSource("%PDF second"));
        QCOMPARE(endnoteDocumentValue(read.at(1), QStringLiteral("hashes")),
                 sha1OfImportSource("%PDF third"));
    }

    void reusesAnIdenticalCopyOfAnEarlierExport()
    {
        const QString pdf = writeAttachment(QStringLiteral("again/paper.pdf"), "%PDF again");
        Document::Pointer document = libraryDocument();
        attach(document, {pdf});
        QString folder;
        exportTo(QStringLiteral("again.xml"), {document}, &folder);
        const QString copy = folder + QStringLiteral("/again.Data/PDF/paper.pdf");
        const QDateTime firstCopy = QFileInfo(copy).lastModified();

        // Passing the document twice covers two cases in one run: the copy left by the earlier
        // export, and a file that this export has already linked.
        const QByteArray xml
                = exportTo(QStringLiteral("again.xml"), {document, document}, nullptr, folder);
        QCOMPARE(xml.count("<url>internal-pdf://paper.pdf</url>"), 2);
        QCOMPARE(QDir(folder + QStringLiteral("/again.Data/PDF")).entryList(QDir::Files),
                 QStringList {QStringLiteral("paper.pdf")});
        // An unchanged time shows that the copy was left alone rather than replaced by equal
        // content.
        QCOMPARE(QFileInfo(copy).lastModified(), firstCopy);
    }

    // A FIFO in an attachment's place is neither compared nor copied: the
    // export does not wait for a writer, and leaves no empty copy.
    void aFifoAttachmentIsNotCopied()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("piped"))));
        TestFifo fifo(m_dir.filePath(QStringLiteral("piped/paper.pdf")), 2000);
        QVERIFY(fifo.isMade());
        Document::Pointer document = libraryDocument();
        // The hash is made up and the file set directly because attach() would open the FIFO to
        // read it, and such an open waits for a writer.
        document->setFiles(
                {DocumentFile(QString(40, QLatin1Char('f')), QUrl::fromLocalFile(fifo.path()))});
        QString folder;
        const QByteArray xml = exportTo(QStringLiteral("piped.xml"), {document}, &folder);
        QVERIFY(!fifo.wasWaitedOn());
        // The closing element proves that the export carried on to its end past the attachment.
        QVERIFY2(xml.contains("</records>"), xml.constData());
        QCOMPARE(QDir(folder + QStringLiteral("/piped.Data/PDF")).entryList(QDir::Files),
                 QStringList());
    }

    // One in the file would end every reader's pass over it, the import's
    // own included; the writer leaves them out.
    void dropsCharactersXmlDoesNotAllow()
    {
        Document::Pointer document = libraryDocument();
        // The bell and \x01 are to be dropped, while the tab is a control character XML allows and
        // has to stay.
        document->setFieldValue(DocumentEnums::TitleField,
                                QStringLiteral("Bell\x07 and \x01tab\t"));
        document->setFieldValue(DocumentEnums::AbstractField,
                                QStringLiteral("A\x0B\uFFFEB \U0001F600"));
        // The document still holds the bell, so its absence from the XML is the writer's doing.
        QVERIFY(document->fieldValue<QString>(DocumentEnums::TitleField).contains(QChar(0x7)));
        const QByteArray xml = exportTo(QStringLiteral("controls.xml"), {document});
        QVERIFY2(xml.contains("<title>Bell and tab\t</title>"), xml.constData());
        QVERIFY2(xml.contains("<abstract>AB \xF0\x9F\x98\x80</abstract>"), xml.constData());
        // Reading the whole text as one record shows that no forbidden character is left to stop
        // the parser.
        QCOMPARE(recordOutlines(xml).size(), 1);
    }

    void linksAFileWithoutLocalPathBare()
    {
        Document::Pointer document = libraryDocument();
        // The file has a hash but no address, so there is nothing to copy or name, and the link
        // consists of its prefix alone.
        document->setFiles(
                {DocumentFile(QStringLiteral("0123456789012345678901234567890123456789"))});
        const QByteArray xml = exportTo(QStringLiteral("bare.xml"), {document});
        QVERIFY2(xml.contains("<pdf-urls><url>internal-pdf://</url></pdf-urls>"), xml.constData());
    }

    // A device that refuses the text is a failed export, told through the
    // job, not a success with a file cut short.
    void aDeviceThatRefusesTheTextFailsTheExport_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("closed pipe") << "closed pipe";
    }

    void aDeviceThatRefusesTheTextFailsTheExport()
    {
        QFETCH(QString, failure);
        qputenv(EndnoteFailureVariable, failure.toLocal8Bit());
        // Only the full disk case opens this path; for the pipe it just serves as the job's
        // address.
        qputenv(EndnoteTargetVariable, m_dir.filePath(QStringLiteral("refused.xml")).toLocal8Bit());
        QByteArray standardError;
        const int code = TestRegistry::runChild(QStringLiteral("endnoteExportIntoFailingDevice"),
                                                &standardError);
        // Only 0 passes: 2 means the child could not set up its device, 3 that the expected
        // warning was missing. The last 2,000 bytes of the child's error output go into the
        // message.
        QVERIFY2(code == 0, qPrintable(QString::number(code) + QLatin1Char(' ')
                                       + QString::fromLocal8Bit(standardError.right(2000))));
    }
};

CORVANTA_TEST_CLASS(EndnoteXmlExportPluginTest)

#include "tst_EndnoteXmlExportPlugin.moc"
