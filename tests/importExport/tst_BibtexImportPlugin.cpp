/*
 * Checks how BibTeX text turns into library documents: field mapping, type tables, attached files,
 * encodings, progress and broken or foreign input. One fixture is imported once in initTestCase(),
 * and the mapping rows then look up its documents by citation key. Other tests build a small text
 * of their own. They either send a file through a whole import job, which shows signals, warnings
 * and attachments, or call importDocuments() on a buffer with a job they hold themselves. Many
 * values are compared as text from documentFieldText(), where "|" joins the items of a list and
 * "/" joins the parts of a name.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/BibtexImportThroughJob.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/ImportJobFixture.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Files made by writeFile() share one temporary directory for the whole class, so each test uses
// its own file name. The two tests about attached files make a fresh directory instead, because
// they also check what lies beside the .bib file.
class BibtexImportPluginTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled once by initTestCase() and only read afterwards. The hash finds a document by
    // citation key but has no order and would hide a repeated key, so the list beside it keeps the
    // keys as they came.
    QHash<QString, Document::Pointer> m_mapped;
    QStringList m_mappedKeys;

    // The value of one document field as the mapping table spells it.
    static QString valueOf(const Document::Pointer &document, const QString &field)
    {
        return documentFieldText(document, field);
    }

    // The name may hold a folder, as in "mapping/import-mapping.bib", so the folder is made before
    // the file is written. Returns the path to import.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QDir(m_dir.path()).mkpath(QFileInfo(m_dir.filePath(name)).path());
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

    // Reads from the resources built into the test program. A fixture that cannot be opened gives
    // an empty array, which the caller has to check for.
    static QByteArray fixture(const QString &name)
    {
        QFile file(QStringLiteral(":/bibtex/fixtures/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // QtTest runs this once before the other tests, and a failed check here stops them from
    // running. Without that, a missing fixture would show up as one failure per mapping row.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QByteArray bytes = fixture(QStringLiteral("import-mapping.bib"));
        QVERIFY(!bytes.isEmpty());
        const QString path = writeFile(QStringLiteral("mapping/import-mapping.bib"), bytes);
        // The whole fixture goes through a real job, so the mapping rows also cover work done
        // after the parser, such as filling an entry from its crossref parent.
        const QList<Document::Pointer> documents = importBibtexFileThroughJob(path);
        for (const Document::Pointer &document : documents) {
            const QString key = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
            m_mapped.insert(key, document);
            m_mappedKeys.append(key);
        }
    }

    void registration()
    {
        BibtexImportPlugin plugin;
        QCOMPARE(plugin.formatName(), QStringLiteral("bibtex"));
        QCOMPARE(plugin.title(), QStringLiteral("BibTeX"));
        // The progress test relies on this number: it expects each progress signal to report a
        // total of 100.
        QCOMPARE(plugin.steps(), 100);
        QCOMPARE(plugin.nameFilter(), QStringLiteral("BibTeX (*.bib)"));
        QCOMPARE(plugin.type(), ImportPlugin::BibliographyImport);
        QVERIFY(!plugin.isMetaPlugin());
        // File names match without regard to case, and the whole name must match, so refs.BIB is
        // taken and refs.bibx is not.
        QVERIFY(plugin.urlPattern().exactMatch(QStringLiteral("refs.BIB")));
        QVERIFY(!plugin.urlPattern().exactMatch(QStringLiteral("refs.bibx")));
    }

    void contentSniff_data()
    {
        // Content is claimed when an entry head, an @ with a type name and an opening brace,
        // stands near the start. The rows with long lead-ins show that the search is bounded: a
        // head at character 90 is found, while one at character 123 (2 + 120 + 1) is not.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("entry head") << QByteArray("@article{Smith2010,\n title = {A}}\n") << true;
        QTest::newRow("space before brace") << QByteArray("\n\n@Book  {k, title = {A}}") << true;
        QTest::newRow("entry head at character 90") << (QByteArray(90, ' ') + "@misc{k}") << true;
        QTest::newRow("long comment first")
                << (QByteArray("% ") + QByteArray(120, 'x') + "\n@article{k, title = {A}}")
                << false;
        // Some BibTeX files put an entry in parentheses, but the sniff does not claim them by
        // content.
        QTest::newRow("parenthesis") << QByteArray("@article(k, title = {A})") << false;
        // An @ followed by a word and, later, a brace is not enough. The dot in the address breaks
        // the pattern of a type name followed by a brace.
        QTest::newRow("e-mail address") << QByteArray("write to ann@example.org {soon}") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void contentSniff()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, claimed);
        // The buffer reads the fetched array in place, so the array must live as long as the
        // buffer does.
        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        BibtexImportPlugin plugin;
        QCOMPARE(plugin.canImportFrom(&buffer), claimed);
        // The next plug-in asked reads from the same place.
        QCOMPARE(buffer.pos(), qint64(0));
    }

    void mapping_data()
    {
        // Each row names a fixture entry by its citation key, a field as documentFieldText()
        // spells it, and the expected text. An empty expected text means the field must stay
        // unset.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");

        QTest::newRow("inproceedings type") << "proc"
                                            << "type"
                                            << "ConferenceProceedings";
        QTest::newRow("inproceedings booktitle") << "proc"
                                                 << "Publication"
                                                 << "Proc. X";
        // The entry type as written is kept beside the document type. This matters most for types
        // with no match, such as dataset, which becomes Generic and would otherwise lose its name.
        QTest::newRow("inproceedings source type") << "proc"
                                                   << "SourceType"
                                                   << "inproceedings";
        QTest::newRow("inproceedings title") << "proc"
                                             << "Title"
                                             << "Small talk";
        QTest::newRow("unknown type") << "data1"
                                      << "type"
                                      << "Generic";
        QTest::newRow("unknown type kept") << "data1"
                                           << "SourceType"
                                           << "dataset";
        QTest::newRow("importer") << "data1"
                                  << "importer" << QString::number(DocumentEnums::BibTeXImporter);
        // The rows from here to the institutions pin which source wins when several could fill one
        // field. An empty field does not count as given, so the next source still gets its turn.
        QTest::newRow("journal wins") << "journalWins"
                                      << "Publication"
                                      << "J. Chem.";
        QTest::newRow("empty journal") << "emptyJournal"
                                       << "Publication"
                                       << "Chemistry Days";
        QTest::newRow("macro journal") << "macroJournal"
                                       << "Publication"
                                       << "Journal of Physics A";
        QTest::newRow("issue wins") << "issueWins"
                                    << "Issue"
                                    << "3";
        QTest::newRow("number as issue") << "numberOnly"
                                         << "Issue"
                                         << "4";
        QTest::newRow("empty institution") << "schoolAfterInstitution"
                                           << "Institution"
                                           << "MIT";
        QTest::newRow("institution first") << "institutionFirst"
                                           << "Institution"
                                           << "CERN";
        QTest::newRow("organization") << "organizationLast"
                                      << "Institution"
                                      << "IEEE";
        // Ids since 2007 carry no subject class: primaryClass is no part of them.
        QTest::newRow("arXiv with class") << "arxivPrefix"
                                          << "ArxivId"
                                          << "1234.5678";
        // The entry's own arXiv id wins over the one the e-print fields give.
        QTest::newRow("arXiv id kept") << "arxivNoClass"
                                       << "ArxivId"
                                       << "9999.0000";
        QTest::newRow("other prefix") << "arxivOther"
                                      << "ArxivId"
                                      << "0704.0001";
        // Keywords come out as a clean list: gaps between separators make no empty keyword, spaces
        // around a keyword are removed, and a repeated keyword is kept once.
        QTest::newRow("keywords gap") << "keywordsGaps"
                                      << "keywords"
                                      << "a|b|c";
        QTest::newRow("keywords trimmed") << "keywordsSpace"
                                          << "keywords"
                                          << "a|b";
        QTest::newRow("keywords repeated") << "keywordsTwice"
                                           << "keywords"
                                           << "x|y|z";
        // One entry can hold several links, and they stay separate items. The query part of the
        // second must survive the splitting.
        QTest::newRow("two urls") << "twoUrls"
                                  << "urls"
                                  << "https://a.example.org/x|http://b.example.org/y?q=1";
        // A resolver link gives the entry its DOI when it has none; the link
        // stays a link.
        QTest::newRow("doi from link") << "doiLink"
                                       << "Doi"
                                       << "10.1000/abc/def";
        // The DOI is decoded and the link is not: %2F in the link becomes the slash in
        // 10.1000/abc/def, while the link itself keeps its %2F.
        QTest::newRow("doi link kept") << "doiLink"
                                       << "urls"
                                       << "https://doi.org/10.1000/abc%2Fdef";
        QTest::newRow("doi from dx link") << "dxDoiLink"
                                          << "Doi"
                                          << "10.5555/xyz";
        // The search for a DOI does not stop at the first link, so an ordinary page listed before
        // the resolver link does not hide it.
        QTest::newRow("doi from second link") << "doiLinkAfterPage"
                                              << "Doi"
                                              << "10.1000/second";
        QTest::newRow("doi field wins") << "doiFieldWins"
                                        << "Doi"
                                        << "10.1000/own";
        QTest::newRow("other link no doi") << "plainLink"
                                           << "Doi"
                                           << "";
        // Pmid is a number field, so text that is no number reads as 0 and does not make the entry
        // fail.
        QTest::newRow("pmid text") << "pmidText"
                                   << "Pmid"
                                   << "0";
        QTest::newRow("pmid number") << "pmidNumber"
                                     << "Pmid"
                                     << "12345";
        // A child takes from its crossref parent only what it lacks: Publication and Year are
        // filled in, while its own Title stays. If the parent cannot be found, the fields are left
        // empty and the entry is still imported.
        QTest::newRow("crossref fills") << "child"
                                        << "Publication"
                                        << "Parent Proceedings";
        QTest::newRow("crossref fills year") << "child"
                                             << "Year"
                                             << "1999";
        QTest::newRow("crossref keeps own") << "child"
                                            << "Title"
                                            << "Child paper";
        QTest::newRow("crossref missing") << "orphan"
                                          << "Publication"
                                          << "";
        QTest::newRow("crossref missing year") << "orphan"
                                               << "Year"
                                               << "";
        // Given names come first and the family name last, with a prefix such as "van der" kept in
        // the family part. A name braced as a whole stays one part, so the organization is not
        // split at its spaces.
        QTest::newRow("authors") << "people"
                                 << "authors"
                                 << "Jan/van der Berg|John/Smith|World Health Organization";
        QTest::newRow("editor decoded") << "people"
                                        << "editors"
                                        << "Hans/Müller";
        QTest::newRow("year") << "people"
                              << "Year"
                              << "2004";
        // A month macro is stored as its number, so mar becomes 3. The same numbering is used when
        // months are written.
        QTest::newRow("month macro") << "people"
                                     << "Month"
                                     << "3";
        // A page range is stored with a single hyphen. The writer turns it back into the double
        // hyphen that BibTeX expects.
        QTest::newRow("pages") << "people"
                               << "Pages"
                               << "12-19";
        QTest::newRow("city") << "people"
                              << "City"
                              << "Boston";
        QTest::newRow("edition") << "people"
                                 << "Edition"
                                 << "2";
        QTest::newRow("tags") << "people"
                              << "tags"
                              << "blue|red";
        QTest::newRow("book type") << "people"
                                   << "type"
                                   << "Book";
    }

    void mapping()
    {
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // QHash::value() gives a null pointer for an unknown key. The check below then fails with
        // the key in its message instead of letting valueOf() work on null.
        const Document::Pointer document = m_mapped.value(key);
        QVERIFY2(document, qPrintable(key));
        QCOMPARE(valueOf(document, field), value);
    }

    void everyEntryIsADocumentInFileOrder()
    {
        // The @string and the comment make none.
        QCOMPARE(m_mappedKeys,
                 QStringList({"proc",
                              "data1",
                              "journalWins",
                              "emptyJournal",
                              "macroJournal",
                              "issueWins",
                              "numberOnly",
                              "schoolAfterInstitution",
                              "institutionFirst",
                              "organizationLast",
                              "arxivPrefix",
                              "arxivNoClass",
                              "arxivOther",
                              "keywordsGaps",
                              "keywordsSpace",
                              "keywordsTwice",
                              "twoUrls",
                              "pmidText",
                              "pmidNumber",
                              "child",
                              "orphan",
                              "proc1",
                              "people",
                              "doiLink",
                              "dxDoiLink",
                              "doiLinkAfterPage",
                              "doiFieldWins",
                              "plainLink"}));
    }

    void typeTables_data()
    {
        // Covers reading only: entry type to document type. Several entry types share one document
        // type, so the table cannot simply be turned round for writing; documentTypeTable() checks
        // that direction.
        QTest::addColumn<QString>("entryType");
        QTest::addColumn<int>("documentType");
        QTest::newRow("article") << "article" << int(DocumentEnums::JournalArticle);
        QTest::newRow("book") << "book" << int(DocumentEnums::Book);
        QTest::newRow("booklet") << "booklet" << int(DocumentEnums::Generic);
        QTest::newRow("conference") << "conference" << int(DocumentEnums::ConferenceProceedings);
        QTest::newRow("inbook") << "inbook" << int(DocumentEnums::BookSection);
        QTest::newRow("incollection") << "incollection" << int(DocumentEnums::BookSection);
        QTest::newRow("inproceedings")
                << "inproceedings" << int(DocumentEnums::ConferenceProceedings);
        QTest::newRow("manual") << "manual" << int(DocumentEnums::Generic);
        QTest::newRow("mastersthesis") << "mastersthesis" << int(DocumentEnums::Thesis);
        QTest::newRow("misc") << "misc" << int(DocumentEnums::Generic);
        QTest::newRow("phdthesis") << "phdthesis" << int(DocumentEnums::Thesis);
        QTest::newRow("proceedings") << "proceedings" << int(DocumentEnums::ConferenceProceedings);
        QTest::newRow("techreport") << "techreport" << int(DocumentEnums::Report);
        QTest::newRow("unpublished") << "unpublished" << int(DocumentEnums::WorkingPaper);
        // A type the table does not know falls back to Generic and is not an error.
        QTest::newRow("unknown") << "software" << int(DocumentEnums::Generic);
    }

    void typeTables()
    {
        QFETCH(QString, entryType);
        QFETCH(int, documentType);
        QCOMPARE(int(BibtexImportPlugin::bibtexToDocumentType(entryType)), documentType);
        // The parser hands types over in lower case; the table matches exactly.
        if (entryType != QLatin1String("misc"))
            QCOMPARE(int(BibtexImportPlugin::bibtexToDocumentType(entryType.toUpper())),
                     int(DocumentEnums::Generic));

        // Through an import too, where the source type also sets the type.
        QByteArray text = "@" + entryType.toUtf8() + "{k, title = {T}}";
        // The second half runs a one-entry import without a file. It checks that the document type
        // found by the table survives the setting of the source type, and that the source type is
        // the entry type unchanged.
        QBuffer buffer(&text);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        BibtexImportPlugin plugin;
        const QList<Document::Pointer> documents
                = plugin.importDocuments(ImportJob::Pointer(new ImportJob), &buffer);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(int(documents.at(0)->type()), documentType);
        QCOMPARE(documents.at(0)->sourceType(), entryType);
    }

    void documentTypeTable()
    {
        // The other direction, used for writing. It is no exact inverse of the reading table: a
        // magazine article is written as article, which reads back as a journal article.
        const QHash<DocumentEnums::Type, QString> listed {
                {DocumentEnums::JournalArticle, "article"},
                {DocumentEnums::MagazineArticle, "article"},
                {DocumentEnums::Book, "book"},
                {DocumentEnums::ConferenceProceedings, "inproceedings"},
                {DocumentEnums::BookSection, "incollection"},
                {DocumentEnums::WorkingPaper, "unpublished"},
                {DocumentEnums::Generic, "misc"},
                {DocumentEnums::Thesis, "phdthesis"},
                {DocumentEnums::Report, "techreport"},
                {DocumentEnums::WebPage, "online"},
                {DocumentEnums::Patent, "patent"},
        };
        // Walks the enum through Qt's meta-object system, so a type added later is tested without
        // touching the loop.
        const QMetaEnum types = QMetaEnum::fromType<DocumentEnums::Type>();
        int unlisted = 0;
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = DocumentEnums::Type(types.value(i));
            // MaxTypeId marks the end of the enum and is no document type.
            if (type == DocumentEnums::MaxTypeId)
                continue;
            // A type missing from the list must be written as misc. Counting such types makes a
            // new enum value fail the check after the loop, so someone has to decide whether misc
            // is right for it.
            const QString expected = listed.value(type, QStringLiteral("misc"));
            if (!listed.contains(type))
                ++unlisted;
            QVERIFY2(BibtexImportPlugin::documentToBibtexType(type) == expected, types.key(i));
        }
        // Bill, Case, ComputerProgram, EncyclopediaArticle, Film, Hearing,
        // NewspaperArticle, Statute, TelevisionBroadcast.
        QCOMPARE(unlisted, 9);
    }

    void attachedFiles_data()
    {
        // A JabRef file field reads description:path:type, with semicolons between files and a
        // backslash before a separator that belongs to the text. The doubled backslashes here are
        // C++ spelling, so the file holds one. In the paths, %1 stands for the library folder and
        // %2 for the same folder without its leading slash.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<bool>("failedToRead");

        QTest::newRow("JabRef beside the file")
                << ":papers/a.pdf:PDF" << QStringList {"papers/a.pdf"} << false;
        QTest::newRow("two files") << "Paper:papers/a.pdf:PDF;Notes:papers/b.txt:Text"
                                   << QStringList {"papers/a.pdf", "papers/b.txt"} << false;
        QTest::newRow("escaped colon in description")
                << "Part 1\\: intro:papers/a.pdf:PDF" << QStringList {"papers/a.pdf"} << false;
        QTest::newRow("escaped semicolon in path")
                << ":papers/c\\;d.pdf:PDF" << QStringList {"papers/c;d.pdf"} << false;
        // A field without the JabRef colons is taken whole as a path.
        QTest::newRow("plain absolute path")
                << "%1/papers/b.txt" << QStringList {"papers/b.txt"} << false;
        // The leading slash is missing from the path, yet it must be found as an absolute path and
        // not only looked for below the .bib file's folder.
        QTest::newRow("JabRef absolute path without slash")
                << ":%2/papers/b.txt:Text" << QStringList {"papers/b.txt"} << false;
        QTest::newRow("missing file") << ":papers/missing.pdf:PDF" << QStringList() << true;
        QTest::newRow("folder") << ":papers:PDF" << QStringList() << true;
        // The pipe and the device must be turned down without being read: opening a pipe that has
        // no writer would block, and /dev/zero never ends. A mistake here shows as a test that
        // hangs.
        QTest::newRow("fifo") << ":papers/pipe:PDF" << QStringList() << true;
        QTest::newRow("device") << "/dev/zero" << QStringList() << true;
        // A file that cannot be attached is logged and skipped, and the files after it are still
        // attached.
        QTest::newRow("one good, one missing") << ":papers/missing.pdf:PDF;:papers/a.pdf:PDF"
                                               << QStringList {"papers/a.pdf"} << true;
    }

    void attachedFiles()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, attached);
        QFETCH(bool, failedToRead);

        // A new directory for each row keeps the rows apart and lets mkfifo() succeed, since it
        // fails if the path already exists.
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(folder.mkpath(QStringLiteral("library/papers")));
        const QDir library(folder.filePath(QStringLiteral("library")));
        // Keyed by path relative to the library folder. The same table creates the files and later
        // gives the expected hash, so the two cannot drift apart.
        QHash<QString, QByteArray> contents {{"papers/a.pdf", "%PDF-1.4 a"},
                                             {"papers/b.txt", "notes b"},
                                             {"papers/c;d.pdf", "%PDF-1.4 c;d"}};
        for (auto it = contents.cbegin(); it != contents.cend(); ++it)
            QVERIFY(!writeImportSource(library, it.key(), it.value()).isEmpty());
        QCOMPARE(::mkfifo(QFile::encodeName(library.filePath("papers/pipe")).constData(), 0600), 0);

        // The folder is known only now, so the placeholders are filled in before the field is
        // written to the .bib file. Dropping the first character of the path removes its leading
        // slash.
        field.replace(QLatin1String("%1"), library.path());
        field.replace(QLatin1String("%2"), library.path().mid(1));
        const QString bibPath
                = writeImportSource(library, QStringLiteral("refs.bib"),
                                    "@article{k, title = {T}, file = {" + field.toUtf8() + "}}\n");
        QVERIFY(!bibPath.isEmpty());

        // Has to exist before the import starts, or the messages about unreadable files would be
        // missed.
        LogCapture log;
        const QList<Document::Pointer> documents = importBibtexFileThroughJob(bibPath);
        QCOMPARE(documents.size(), 1);
        const QList<DocumentFile> files = documents.at(0)->files();
        // The sizes are compared first, because a failed QCOMPARE leaves the function and so keeps
        // the loop below from indexing past the end of the expected list. Files must also come in
        // the order the field names them.
        QCOMPARE(files.size(), attached.size());
        for (int i = 0; i < files.size(); ++i) {
            const QString path = library.absoluteFilePath(attached.at(i));
            QCOMPARE(files.at(i).localFile(), QUrl::fromLocalFile(path));
            // Comparing the SHA-1 shows that the importer read this very file and did not just
            // record its path.
            QCOMPARE(files.at(i).hash(), sha1OfImportSource(contents.value(attached.at(i))));
        }
        QCOMPARE(log.text().contains(QLatin1String("failed to read")), failedToRead);
    }

    void otherFileFields()
    {
        // Covers two file fields that are not in JabRef's form: local-url holds a file URL and pdf
        // holds a plain path.
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(!writeImportSource(folder, QStringLiteral("a b.pdf"), "%PDF a b").isEmpty());
        QVERIFY(!writeImportSource(folder, QStringLiteral("c.pdf"), "%PDF c").isEmpty());
        // Fully encoded, the space in "a b.pdf" is written as %20. The importer has to decode it
        // to reach the real file, which the comparison of local paths confirms.
        const QString localUrl
                = QUrl::fromLocalFile(folder.filePath("a b.pdf")).toString(QUrl::FullyEncoded);
        const QString bibPath
                = writeImportSource(folder, QStringLiteral("refs.bib"),
                                    "@article{k, local-url = {" + localUrl.toUtf8() + "}, pdf = {"
                                            + QFile::encodeName(folder.filePath("c.pdf")) + "}}\n");
        const QList<Document::Pointer> documents = importBibtexFileThroughJob(bibPath);
        QCOMPARE(documents.size(), 1);
        const QList<DocumentFile> files = documents.at(0)->files();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).localFile(), QUrl::fromLocalFile(folder.filePath("a b.pdf")));
        QCOMPARE(files.at(1).localFile(), QUrl::fromLocalFile(folder.filePath("c.pdf")));
    }

    // Files without a byte-order mark that are not all UTF-8: a UTF-8 file
    // with a stray byte keeps its UTF-8 and names the byte's line; any
    // other is read as Windows-1252, which covers Latin-1.
    void notUtf8Files_data()
    {
        // The last column is a piece of text the single warning must contain: the name of the
        // encoding when the whole file was read as Windows-1252, or the line of the stray byte
        // when the file was kept as UTF-8.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("warning");
        // "Müller" and "Grüße" in Latin-1: bytes that are no UTF-8.
        QTest::newRow("Latin-1") << QByteArray(
                "@article{m, author = {M\xfcller, Hans}, title = {Gr\xfc\xdf"
                "e}}\n@article{n, title = {Caf\xe9}}\n")
                                 << "Hans/Müller"
                                 << "Grüße"
                                 << "Windows-1252";
        // These bytes tell Windows-1252 from Latin-1: 0x93, 0x94, 0x96 and 0x80 are quotes, a dash
        // and the euro sign in the first, and control characters in the second. The literal is
        // split before the 5 because a C++ hex escape takes in each hex digit that follows it.
        QTest::newRow("Windows-1252") << QByteArray("@article{m, author = {M\xfcller, Hans},\n"
                                                    " title = {\x93Quoted\x94 \x96 \x80"
                                                    "5}}\n@article{n, title = {Caf\xe9}}\n")
                                      << "Hans/Müller"
                                      << "“Quoted” – €5"
                                      << "Windows-1252";
        QTest::newRow("UTF-8 with a stray byte")
                << QByteArray("@article{m, author = {M\xc3\xbcller, Hans},\n"
                              " title = {Gr\xfc\xdf"
                              "e \xc3\xa0 Z\xc3\xbcrich}}\n@article{n, title = {Caf\xc3\xa9}}\n")
                << "Hans/Müller"
                << "Grüße à Zürich"
                << "line 2";
        QTest::newRow("UTF-8 letter beside as many stray Latin-1 bytes")
                << QByteArray("@article{m, author = {M\xc3\xbcller, Hans},\n"
                              " title = {Munich}}\n@article{n, title = {Caf\xe9}}\n")
                << "Hans/Müller"
                << "Munich"
                << "line 3";
    }

    void notUtf8Files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, author);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        const QString path = writeFile(QStringLiteral("encoded.bib"), bytes);
        QStringList warnings;
        // The middle argument would collect the job's signals, which this test does not need.
        const QList<Document::Pointer> documents
                = importBibtexFileThroughJob(path, nullptr, &warnings);
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("authors")), author);
        QCOMPARE(documents.at(0)->fieldValue<QString>(DocumentEnums::TitleField), title);
        // The second entry has the same title in each row, so this shows that the text after the
        // first odd byte is decoded correctly too.
        QCOMPARE(documents.at(1)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Café"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.at(0).contains(warning), qPrintable(warnings.at(0)));
    }

    void utf8File()
    {
        // Omega has no place in Windows-1252, so it can only come out right if the file was read
        // as UTF-8. Plain UTF-8 must give no warning, or each normal import would carry one.
        const QString path = writeFile(
                QStringLiteral("utf8.bib"),
                QStringLiteral("@article{m, author = {Müller, Hans}, title = {Grüße Ωmega}}\n")
                        .toUtf8());
        QStringList warnings;
        const QList<Document::Pointer> documents
                = importBibtexFileThroughJob(path, nullptr, &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.at(0)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Grüße Ωmega"));
        QCOMPARE(documents.at(0)->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 QList<QStringList>({{"Hans", "Müller"}}));
        QVERIFY(warnings.isEmpty());
    }

    // A field given twice keeps its first value, as BibTeX does; the other
    // is named in the import's warnings, never dropped without a word.
    void fieldGivenTwice_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Lists the pieces of text the one warning must contain. An empty list means that no
        // warning may be given.
        QTest::addColumn<QStringList>("warned");
        QTest::newRow("two titles") << QByteArray("@article{paper, title = {First}, year = 2001,\n"
                                                  "  title = {Second thoughts}}\n")
                                    << "title"
                                    << "First" << QStringList {"paper", "title", "Second thoughts"};
        QTest::newRow("two DOIs") << QByteArray("@article{k, doi = {10.1/a}, doi = {10.1/b}}\n")
                                  << "doi"
                                  << "10.1/a" << QStringList {"doi", "10.1/b"};
        // Nothing is lost when both values are equal, so there is nothing to warn about.
        QTest::newRow("the same value twice")
                << QByteArray("@article{k, volume = {3}, volume = {3}}\n") << "volume"
                << "3" << QStringList();
        // The first value that is not empty wins. Here the empty volume gives way to 4, and since
        // no text is lost there is no warning.
        QTest::newRow("an empty value, then one")
                << QByteArray("@article{k, volume = {}, volume = {4}}\n") << "volume"
                << "4" << QStringList();
        // Keywords are a list, so a second field adds to the first and neither value is dropped.
        QTest::newRow("keywords twice")
                << QByteArray("@article{k, keywords = {b}, keywords = {a}}\n") << "keywords"
                << "a|b" << QStringList();
    }

    void fieldGivenTwice()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, warned);
        QStringList warnings;
        const QList<Document::Pointer> documents = importBibtexFileThroughJob(
                writeFile(QStringLiteral("twice.bib"), bytes), nullptr, &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), field), value);
        // Printing the joined warnings shows which unexpected one came up. The return is needed
        // because the checks below require exactly one warning.
        if (warned.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(warnings.size(), 1);
        for (const QString &text : warned)
            QVERIFY2(warnings.at(0).contains(text), qPrintable(warnings.at(0)));
    }

    // Every field goes where the library has a place for it, or into a
    // labelled line of the note, or is named in the import's warnings.
    void fieldsNotDropped_data()
    {
        // The fields are the inside of one entry, without its head and closing brace. Each row
        // looks at one document field; the last column is the complete warning text, and QString()
        // there means that no warning is allowed.
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("warning");
        QTest::newRow("annotation") << QByteArray("annotation = {Read it.}") << "note"
                                    << "Read it." << QString();
        QTest::newRow("subtitle") << QByteArray("title = {Main}, subtitle = {The Sub}") << "title"
                                  << "Main: The Sub" << QString();
        // The title already ends in a mark of its own, so the subtitle is joined with a space and
        // not with a colon.
        QTest::newRow("subtitle after a question")
                << QByteArray("title = {Why?}, subtitle = {An Answer}") << "title"
                << "Why? An Answer" << QString();
        // Some writers put the subtitle in both fields. It is not added again when the title
        // already ends with it.
        QTest::newRow("subtitle already ending the title")
                << QByteArray("title = {Main: The Sub}, subtitle = {The Sub}") << "title"
                << "Main: The Sub" << QString();
        // A number fills the issue only when no issue is given. With both present the issue keeps
        // 77 and the number moves to a labelled line of the note, so this row and the next belong
        // together.
        QTest::newRow("number beside issue") << QByteArray("issue = {77}, number = {2}") << "note"
                                             << "Number: 2" << QString();
        QTest::newRow("number beside issue keeps the issue")
                << QByteArray("issue = {77}, number = {2}") << "issue"
                << "77" << QString();
        QTest::newRow("location beside address")
                << QByteArray("address = {New York, NY, USA}, location = {Seattle, WA}") << "note"
                << "Location: Seattle, WA" << QString();
        QTest::newRow("shortjournal beside journal")
                << QByteArray("journal = {Journal of Things}, shortjournal = {J. Things}") << "note"
                << "Journal abbreviation: J. Things" << QString();
        QTest::newRow("organization beside institution")
                << QByteArray("institution = {MIT}, organization = {IEEE}") << "note"
                << "Organization: IEEE" << QString();
        // For an archive with a known address, the identifier becomes a link. An archive the
        // importer does not know goes to the note with its name, as the googlebooks row shows.
        QTest::newRow("eprint of a handle")
                << QByteArray("eprint = {1721.1/12345}, eprinttype = {hdl}") << "urls"
                << "https://hdl.handle.net/1721.1/12345" << QString();
        QTest::newRow("eprint of JSTOR")
                << QByteArray("eprint = {2283816}, eprinttype = {jstor}") << "urls"
                << "https://www.jstor.org/stable/2283816" << QString();
        QTest::newRow("eprint of another archive")
                << QByteArray("eprint = {ab12}, eprinttype = {googlebooks}") << "note"
                << "E-print: googlebooks ab12" << QString();
        QTest::newRow("maintitle") << QByteArray("maintitle = {Collected Works}") << "note"
                                   << "Main title: Collected Works" << QString();
        // An article number serves as the pages when there are none. Next to real pages it goes to
        // the note, as in the row below.
        QTest::newRow("eid as pages") << QByteArray("eid = {e1234}") << "pages"
                                      << "e1234" << QString();
        QTest::newRow("eid beside pages") << QByteArray("eid = {e1234}, pages = {1-9}") << "note"
                                          << "EID: e1234" << QString();
        QTest::newRow("volumes") << QByteArray("volumes = {3}") << "note"
                                 << "Volumes: 3" << QString();
        QTest::newRow("language") << QByteArray("language = {german}") << "language"
                                  << "german" << QString();
        // langid fills the language only when no language field is there. The row with both
        // expects it in the note.
        QTest::newRow("langid") << QByteArray("langid = {ngerman}") << "language"
                                << "ngerman" << QString();
        QTest::newRow("booktitle beside journal")
                << QByteArray("journal = {Journal of Things}, booktitle = {Proceedings of X}")
                << "note"
                << "Book title: Proceedings of X" << QString();
        QTest::newRow("school beside institution")
                << QByteArray("institution = {MIT}, school = {Sloan School}") << "note"
                << "School: Sloan School" << QString();
        QTest::newRow("langid beside language")
                << QByteArray("language = {German}, langid = {ngerman}") << "note"
                << "Language ID: ngerman" << QString();
        // The entry already has a DOI that differs from the e-print's, so the second one is kept
        // in the note and does not replace the first.
        QTest::newRow("eprint of type doi beside doi")
                << QByteArray("doi = {10.1000/a}, eprint = {10.1000/b}, eprinttype = {doi}")
                << "note"
                << "E-print: doi 10.1000/b" << QString();
        // A name part of a data model of its own has no place in the
        // library's names; the name is kept whole in the note. Per-name
        // options are no part of the name.
        QTest::newRow("name part without a place")
                << QByteArray("author = {given=Лев, patronymic=Николаевич, family=Толстой, "
                              "nametemplates=russian}")
                << "note"
                << "Author as written: given=Лев, patronymic=Николаевич, family=Толстой, "
                   "nametemplates=russian"
                << "Name parts kept only in the note: patronymic (1 entry)";
        // Only the name with the odd parts is copied to the note, not the whole list. The braces
        // around a value are removed there, and the warning lists the parts in alphabetical order,
        // whatever their order in the name.
        QTest::newRow("editor's name parts without a place")
                << QByteArray("editor = {Lee, Ann and given=Kebede, patronymic=Daniel, "
                              "papponymic={Demeke}}")
                << "note"
                << "Editor as written: given=Kebede, patronymic=Daniel, papponymic=Demeke"
                << "Name parts kept only in the note: papponymic (1 entry), patronymic (1 entry)";
        // A comma inside braces belongs to the value and must not start a new name part. Splitting
        // there would leave "the elder" without a key.
        QTest::newRow("name part with a braced comma")
                << QByteArray("author = {given=Anna, patronymic={Ivanovna, the elder}, "
                              "family=Karenina}")
                << "note"
                << "Author as written: given=Anna, patronymic=Ivanovna, the elder, "
                   "family=Karenina"
                << "Name parts kept only in the note: patronymic (1 entry)";
        // sortingnamekeytemplatename, useprefix and the like steer sorting and layout and carry no
        // part of the name, so they cause neither a note nor a warning.
        QTest::newRow("per-name options only")
                << QByteArray("author = {family=Brown, given=Brian, "
                              "sortingnamekeytemplatename=snks2, useprefix=false, "
                              "uniquenametemplatename=test5, nametemplates=western}")
                << "note" << QString() << QString();
        // Fields without a place are gathered into one warning with the number of entries for
        // each. The title is checked to show that they do not disturb the fields that are
        // imported.
        QTest::newRow("field without a place")
                << QByteArray("title = {T}, titleaddon = {Extra}, venue = {Oslo}") << "title"
                << "T"
                << "Fields not imported: titleaddon (1 entry), venue (1 entry)";
    }

    void fieldsNotDropped()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        // The text is put together here so that the rows hold only what differs. The buffer points
        // at this local array, which must outlive the import.
        QByteArray text = "@article{k, " + fields + "}\n";
        QBuffer buffer(&text);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        BibtexImportPlugin plugin;
        const ImportJob::Pointer job(new ImportJob);
        const QList<Document::Pointer> documents = plugin.importDocuments(job, &buffer);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldPlainText(documents.at(0), field), expected);
        // Compares the whole list, so an extra warning fails a row as surely as a missing one.
        QCOMPARE(job->warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    }

    // Entries as Google Scholar, DBLP and biblatex write them.
    void shapesOfOtherWriters_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The key contains braces and a quote from a TeX accent. A reader that ended the key at
        // the first brace would lose the fields after it, so title and year are checked along with
        // the key.
        const QByteArray scholar = "@article{m{\\\"u}ller2019uber,\n title={{\\\"U}ber alles},\n"
                                   " author={M{\\\"u}ller, Hans},\n year={2019}\n}\n";
        QTest::newRow("key with a TeX accent keeps the title") << scholar << "title"
                                                               << "Über alles";
        // The key is kept as written, while the same accent in the title is decoded. Changing the
        // key would break the citations that use it.
        QTest::newRow("key with a TeX accent as written") << scholar << "citationKey"
                                                          << "m{\\\"u}ller2019uber";
        // A date is spelled year-month-day, with 0 for a part that is not given.
        QTest::newRow("key with a TeX accent keeps the year") << scholar << "date"
                                                              << "2019-0-0";
        // DBLP adds a four-digit number to tell apart people with the same name. It is no part of
        // the name and is dropped. The row after this one guards the limit: 1968 stays, as the
        // last part of its name.
        QTest::newRow("DBLP homonym number") << QByteArray(
                "@article{k, author = {J{\\\"o}rg M{\\\"u}ller 0001 and Ann Lee 0042}}")
                                             << "authors"
                                             << "Jörg/Müller|Ann/Lee";
        QTest::newRow("a year is no homonym number")
                << QByteArray("@article{k, author = {Paris 1968}}") << "authors"
                << "Paris/1968";
        // The keys may come in varying order and are put in the library's own: given names split
        // at spaces, then prefix and family name joined as the last part. A name in the usual
        // comma form may follow in the same list.
        QTest::newRow("biblatex name keys")
                << QByteArray("@article{k, author = {family=Poussin, given=Charles Jean, "
                              "prefix=de la, useprefix=true and Lee, Ann}")
                << "authors"
                << "Charles/Jean/de la Poussin|Ann/Lee";
        // The middle name becomes a part of its own between given and family name, its braces are
        // removed, and the options on both names leave no trace.
        QTest::newRow("biblatex name keys with per-name options")
                << QByteArray("@article{k, author = {family=Brown, prefix=de, given=Brian, "
                              "sortingnamekeytemplatename=snks2 and given=John, "
                              "middle={Smedley}, family=Smith, uniquenametemplatename=test5}}")
                << "authors"
                << "Brian/de Brown|John/Smedley/Smith";
        // biblatex's options of a whole list stand among its names.
        QTest::newRow("biblatex list option before the names")
                << QByteArray("@article{k, author = {useprefix=true and family=Poussin, "
                              "given=Charles, prefix=de la and Lee, Ann}}")
                << "authors"
                << "Charles/de la Poussin|Ann/Lee";
        // An option must not turn into a person, wherever in the list it stands.
        QTest::newRow("biblatex list option after the names")
                << QByteArray("@article{k, editor = {Lee, Ann and uniquelist=false}}") << "editors"
                << "Ann/Lee";
        // The braces keep "Smith, Jones" together as one family name. The patronymic has no place
        // in the name list and is absent here; fieldsNotDropped() checks that it reaches the note.
        QTest::newRow("biblatex name keys with a braced comma")
                << QByteArray("@article{k, author = {given=Anna, patronymic={Ivanovna, the "
                              "elder}, family=Karenina and family={Smith, Jones}, given=Ann}}")
                << "authors"
                << "Anna/Karenina|Ann/Smith, Jones";
        // A control space is a backslash and a space. Trimming the raw value first would take the
        // space and leave a lone backslash, so the expected title shows that neither is left over.
        QTest::newRow("control space at the end")
                << QByteArray("@article{k, title = {The end\\ }}") << "title"
                << "The end";
        QTest::newRow("control space at the end, braced twice")
                << QByteArray("@article{k, title = {{The end\\ }}}") << "title"
                << "The end";
    }

    void shapesOfOtherWriters()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QBuffer buffer(&entry);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        BibtexImportPlugin plugin;
        const QList<Document::Pointer> documents
                = plugin.importDocuments(ImportJob::Pointer(new ImportJob), &buffer);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), field), expected);
    }

    void notBibtex_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("prose") << QByteArray("It was a dark and stormy night.\n");
        QTest::newRow("comments only") << QByteArray("% nothing\n@comment{here}\n");
        // The length is given because the first byte is zero. Without it QByteArray would stop
        // there, and this row would repeat the empty one.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5);
    }

    void notBibtex()
    {
        QFETCH(QByteArray, content);
        const QString path = writeFile(QStringLiteral("not.bib"), content);
        // Records the job's signals in order, so the check covers both that the error comes and
        // that the job still finishes after it.
        QStringList signalLog;
        QVERIFY(importBibtexFileThroughJob(path, &signalLog).isEmpty());
        // Nothing to import ends in an error the window names the file by.
        QCOMPARE(signalLog, QStringList({"error 3", "finished"}));
    }

    void brokenEntryCostsOnlyItself_data()
    {
        // Each broken entry is placed between two good ones. The rows break it in different
        // places: after the key, around the equals sign, in a missing value, and with closing
        // braces that bring the brace count below zero.
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("no key comma") << QByteArray("@article{b title = {B}}");
        QTest::newRow("doubled equals") << QByteArray("@article{b, title = = {B}}");
        QTest::newRow("value missing") << QByteArray("@article{b, title = , year = 2000}");
        QTest::newRow("stray text") << QByteArray("@article{b, }}} title = {B}}");
    }

    void brokenEntryCostsOnlyItself()
    {
        QFETCH(QByteArray, broken);
        const QString path
                = writeFile(QStringLiteral("broken.bib"),
                            "@article{a, title = {A}}\n" + broken + "\n@article{c, title = {C}}\n");
        QStringList signalLog;
        const QList<Document::Pointer> documents = importBibtexFileThroughJob(path, &signalLog);
        // Only the neighbours a and c are required. Whether anything is made of the broken entry
        // itself is left open, so a more forgiving parser would still pass.
        QStringList keys;
        for (const Document::Pointer &document : documents)
            keys.append(document->fieldValue<QString>(DocumentEnums::CitationKeyField));
        QVERIFY2(keys.contains(QStringLiteral("a")) && keys.contains(QStringLiteral("c")),
                 qPrintable(keys.join(QLatin1Char(','))));
        // Only the last signal is checked, since the outcome for the broken entry is not fixed
        // here.
        QCOMPARE(signalLog.last(), QStringLiteral("finished"));
    }

    void progress()
    {
        // The title length runs from 0 to 39 letters, so entries differ in size and progress by
        // bytes is not the same as progress by entries. Three hundred entries are enough for many
        // separate steps.
        QByteArray content;
        for (int i = 0; i < 300; ++i)
            content += "@article{k" + QByteArray::number(i) + ", title = {Entry "
                    + QByteArray(i % 40, 'x') + "}, year = 2001}\n";
        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const ImportJob::Pointer job(new ImportJob);
        QList<int> values;
        // The connection is made before the import starts so that the first step is not missed. A
        // failed QCOMPARE in here leaves only the lambda, but QtTest still marks the test as
        // failed.
        connect(job.data(), &WorkerJob::progressChanged, this, [&values](int done, int total) {
            QCOMPARE(total, 100);
            values.append(done);
        });
        BibtexImportPlugin plugin;
        QCOMPARE(plugin.importDocuments(job, &buffer).size(), 300);

        QVERIFY(!values.isEmpty());
        QCOMPARE(values.last(), 100);
        // Each value must be larger than the one before, so a step that is reported twice fails as
        // well as one that goes back.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY2(values.at(i) > values.at(i - 1), qPrintable(QString::number(i)));
        // Both halves move in steps, with the reading half ending at 50.
        const int firstHalf = int(std::count_if(values.cbegin(), values.cend(),
                                                [](int value) { return value < 50; }));
        // Eleven or more different values below 50 show that the reading half moves gradually and
        // does not jump. The count for the second half includes 50 itself.
        QVERIFY(firstHalf > 10);
        QVERIFY(values.contains(50));
        QVERIFY(values.size() - firstHalf > 10);
    }

    void progressOfEmptyFileEndsAt100()
    {
        // With no text there are no entries to count progress by, yet the job must still reach its
        // full 100 steps, or a progress bar would stay unfinished.
        QByteArray content;
        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const ImportJob::Pointer job(new ImportJob);
        BibtexImportPlugin plugin;
        QVERIFY(plugin.importDocuments(job, &buffer).isEmpty());
        QCOMPARE(job->completedSteps(), 100);
    }
};

CORVANTA_TEST_CLASS(BibtexImportPluginTest)

#include "tst_BibtexImportPlugin.moc"
