/*
 * Tests the Zotero import from single mapping rules up to a complete run through the import
 * manager. ZoteroMappingTest calls the plugin's static rules directly, while the other classes
 * write a database into a temporary folder and read it back through openAndImportDocuments,
 * through an import job or through the manager. The helpers in ZoteroReaderTesting write those
 * databases and reduce documents, files and memory use to values that compare easily. A database
 * has to be committed before it is read, and the reader works on a copy of it. Many tests
 * therefore take a FileState before the read and afterwards check that the source is unchanged and
 * that no copy is left in the temp folder.
 */
#include "common/LogCapture.h"
#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ManagerFixture.h"
#include "importExport/ZoteroImportPlugin.h"
#include "importExport/ZoteroScenario.h"
#include "importExport/ZoteroTestDatabase.h"
#include "shared/settings/Locations.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZoteroReaderTesting {

// Keeps the borders between name parts visible, so a name split in another place gives another
// text. The list {{"Anna", "Beth", "Smith"}, {"Dora", "Lee"}} becomes "Anna+Beth+Smith |
// Dora+Lee". An empty list gives an empty string.
QString peopleText(const QList<QStringList> &people)
{
    QStringList names;
    for (const QStringList &person : people)
        names.append(person.join(QLatin1Char('+')));
    return names.join(QLatin1String(" | "));
}

// What a document holds of everything the reader sets, one line per value.
QString documentSummary(const Document::Pointer &document)
{
    // Files are named by hash and bare file name, not by full path: a linked file lies in the
    // temporary folder of its own test database, so full paths would differ between two equal
    // imports. The list is sorted because the order of a document's files is not part of the
    // comparison.
    QStringList files;
    for (const DocumentFile &file : document->files())
        files.append(file.hash() + QLatin1Char(' ') + QFileInfo(file.localFilePath()).fileName());
    files.sort();
    // URLs, and the tags below, stay in the document's own order, so two documents that hold the
    // same values in another order do not compare equal.
    QStringList urls;
    for (const QUrl &url : document->urls())
        urls.append(url.toString());
    // The label stays even when the value is empty, so line n means the same thing in two
    // summaries and a failed comparison shows which value differs.
    return QStringList {
            QStringLiteral("type %1").arg(int(document->type())),
            QStringLiteral("title ") + document->fieldValue<QString>(DocumentEnums::TitleField),
            QStringLiteral("year %1 month %2")
                    .arg(document->fieldValue<int>(DocumentEnums::YearField))
                    .arg(document->fieldValue<int>(DocumentEnums::MonthField)),
            QStringLiteral("pages ") + document->fieldValue<QString>(DocumentEnums::PagesField),
            QStringLiteral("authors ")
                    + peopleText(
                            document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField)),
            QStringLiteral("editors ")
                    + peopleText(
                            document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField)),
            QStringLiteral("translators ")
                    + peopleText(document->fieldValue<QList<QStringList>>(
                            DocumentEnums::TranslatorsField)),
            QStringLiteral("tags ") + document->tags().join(QLatin1String(" | ")),
            QStringLiteral("urls ") + urls.join(QLatin1Char(' ')),
            QStringLiteral("note ") + document->fieldValue<QString>(DocumentEnums::NoteField),
            QStringLiteral("files ") + files.join(QLatin1String(" | ")),
    }
            .join(QLatin1Char('\n'));
}

QString sha1(const QByteArray &bytes)
{
    // toHex writes lower-case digits. The result is compared directly with DocumentFile::hash(),
    // so the tests also pin down that form of the hash.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// The note as an import stores it, for comparing with what was imported.
QString storedNote(const QString &note)
{
    return NoteFormatter::format(note);
}

// Lists leftovers of the reader's working copy. A temp folder that was never made gives an empty
// list as well, so a test can compare with QStringList() whether or not a copy was ever written.
QStringList copiesInTemp()
{
    return QDir(Locations::dataLocation() + QStringLiteral("/temp"))
            .entryList({QStringLiteral("zotero*")}, QDir::Files);
}

// Bytes and time stamp of a file, to show that reading it changed nothing.
struct FileState
{
    // Reads the state once, at construction. Take the first state after the last write the test
    // makes itself and before the reader runs, otherwise the test's own write counts as a change.
    explicit FileState(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        modified = QFileInfo(path).lastModified();
    }
    // The bytes show a changed content, the time stamp shows a rewrite that put the same bytes
    // back. Both must match for the file to count as untouched.
    bool operator==(const FileState &other) const
    {
        return bytes == other.bytes && modified == other.modified;
    }
    QByteArray bytes;
    QDateTime modified;
};

// Where the tests put a database: a "Zotero" folder with its storage folder.
QString databasePath(const QTemporaryDir &dir)
{
    // The folder has to exist before the database is opened, because SQLite creates a missing
    // database file but not a missing folder. The database file itself is not made here.
    QDir().mkpath(dir.filePath(QStringLiteral("Zotero")));
    return dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
}

// Writes the common scenario in the given form and returns its path. The legacy form passes false
// to writeZoteroScenario, the two current forms pass true. The database is closed before the time
// stamp is set, since a later write by SQLite would replace the stamp that FileState relies on.
QString writeDatabase(const QTemporaryDir &dir, ZoteroTestDatabase::Form form, int version = -1)
{
    const QString path = databasePath(dir);
    ZoteroTestDatabase database(path, form, version);
    writeZoteroScenario(database, form != ZoteroTestDatabase::Legacy);
    database.close();
    // Time stamps a second in the past show any later write.
    QFile file(path);
    // The stamp goes 60 seconds back, so a write during the test gives a different time even where
    // the file system stores coarse times. setFileTime needs an open file, and ReadWrite opens it
    // without cutting its content.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                         QFileDevice::FileModificationTime);
    return path;
}

// The process's resident memory now.
qint64 residentBytes()
{
    // The second number in statm is the count of resident pages. With 1200 pages of 4096 bytes the
    // result is 4915200 bytes. A file that cannot be read, or holds fewer than two fields, gives
    // 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Returns the first document whose title matches exactly, letter case included, and a null pointer
// when there is none. Check the result before using it where a missing document is a possible
// outcome.
Document::Pointer documentTitled(const QList<Document::Pointer> &documents, const QString &title)
{
    for (const Document::Pointer &document : documents) {
        if (document->fieldValue<QString>(DocumentEnums::TitleField) == title)
            return document;
    }
    return Document::Pointer();
}

// Keeps the order of the list, so the result can be used to check the listing order. Sort it first
// where the order does not matter.
QStringList titles(const QList<Document::Pointer> &documents)
{
    QStringList result;
    for (const Document::Pointer &document : documents)
        result.append(document->fieldValue<QString>(DocumentEnums::TitleField));
    return result;
}

// Makes a new plugin for every call, so no error status, open copy or list of linked items carries
// over from an earlier read. The plugin is gone when the documents are returned, so they must not
// depend on it.
QList<Document::Pointer> importThroughPlugin(const QString &path)
{
    ZoteroImportPlugin plugin;
    return importFileThroughJob(&plugin, path);
}

// The process's time zone for one test; the zone before it is back after.
class ScopedTimeZone
{
public:
    // Changing TZ alone is not enough: the C library keeps the zone it has already worked out
    // until tzset reads the variable again. The variable therefore has to be set first.
    explicit ScopedTimeZone(const QByteArray &zone)
        : m_environment(new ScopedEnvironment)
    {
        m_environment->set("TZ", zone);
        tzset();
    }
    // The environment is restored by hand before tzset runs. Left to the member's own destruction,
    // which comes after this body, tzset would still read the zone of the test and later tests
    // would go on in it. That is why the environment is held by a pointer that can be reset.
    ~ScopedTimeZone()
    {
        m_environment.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::unique_ptr<ScopedEnvironment> m_environment;
};

} // namespace ZoteroReaderTesting

// The type, field, people, collection, tag and note rules of one item.
class ZoteroMappingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test of the class. The other classes below make the
    // same call, so that one of them can run alone without relying on another having run before
    // it.
    void initTestCase() { Document::initClass(); }

    // Qt Test calls a function ending in _data first and then runs the test of the same name once
    // for each row. The document type travels as an int, which the test table can store and print
    // without a registered meta type.
    void typeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("statute") << "statute" << int(DocumentEnums::Statute);
        QTest::newRow("tvRecording") << "tvRecording" << int(DocumentEnums::TelevisionBroadcast);
        QTest::newRow("conferencePaper")
                << "conferencePaper" << int(DocumentEnums::ConferenceProceedings);
        QTest::newRow("journalArticle") << "journalArticle" << int(DocumentEnums::JournalArticle);
        // A letter is expected to be Generic, the same result as for a name that the table does
        // not hold. The row fixes that outcome for a real Zotero type, so a later entry for
        // letters would show here.
        QTest::newRow("letter") << "letter" << int(DocumentEnums::Generic);
        QTest::newRow("unknown name") << "hologram" << int(DocumentEnums::Generic);
        // "Statute" differs from "statute" in its first letter alone and still falls back to
        // Generic: the lookup compares names exactly.
        QTest::newRow("case matters") << "Statute" << int(DocumentEnums::Generic);
        QTest::newRow("empty") << "" << int(DocumentEnums::Generic);
    }

    void typeNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(int(ZoteroImportPlugin::documentType(name)), type);
    }

    // The sizes pin the two tables: adding, removing or merging an entry fails here until the
    // number is changed on purpose. The two field lookups spot-check that names without an obvious
    // counterpart go to the intended document field.
    void tablesHoldEveryRow()
    {
        QCOMPARE(ZoteroImportPlugin::zoteroToDocumentType().size(), 34);
        QCOMPARE(ZoteroImportPlugin::zoteroToDocumentField().size(), 30);
        // Looks at the values, not the keys: no Zotero type may lead to WorkingPaper, whatever its
        // name is.
        QVERIFY(!ZoteroImportPlugin::zoteroToDocumentType().values().contains(
                DocumentEnums::WorkingPaper));
        QCOMPARE(ZoteroImportPlugin::zoteroToDocumentField().value("place"),
                 DocumentEnums::CityField);
        QCOMPARE(ZoteroImportPlugin::zoteroToDocumentField().value("artworkMedium"),
                 DocumentEnums::MediumField);
    }

    // The rows give field names and values in the order in which they are applied, because several
    // rules depend on that order. In the year and month columns 0 and -1 are different results: 0
    // means that the rule stored a zero, -1 that it stored nothing.
    void fieldRules_data()
    {
        QTest::addColumn<QStringList>("pairs"); // name, value, name, value ...
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("urls");
        // A date holds a sortable part followed by free words. From "2004-05-00 May 2004" the year
        // 2004 and the month 5 are taken, and the words after them have no effect. The day 00 does
        // no harm.
        QTest::newRow("date followed by words")
                << QStringList {"date", "2004-05-00 May 2004"} << 2004 << 5 << ""
                << ""
                << "";
        // The month part 00 is stored as 0. It does not leave the month at the value of a new
        // document, as the rows expecting -1 do.
        QTest::newRow("month 00") << QStringList {"date", "2004-00-00 2004"} << 2004 << 0 << ""
                                  << ""
                                  << "";
        QTest::newRow("blanks before the date")
                << QStringList {"date", "   1999-12-31 x"} << 1999 << 12 << ""
                << ""
                << "";
        // "2004" has no dashes and so no month part. The year is then not stored either, although
        // it could be read. Compare the row with words: "yy-mm-dd" has its dashes, is taken apart,
        // and its unreadable parts give 0 and 0.
        QTest::newRow("year alone sets nothing") << QStringList {"date", "2004"} << -1 << -1 << ""
                                                 << ""
                                                 << "";
        QTest::newRow("blank date sets nothing") << QStringList {"date", "   "} << -1 << -1 << ""
                                                 << ""
                                                 << "";
        QTest::newRow("words are no numbers") << QStringList {"date", "yy-mm-dd"} << 0 << 0 << ""
                                              << ""
                                              << "";
        // This row and the next apply the same two fields in both orders and expect "1-10" each
        // time: a page range wins over a page count. The count "120" is used when it stands alone.
        QTest::newRow("numPages then pages")
                << QStringList {"numPages", "120", "pages", "1-10"} << -1 << -1 << "1-10"
                << ""
                << "";
        QTest::newRow("pages then numPages")
                << QStringList {"pages", "1-10", "numPages", "120"} << -1 << -1 << "1-10"
                << ""
                << "";
        QTest::newRow("numPages alone") << QStringList {"numPages", "120"} << -1 << -1 << "120"
                                        << ""
                                        << "";
        // Both names lead to the series field, and here the one applied last wins. The order in
        // which the reader delivers an item's fields therefore matters, which
        // storedOrderNotRowOrder checks on a database.
        QTest::newRow("seriesTitle after series")
                << QStringList {"series", "First", "seriesTitle", "Second"} << -1 << -1 << ""
                << "Second"
                << "";
        // The second URL takes the place of the first; the two are not collected. The blank in it
        // has to come out as %20 in the encoded form.
        QTest::newRow("a url replaces the one before")
                << QStringList {"url", "http://a.example/", "url", "http://b.example/x y"} << -1
                << -1 << ""
                << ""
                << "http://b.example/x%20y";
        // "Pages" with a capital letter is an unknown name too, so the pages stay empty although a
        // value was given for it.
        QTest::newRow("unknown names are ignored")
                << QStringList {"extra", "x", "Pages", "9", "callNumber", "1"} << -1 << -1 << ""
                << ""
                << "";
    }

    void fieldRules()
    {
        QFETCH(QStringList, pairs);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, pages);
        QFETCH(QString, series);
        QFETCH(QString, urls);
        // A second, untouched document supplies the default year and month for the rows with -1.
        // The test then does not have to know which numbers a new document starts with.
        const Document::Pointer fresh = Document::create();
        const Document::Pointer document = Document::create();
        // Walks the list two entries at a time, name first. The condition on i + 1 keeps the last
        // access inside the list, so a name without a value at the end would be passed over.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            ZoteroImportPlugin::applyFieldValue(document, pairs.at(i), pairs.at(i + 1));
        // -1: the value of a new document, untouched.
        const auto expected = [&fresh](int value, DocumentEnums::Field field) {
            return value < 0 ? fresh->fieldValue<int>(field) : value;
        };
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField),
                 expected(year, DocumentEnums::YearField));
        QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField),
                 expected(month, DocumentEnums::MonthField));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::PagesField), pages);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::SeriesField), series);
        // The default text form of a URL shows an encoded blank as a plain one. FullyEncoded keeps
        // %20, so the comparison sees what is really stored.
        QStringList urlTexts;
        for (const QUrl &url : document->urls())
            urlTexts.append(url.toString(QUrl::FullyEncoded));
        QCOMPARE(urlTexts.join(QLatin1Char(' ')), urls);
    }

    // Given names are split at commas and blanks, empty pieces are dropped, and the last name
    // follows as the final part. "  Jean   Paul " with "Sartre" gives Jean, Paul, Sartre. An empty
    // first name leaves the last name as the single part, without an empty part before it.
    void nameParts_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("two given names") << "Anna, Beth"
                                         << "Smith" << QStringList {"Anna", "Beth", "Smith"};
        QTest::newRow("empty first name") << ""
                                          << "Plato" << QStringList {"Plato"};
        QTest::newRow("extra blanks") << "  Jean   Paul "
                                      << "Sartre" << QStringList {"Jean", "Paul", "Sartre"};
        QTest::newRow("comma without blank") << "A,B"
                                             << "C" << QStringList {"A", "B", "C"};
    }

    void nameParts()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        QFETCH(QStringList, parts);
        QCOMPARE(ZoteroImportPlugin::nameParts(firstName, lastName), parts);
    }

    // Editors and translators get their own lists. A contributor and a person with an empty type
    // go to the authors, so no one is lost. Within a list the order of the calls is kept: A, C, U.
    void creatorTypesChooseTheList()
    {
        ZoteroImportPlugin::DocumentContributors people;
        ZoteroImportPlugin::addContributor(&people, "author", {"A"});
        ZoteroImportPlugin::addContributor(&people, "editor", {"E"});
        ZoteroImportPlugin::addContributor(&people, "translator", {"T"});
        ZoteroImportPlugin::addContributor(&people, "contributor", {"C"});
        ZoteroImportPlugin::addContributor(&people, "", {"U"});
        // The extra parentheses are needed: QCOMPARE is a macro, and the preprocessor would take
        // the commas inside the braces as borders between macro arguments.
        QCOMPARE(people.authors, (QList<QStringList> {{"A"}, {"C"}, {"U"}}));
        QCOMPARE(people.editors, (QList<QStringList> {{"E"}}));
        QCOMPARE(people.translators, (QList<QStringList> {{"T"}}));
    }

    // A comma and a semicolon each become a hyphen, one for one, so "a,b;c" gives "a-b-c" and a
    // lone ";" gives "-" instead of an empty tag. Other characters, such as the blank in "Cell
    // biology", stay.
    void tags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("comma and semicolon") << "a,b;c"
                                             << "a-b-c";
        QTest::newRow("single semicolon") << ";"
                                          << "-";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain") << "Cell biology"
                               << "Cell biology";
    }

    void tags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, cleaned);
        QCOMPARE(ZoteroImportPlugin::cleanTag(tag), cleaned);
    }

    // A path runs from the top collection down to the one that holds the item. Its first name
    // makes a folder and the names below it make one tag: {"Biology", "Cells", "Membranes"} gives
    // the folder "Zotero - Biology" and the tag "Folder - Cells - Membranes". A path with one
    // name, such as {"Reading"}, gives a folder and no tag.
    void collectionPaths_data()
    {
        QTest::addColumn<QList<QStringList>>("paths");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("nested and top level")
                << QList<QStringList> {{"Biology", "Cells", "Membranes"}, {"Reading"}}
                << QStringList {"Zotero - Biology", "Zotero - Reading"}
                << QStringList {"Folder - Cells - Membranes"};
        // An item in no collection still gets a folder, the one for the library itself, and no
        // tag.
        QTest::newRow("no collection")
                << QList<QStringList>() << QStringList {"Zotero - Zotero Library"} << QStringList();
        // Both paths start at A, and the folder is listed twice. foldersAndTags does not remove
        // repeats, so a caller that needs distinct folders has to do that itself.
        QTest::newRow("repeats kept")
                << QList<QStringList> {{"A", "B"}, {"A"}}
                << QStringList {"Zotero - A", "Zotero - A"} << QStringList {"Folder - B"};
    }

    void collectionPaths()
    {
        QFETCH(QList<QStringList>, paths);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, tags);
        QStringList madeFolders;
        QStringList madeTags;
        ZoteroImportPlugin::foldersAndTags(paths, &madeFolders, &madeTags);
        QCOMPARE(madeFolders, folders);
        QCOMPARE(madeTags, tags);
    }

    // The notes come in as HTML and go out with line break markers in place of paragraphs, list
    // items and headings. Only some tags are handled, and the rows also fix which pieces of HTML
    // remain in the result.
    void notes_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("converted");
        const QString lb = QStringLiteral("<m:linebreak/>");
        // The start of the first paragraph gives one break, the border between the paragraphs
        // gives two, and the HTML break gives one. The closing tag of the last paragraph stays in
        // the text. The next row wraps the same note in a division and expects the same result.
        QTest::newRow("two paragraphs") << "<p>First</p><p>Second<br>line</p>"
                                        << lb + "First" + lb + lb + "Second" + lb + "line</p>";
        QTest::newRow("in the note division")
                << "<div class=\"zotero-note znv1\"><p>First</p><p>Second<br>line</p></div>"
                << lb + "First" + lb + lb + "Second" + lb + "line</p>";
        QTest::newRow("list without line feeds") << "<ul><li>a</li><li>b</li></ul>"
                                                 << "* a" + lb + "* b" + lb;
        // The line feed after the opening list tag stays at the front of the result, while the
        // ones after the items disappear. Without that, a list written over several lines would
        // get extra line feeds between its items.
        QTest::newRow("list with line feeds") << "<ol>\n<li>a</li>\n<li>b</li>\n</ol>"
                                              << "\n* a" + lb + "* b" + lb;
        QTest::newRow("heading then paragraph")
                << "<h1>Title</h1><p>Body</p>" << lb + "<b>Title</b>" + lb + lb + "Body</p>";
        // Taking out the inner list tags joins the pieces around them into a new pair of list
        // tags. The expected "x" shows that tags formed in this way are gone from the result as
        // well.
        QTest::newRow("removal joins a new tag") << "<u<ul>l>x</u</ul>l>"
                                                 << "x";
        QTest::newRow("other HTML stays") << "<i>as is</i>"
                                          << "<i>as is</i>";
    }

    void notes()
    {
        QFETCH(QString, note);
        QFETCH(QString, converted);
        QCOMPARE(ZoteroImportPlugin::prepareNote(note), converted);
    }

    // The first part of the test gives the file name in bold and then the note: the prefix
    // "storage:" is cut off, and a web address is shown whole. Here the closing paragraph tag
    // turns into a break, unlike the last one in the rows for prepareNote.
    void attachmentAndChildNotesJoin()
    {
        const QString lb = QStringLiteral("<m:linebreak/>");
        QCOMPARE(ZoteroImportPlugin::attachmentNote("storage:paper.pdf", "<p>seen</p>"),
                 "<m:bold>paper.pdf" + lb + "</m:bold>" + lb + "seen" + lb);
        QCOMPARE(ZoteroImportPlugin::attachmentNote("http://example.org/", "<p>web</p>"),
                 "<m:bold>http://example.org/" + lb + "</m:bold>" + lb + "web" + lb);
        // Empty parts are skipped and do not leave a separator behind. Adding nothing, "one",
        // nothing and "two" gives one dashed line between "one" and "two", and none at the start.
        QString gathered;
        ZoteroImportPlugin::appendNotePart(&gathered, QString());
        QCOMPARE(gathered, QString());
        ZoteroImportPlugin::appendNotePart(&gathered, "one");
        ZoteroImportPlugin::appendNotePart(&gathered, QString());
        ZoteroImportPlugin::appendNotePart(&gathered, "two");
        QCOMPARE(gathered, "one" + lb + "----------" + lb + "two");
    }
};

// The reader over zotero.sqlite files in the legacy form, the older current
// form and the form Zotero 5 to 7 write, each with a storage folder.
class ZoteroDatabaseReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // The rows sit at the edges of what is accepted: 36 is read while 35 and 37 are refused, and
    // 63 is read while 62 is refused. The same table form is refused with 37 and 62 and read with
    // 63, so the stored version number decides and not the look of the tables.
    void schemaVersions_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("documents");
        QTest::newRow("36 legacy") << int(ZoteroTestDatabase::Legacy) << 36
                                   << int(ZoteroImportPlugin::LegacySchema) << 3;
        QTest::newRow("37 refused") << int(ZoteroTestDatabase::SourceItemForm) << 37
                                    << int(ZoteroImportPlugin::UnsupportedSchema) << 0;
        QTest::newRow("62 refused") << int(ZoteroTestDatabase::SourceItemForm) << 62
                                    << int(ZoteroImportPlugin::UnsupportedSchema) << 0;
        QTest::newRow("35 refused") << int(ZoteroTestDatabase::Legacy) << 35
                                    << int(ZoteroImportPlugin::UnsupportedSchema) << 0;
        QTest::newRow("63 current") << int(ZoteroTestDatabase::SourceItemForm) << 63
                                    << int(ZoteroImportPlugin::CurrentSchema) << 3;
        QTest::newRow("120 Zotero 7") << int(ZoteroTestDatabase::ParentItemForm) << 120
                                      << int(ZoteroImportPlugin::CurrentSchema) << 3;
    }

    void schemaVersions()
    {
        QFETCH(int, form);
        QFETCH(int, version);
        QFETCH(int, kind);
        QFETCH(int, documents);
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::Form(form), version);
        {
            // The first plugin answers the questions about the version alone and is closed again.
            // getErrorStatus gives the version number that was read, even for a refused one: for
            // version 37 it is 37. A positive status therefore does not mean that the database is
            // supported.
            ZoteroImportPlugin plugin;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(plugin.getSchema(&file), kind);
            QCOMPARE(plugin.getErrorStatus(), version);
            QCOMPARE(plugin.isDatabaseSupported(&file),
                     kind != ZoteroImportPlugin::UnsupportedSchema);
            plugin.closeDatabase();
        }
        // A new plugin makes sure that the import opens the database by itself and does not live
        // off the checks above. The empty QDateTime sets no lower limit, so the records cover the
        // whole library. For a refused schema the list is empty and importSuccess is false.
        ZoteroImportPlugin plugin;
        const QVector<ZoteroLibrary::DocumentZotero> records
                = plugin.openAndImportDocuments(path, QDateTime(), {});
        QCOMPARE(records.size(), documents);
        QCOMPARE(plugin.importSuccess(), documents > 0);
        QCOMPARE(ZoteroReaderTesting::importThroughPlugin(path).size(), documents);
    }

    // The status tells two failures apart: -2 for a file that cannot be opened as a database, -1
    // for one that opens but names no version. A row with an empty message skips the check of the
    // log.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a database without a userdata row
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("not SQLite")
                << QByteArray("these are notes, not a database\n") << -2
                << "openDatabase: the zotero.sqlite database could not be opened.";
        // The zero byte is appended separately because a QByteArray made from a string literal
        // ends at the first zero byte. The file then starts with the full SQLite signature, so a
        // look at the signature alone would accept it.
        QTest::newRow("SQLite header, garbage after")
                << QByteArray("SQLite format 3").append('\0').append(QByteArray(4000, 'x')) << -2
                << "openDatabase: the zotero.sqlite database could not be opened.";
        QTest::newRow("no userdata row") << QByteArray() << -1 << "";
    }

    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path;
        // Version 0 makes the database without a userdata row. The other rows write their bytes as
        // they are and set the time stamp back here, as writeDatabase does for its own file.
        if (content.isEmpty()) {
            path = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::SourceItemForm, 0);
        } else {
            path = writeImportSource(QDir(dir.path()), QStringLiteral("zotero.sqlite"), content);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime);
        }
        const ZoteroReaderTesting::FileState before(path);
        LogCapture log;
        ZoteroImportPlugin plugin;
        // A plugin that has not opened anything reports -3. Checking it first shows that the
        // status below was set by the failed attempt and was not there from the start.
        QCOMPARE(plugin.getErrorStatus(), -3);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!plugin.isDatabaseSupported(&file));
        }
        QCOMPARE(plugin.getErrorStatus(), status);
        if (!message.isEmpty())
            QVERIFY2(log.text().contains(message), qPrintable(log.text()));
        // After the failed check the same plugin is asked to import. It has to give no records,
        // report no success, and cope with closeDatabase although nothing was read. The checks
        // after that look for a leftover copy and for a change in the source.
        QVERIFY(plugin.openAndImportDocuments(path, QDateTime(), {}).isEmpty());
        QVERIFY(!plugin.importSuccess());
        plugin.closeDatabase();
        QVERIFY(!plugin.isOpen());
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());
        QVERIFY(ZoteroReaderTesting::FileState(path) == before);
        QVERIFY(ZoteroReaderTesting::importThroughPlugin(path).isEmpty());
    }

    // A buffer has no file behind it that could be copied. Its content starts like an SQLite file,
    // so the refusal comes from the kind of device and not from the bytes. The status is -2 as for
    // a damaged file, but the log names another cause.
    void deviceThatIsNoFile()
    {
        LogCapture log;
        QBuffer buffer;
        buffer.setData("SQLite format 3");
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ZoteroImportPlugin plugin;
        QVERIFY(!plugin.isDatabaseSupported(&buffer));
        QCOMPARE(plugin.getErrorStatus(), -2);
        QVERIFY(log.text().contains("openDatabase: invalid file"));
    }

    void itemsInEveryForm_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("legacy") << int(ZoteroTestDatabase::Legacy);
        QTest::newRow("sourceItemID form") << int(ZoteroTestDatabase::SourceItemForm);
        QTest::newRow("Zotero 5 to 7") << int(ZoteroTestDatabase::ParentItemForm);
    }

    // The same scenario must give the same documents in each table form. Two things differ for the
    // legacy form: the path shown above the attachment's note, and the prefix of the copied files'
    // names.
    void itemsInEveryForm()
    {
        QFETCH(int, form);
        const bool legacy = form == ZoteroTestDatabase::Legacy;
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::Form(form));
        const ZoteroReaderTesting::FileState before(path);
        const QList<Document::Pointer> documents = ZoteroReaderTesting::importThroughPlugin(path);

        // Notes, attachments and the deleted statute are no documents;
        // listing order is the order of addition.
        QCOMPARE(ZoteroReaderTesting::titles(documents),
                 (QStringList {"Membrane transport", "Plain book", "Escaping letter"}));
        // The checks on the article rely on the listing order confirmed just above: first() is the
        // article, at(1) the book and last() the letter.
        const Document::Pointer article = documents.first();
        QCOMPARE(int(article->type()), int(DocumentEnums::JournalArticle));
        QCOMPARE(article->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField),
                 DocumentEnums::ZoteroImporter);
        QCOMPARE(article->fieldValue<int>(DocumentEnums::YearField), 2004);
        QCOMPARE(article->fieldValue<int>(DocumentEnums::MonthField), 5);
        QCOMPARE(article->fieldValue<QString>(DocumentEnums::PagesField), QStringLiteral("1-10"));
        QCOMPARE(article->fieldValue<QString>(DocumentEnums::PublicationField),
                 QStringLiteral("Cell Journal"));
        QCOMPARE(article->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"Anna", "Beth", "Smith"}, {"Dora", "Lee"}}));
        QCOMPARE(article->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField),
                 (QList<QStringList> {{"Plato"}}));
        QCOMPARE(article->fieldValue<QList<QStringList>>(DocumentEnums::TranslatorsField),
                 (QList<QStringList> {{"Carl", "Jones"}}));
        // The order of the tags is not part of the check, so they are sorted. Sorting goes by
        // character code: the hyphen comes first, then the capitals, then "a-b-c".
        QStringList tags = article->tags();
        tags.sort();
        QCOMPARE(tags, (QStringList {"-", "Bio", "Folder - Cells - Membranes", "a-b-c"}));
        QCOMPARE(article->urls(),
                 (QList<QUrl> {QUrl("http://example.org/a"), QUrl("http://example.org/a.pdf")}));
        // QDateTime compares moments, so this shows that the stored 10:00 was read as UTC. That
        // the value is held as a local time is checked in addedTimeInEveryZone.
        QDateTime added(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC);
        QCOMPARE(article->fieldValue<QDateTime>(DocumentEnums::AddedField), added.toLocalTime());

        const QString lb = QStringLiteral("<m:linebreak/>");
        // The legacy form stores the full path on the computer where it was written, and the note
        // shows that path. The current forms show the file name without the storage prefix.
        const QString shownPath = legacy ? QStringLiteral("/Users/old/zotero/storage/201/paper.pdf")
                                         : QStringLiteral("paper.pdf");
        // The import stores the note in the current markup, breaks and bold
        // name kept.
        const QString note = article->fieldValue<QString>(DocumentEnums::NoteField);
        // This check does not use the formatter. The comparison below runs its expected text
        // through NoteFormatter too, so breaks or bold text dropped there would be missing on both
        // sides and go unnoticed.
        QVERIFY2(note.contains("First<br/><br/>Second<br/>line")
                         && note.contains("<b>" + shownPath),
                 qPrintable(note));
        // The expected text has two parts around the dashed separator: the item's own child note,
        // then the note of the attachment under its path in bold. It goes through the same
        // formatter as an imported note, so the two can be compared as whole texts.
        QCOMPARE(note,
                 ZoteroReaderTesting::storedNote(lb + "First" + lb + lb + "Second" + lb + "line</p>"
                                                 + lb + "----------" + lb + "<m:bold>" + shownPath
                                                 + lb + "</m:bold>" + lb + "seen" + lb));

        // Two stored PDFs give two files in the download folder; the
        // missing one gives none.
        QList<DocumentFile> files = article->files();
        // The order of the files in the document is not fixed here, so they are sorted by path.
        // "201-" and "AAAA1111-" then come before "202-" and "BBBB2222-", which makes the indexes
        // below valid in both namings.
        std::sort(files.begin(), files.end(), [](const DocumentFile &a, const DocumentFile &b) {
            return a.localFilePath() < b.localFilePath();
        });
        QCOMPARE(files.size(), 2);
        const QString downloads = QDir(Locations::downloadLocation()).absolutePath();
        // Copies from different attachments share one download folder. The attachment's number in
        // the legacy form, or its key in the current ones, stands before the name, so two files
        // with the same name do not meet.
        QCOMPARE(files.at(0).localFilePath(),
                 downloads + (legacy ? "/201-paper.pdf" : "/AAAA1111-paper.pdf"));
        QCOMPARE(files.at(0).hash(), ZoteroReaderTesting::sha1(zoteroTestPdf("paper")));
        QCOMPARE(files.at(1).localFilePath(),
                 downloads + (legacy ? "/202-second.pdf" : "/BBBB2222-second.pdf"));
        QCOMPARE(files.at(1).hash(), ZoteroReaderTesting::sha1(zoteroTestPdf("second")));

        // Keys and paths that lead out of the storage folder give no file.
        const Document::Pointer letter = documents.last();
        QCOMPARE(letter->files().size(), 0);
        const QStringList copied
                = QDir(downloads).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        // The first check says that the document lists no file. This one says that nothing was
        // copied either: a copy made before the path was refused would still lie in the download
        // folder. Folders are listed as well as files.
        for (const QString &name : copied)
            QVERIFY2(!name.contains("secret"), qPrintable(name));
        QVERIFY(!QFileInfo::exists(downloads + "/EEEE5555"));

        // A linked file stays where it is.
        const QList<DocumentFile> linked = documents.at(1)->files();
        // The path is the original one beside the data folder, not one in the download folder, and
        // the hash is taken from that original.
        QCOMPARE(linked.size(), 1);
        QCOMPARE(linked.first().localFilePath(), QDir(dir.path()).absoluteFilePath("linked.pdf"));
        QCOMPARE(linked.first().hash(), ZoteroReaderTesting::sha1(zoteroTestPdf("linked")));
        QCOMPARE(int(documents.at(1)->type()), int(DocumentEnums::Book));

        QVERIFY(ZoteroReaderTesting::FileState(path) == before);
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());
    }

    // Writes one scenario in both current forms and compares the documents as summaries. The two
    // databases need separate folders, since databasePath gives the same file name in each.
    void sameDocumentsInBothCurrentForms()
    {
        QTemporaryDir older;
        QTemporaryDir newer;
        const QList<Document::Pointer> fromOlder = ZoteroReaderTesting::importThroughPlugin(
                ZoteroReaderTesting::writeDatabase(older, ZoteroTestDatabase::SourceItemForm));
        const QList<Document::Pointer> fromNewer = ZoteroReaderTesting::importThroughPlugin(
                ZoteroReaderTesting::writeDatabase(newer, ZoteroTestDatabase::ParentItemForm));
        // The sizes are checked before the loop, so the index is valid in both lists and two empty
        // imports cannot pass as equal. The checks after the loop do the same for the values:
        // documents that lost their people or notes in both forms would still match each other.
        QCOMPARE(fromNewer.size(), 3);
        QCOMPARE(fromOlder.size(), fromNewer.size());
        for (int i = 0; i < fromOlder.size(); ++i)
            QCOMPARE(ZoteroReaderTesting::documentSummary(fromNewer.at(i)),
                     ZoteroReaderTesting::documentSummary(fromOlder.at(i)));
        // People, notes and files are what the older statements lose on the
        // newer form.
        QVERIFY(!fromNewer.first()
                         ->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField)
                         .isEmpty());
        QVERIFY(!fromNewer.first()->fieldValue<QString>(DocumentEnums::NoteField).isEmpty());
        QCOMPARE(fromNewer.first()->files().size(), 2);
    }

    void syncReadsOnTheOpenCopy_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("sourceItemID form") << int(ZoteroTestDatabase::SourceItemForm);
        QTest::newRow("Zotero 5 to 7") << int(ZoteroTestDatabase::ParentItemForm);
    }

    // After openAndImportDocuments the copy stays open and answers the later questions of a sync.
    // The test follows that life: import, single reads, further imports with a time limit, and at
    // last closeDatabase.
    void syncReadsOnTheOpenCopy()
    {
        QFETCH(int, form);
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::Form(form));
        const ZoteroReaderTesting::FileState before(path);
        ZoteroImportPlugin plugin;
        const QVector<ZoteroLibrary::DocumentZotero> records
                = plugin.openAndImportDocuments(path, QDateTime(), {});
        QCOMPARE(records.size(), 3);
        // The copy is still open and lies in the temp folder as exactly one file. It goes away
        // with closeDatabase, which is checked at the end, so whoever imports in this way has to
        // close the plugin.
        QVERIFY(plugin.isOpen());
        QCOMPARE(ZoteroReaderTesting::copiesInTemp().size(), 1);
        QCOMPARE(records.at(0).zoteroId, 1);
        QStringList folders = records.at(0).folders;
        folders.sort();
        QCOMPARE(folders, (QStringList {"Zotero - Biology", "Zotero - Reading"}));
        // The book is in no collection and gets the folder that stands for the whole library. That
        // folder is not among the top-level folders listed below, which come from real
        // collections.
        QCOMPARE(records.at(1).folders, QStringList {"Zotero - Zotero Library"});
        QCOMPARE(records.at(2).dateAdded.toString("yyyy-MM-dd hh:mm:ss"),
                 QStringLiteral("2020-01-04 10:00:00"));

        QCOMPARE(plugin.listTopLevelFolders(),
                 (QStringList {"Zotero - Biology", "Zotero - Reading"}));
        QCOMPARE(plugin.getAllZoteroIds(), (QSet<int> {1, 2, 4}));
        // A limit at the start of the epoch lets any real item through. A record from readDocument
        // carries no added time, although its document equals the one from the full import; take
        // the added time from the import's records if it is needed.
        const Option<ZoteroLibrary::DocumentZotero> read
                = plugin.readDocument(1, QDateTime::fromSecsSinceEpoch(0));
        QVERIFY(read.hasValue());
        QCOMPARE(read.value().zoteroId, 1);
        QVERIFY(read.value().dateAdded.isNull());
        QCOMPARE(ZoteroReaderTesting::documentSummary(read.value().document),
                 ZoteroReaderTesting::documentSummary(records.at(0).document));
        // The article was last changed at 10:00:00 UTC on 2020-03-01. A limit one second after
        // that gives nothing, one second before it gives the document. Here the limit is compared
        // as a moment in UTC.
        const QDateTime modified(QDate(2020, 3, 1), QTime(10, 0), Qt::UTC);
        QVERIFY(!plugin.readDocument(1, modified.addSecs(1)).hasValue());
        QVERIFY(plugin.readDocument(1, modified.addSecs(-1)).hasValue());

        // Strictly later: the newest item's own time gives only the item
        // Zotero wrote since (the article, on 2020-03-01), unless it is
        // linked already.
        const QDateTime newest
                = QDateTime::fromString("2020-01-04 10:00:00", "yyyy-MM-dd hh:mm:ss");
        // The article was added before the limit but changed after it, so it comes back as the
        // single record. latestChange then gives the time of that change, 2020-03-01 10:00:00, and
        // not the time the item was added.
        const QVector<ZoteroLibrary::DocumentZotero> written
                = plugin.openAndImportDocuments(path, newest, {});
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).zoteroId, 1);
        QCOMPARE(plugin.latestChange().toString("yyyy-MM-dd hh:mm:ss"),
                 QStringLiteral("2020-03-01 10:00:00"));
        // Once item 1 is marked as linked, the same limit gives nothing: a change to an item that
        // is already linked does not bring it in again.
        plugin.setLinkedItems({1});
        QVERIFY(plugin.openAndImportDocuments(path, newest, {}).isEmpty());
        // The limit equals the article's added time. The two items added later come back,
        // beginning with item 2. The article stays out, because its added time is not later than
        // the limit and item 1 is still marked as linked.
        const QVector<ZoteroLibrary::DocumentZotero> later = plugin.openAndImportDocuments(
                path, QDateTime::fromString("2020-01-01 10:00:00", "yyyy-MM-dd hh:mm:ss"), {});
        QCOMPARE(later.size(), 2);
        QCOMPARE(later.at(0).zoteroId, 2);
        QVERIFY(plugin.importSuccess());

        // Closing takes the working copy away. The source must still have its first bytes and time
        // stamp after the three imports and the single reads.
        plugin.closeDatabase();
        QVERIFY(!plugin.isOpen());
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());
        QVERIFY(ZoteroReaderTesting::FileState(path) == before);
    }

    // An annotation, here 301 on attachment 201, is stored as an item of its own. It must not
    // become a fourth document, and its id must not appear among the ids that a sync compares with
    // its links.
    void annotationsAreNoDocuments()
    {
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            writeZoteroScenario(database, true);
            database.begin();
            database.addAnnotation(301, 201);
            QVERIFY(database.commit());
        }
        ZoteroImportPlugin plugin;
        QCOMPARE(plugin.openAndImportDocuments(path, QDateTime(), {}).size(), 3);
        QCOMPARE(plugin.getAllZoteroIds(), (QSet<int> {1, 2, 4}));
    }

    // An item's fields go in the order of their field ids and its people in
    // their stored order, however the rows lie in the tables: Zotero rewrites
    // the order of people in place, and later edits append rows.
    void storedOrderNotRowOrder_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("legacy") << int(ZoteroTestDatabase::Legacy);
        QTest::newRow("sourceItemID form") << int(ZoteroTestDatabase::SourceItemForm);
        QTest::newRow("Zotero 5 to 7") << int(ZoteroTestDatabase::ParentItemForm);
    }

    void storedOrderNotRowOrder()
    {
        QFETCH(int, form);
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::Form(form));
            database.begin();
            // Item 1 gets further rows after item 2 has been written, so its rows are no longer
            // together in the table. A reader that starts a new document whenever the id changes,
            // or trusts the row order, would mix up the two.
            ZoteroTestItem first;
            first.id = 1;
            // Both name the series: the later field id wins.
            first.fields
                    = {{"title", "Ordered"}, {"seriesTitle", "Series title"}, {"series", "Series"}};
            first.creators = {{"Ann", "First"}, {"Bob", "Second"}, {"Cy", "Third"}};
            ZoteroTestItem second;
            second.id = 2;
            second.fields = {{"title", "Between"}, {"volume", "2"}};
            database.addItem(first);
            database.addItem(second);
            // Rows of the first item after the second's.
            QVERIFY(database.exec("INSERT INTO itemDataValues (valueID, value) VALUES (900, '7')",
                                  {}));
            QVERIFY(database.exec("INSERT INTO itemData (itemID, fieldID, valueID) SELECT 1, "
                                  "fieldID, 900 FROM fields WHERE fieldName = 'volume'",
                                  {}));
            // The people reordered in place.
            QVERIFY(database.exec("UPDATE itemCreators SET orderIndex = orderIndex + 10 "
                                  "WHERE itemID = 1",
                                  {}));
            // Turns the order round in two steps. People numbered 0, 1, 2 first become 10, 11, 12
            // and then 2, 1, 0, which makes Cy the first and Ann the last. The detour keeps old
            // and new numbers apart, so no row takes a number that another still holds while the
            // update runs.
            QVERIFY(database.exec("UPDATE itemCreators SET orderIndex = 12 - orderIndex "
                                  "WHERE itemID = 1",
                                  {}));
            QVERIFY(database.commit());
        }
        const QList<Document::Pointer> documents = ZoteroReaderTesting::importThroughPlugin(path);
        const Document::Pointer ordered = ZoteroReaderTesting::documentTitled(documents, "Ordered");
        QVERIFY(ordered);
        QCOMPARE(ordered->fieldValue<QString>(DocumentEnums::SeriesField),
                 QStringLiteral("Series title"));
        QCOMPARE(ordered->fieldValue<QString>(DocumentEnums::VolumeField), QStringLiteral("7"));
        QCOMPARE(ordered->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"Cy", "Third"}, {"Bob", "Second"}, {"Ann", "First"}}));
        const Document::Pointer between = ZoteroReaderTesting::documentTitled(documents, "Between");
        QVERIFY(between);
        QCOMPARE(between->fieldValue<QString>(DocumentEnums::VolumeField), QStringLiteral("2"));
    }

    // Zotero writes the added time in UTC: the document holds that instant
    // (what the library stores) as a local time of the zone the program runs
    // in, with the zone's offset at that instant; the sync keeps reading the
    // stored text as it stands.
    void addedTimeInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("local");
        QTest::addColumn<int>("offset");
        // False where the stored text names no local time of the zone.
        QTest::addColumn<bool>("textIsLocal");
        // These are POSIX zone rules, which carry their daylight saving dates with them, so the
        // test needs no zone database on the machine. Their sign is the opposite of the usual one:
        // "CET-1" is one hour ahead of UTC and "EST5" five hours behind.
        const QByteArray central = "CET-1CEST,M3.5.0,M10.5.0/3";
        const QByteArray eastern = "EST5EDT,M3.2.0,M11.1.0";
        // In summer the central zone is two hours ahead: 10:00 UTC is 12:00 local time, with an
        // offset of 7200 seconds. The winter row has one hour, 3600 seconds, which carries 23:30
        // over midnight to 00:30 on the next day.
        QTest::newRow("summer") << central << "2021-07-01 10:00:00"
                                << "2021-07-01 12:00:00" << 7200 << true;
        QTest::newRow("winter, next day") << central << "2021-01-15 23:30:00"
                                          << "2021-01-16 00:30:00" << 3600 << true;
        // On that night local clocks jump from 02:00 to 03:00, so 02:30 is not a local time at
        // all. Read as UTC it lies after the jump, which happens at 01:00 UTC, and gives 04:30
        // with an offset of two hours.
        QTest::newRow("text in the spring gap") << central << "2021-03-28 02:30:00"
                                                << "2021-03-28 04:30:00" << 7200 << false;
        QTest::newRow("southern summer")
                << QByteArray("NZST-12NZDT,M9.5.0,M4.1.0/3") << "2021-01-15 23:30:00"
                << "2021-01-16 12:30:00" << 46800 << true;
        // Clocks go back at 06:00 UTC, so 01:30 occurs twice that night. The stored 06:30 UTC is
        // the second one, with an offset of -18000 seconds. The local text alone could not tell it
        // from the first one, at -14400; the offset column does.
        QTest::newRow("repeated autumn hour") << eastern << "2021-11-07 06:30:00"
                                              << "2021-11-07 01:30:00" << -18000 << true;
        QTest::newRow("UTC") << QByteArray("UTC0") << "2021-07-01 10:00:00"
                             << "2021-07-01 10:00:00" << 0 << true;
    }

    // Reads one item in the given zone, once through a job and once through the sync's way in.
    // Both documents must hold the same moment, shown in local time. The record's separate
    // dateAdded follows another rule and is checked at the end.
    void addedTimeInEveryZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, stored);
        QFETCH(QString, local);
        QFETCH(int, offset);
        QFETCH(bool, textIsLocal);
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            database.begin();
            ZoteroTestItem item;
            item.id = 1;
            item.dateAdded = stored;
            item.fields = {{"title", "Timed"}};
            database.addItem(item);
            QVERIFY(database.commit());
        }
        // The zone applies from here to the end of the test, so both reads below and the
        // comparisons of local times run in it. The database is written before, as plain text that
        // does not depend on a zone.
        ZoteroReaderTesting::ScopedTimeZone timeZone(zone);
        const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        // Takes the stored text apart by position: ten characters for the date, then the time from
        // position 11, after the blank. Building the value with Qt::UTC gives the reference moment
        // without going through the reader.
        const QDateTime utc(QDate::fromString(stored.left(10), Qt::ISODate),
                            QTime::fromString(stored.mid(11), Qt::ISODate), Qt::UTC);

        const QList<Document::Pointer> imported = ZoteroReaderTesting::importThroughPlugin(path);
        ZoteroImportPlugin plugin;
        const QVector<ZoteroLibrary::DocumentZotero> records
                = plugin.openAndImportDocuments(path, QDateTime(), {});
        QCOMPARE(imported.size(), 1);
        QCOMPARE(records.size(), 1);
        // The text alone could be right by chance, for example in the repeated hour. Local form,
        // offset and moment are therefore checked separately.
        for (const Document::Pointer &document : {imported.first(), records.first().document}) {
            const QDateTime added = document->fieldValue<QDateTime>(DocumentEnums::AddedField);
            QCOMPARE(added.timeSpec(), Qt::LocalTime);
            QCOMPARE(added.toString(format), local);
            QCOMPARE(added.offsetFromUtc(), offset);
            QCOMPARE(added.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
        }
        // Here the stored text is taken as a local time without conversion: "2021-07-01 10:00:00"
        // stays 10:00 in each zone, while the document shows 12:00 in the central one. In the
        // spring gap no local time has that text, so the comparison is left out.
        const QDateTime syncAdded = records.first().dateAdded;
        QCOMPARE(syncAdded.timeSpec(), Qt::LocalTime);
        if (textIsLocal)
            QCOMPARE(syncAdded.toString(format), stored);
    }

    void cancelAfterTheFirstItem()
    {
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::ParentItemForm);
        LogCapture log;
        ZoteroImportPlugin plugin;
        // The callback answers yes to its first question, and the count must still be 1
        // afterwards: the reader does not ask again after a yes. The null job shows that this call
        // works without one, with the callback alone in charge of stopping.
        int asked = 0;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QVector<ZoteroLibrary::DocumentZotero> records = plugin.openAndImportDocuments(
                ImportJob::Pointer(), &file, true, QDateTime(), [&asked] { return ++asked >= 1; });
        // A canceled import hands over no records, not even the part read so far. It also closes
        // and removes its copy by itself, unlike a completed one, which stays open.
        QVERIFY(records.isEmpty());
        QCOMPARE(asked, 1);
        QVERIFY(log.text().contains("Import canceled"));
        QVERIFY(!plugin.isOpen());
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());

        // A canceled job reads nothing either.
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        // This job is canceled before the read begins. The result must be empty again and no copy
        // may be left open.
        job->cancel();
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QVERIFY(plugin.importDocuments(job, &again).isEmpty());
        QVERIFY(!plugin.isOpen());
    }

    // The copy made by the first import is given a new content between the two runs. The second
    // import has to use the file that is already there under that name, report the hash of its
    // present content and leave its bytes alone.
    void secondImportReusesTheCopies()
    {
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::ParentItemForm);
        const QList<Document::Pointer> first = ZoteroReaderTesting::importThroughPlugin(path);
        QCOMPARE(first.first()->files().size(), 2);
        const QString copy = QDir(Locations::downloadLocation()).filePath("AAAA1111-paper.pdf");
        {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("kept as it is");
        }
        const QList<Document::Pointer> second = ZoteroReaderTesting::importThroughPlugin(path);
        QStringList hashes;
        for (const DocumentFile &file : second.first()->files())
            hashes.append(file.hash());
        QVERIFY(hashes.contains(ZoteroReaderTesting::sha1("kept as it is")));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept as it is"));
        // The download folder outlives this test's temporary folder and is used by other tests
        // that expect the original PDF under the same name. A changed copy left behind would be
        // reused there and give the wrong hash.
        QFile::remove(copy);
    }

    // Zotero holds its file under an exclusive lock and may keep the last
    // commits in its write-ahead log: the copy takes the log along.
    void copyHoldsTheLastCommitOfARunningZotero()
    {
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        ZoteroTestDatabase running(path, ZoteroTestDatabase::ParentItemForm);
        writeZoteroScenario(running, true);
        // The order matters: the scenario is already in the main file when the log is switched on,
        // and with automatic checkpoints off the next commit stays in the log. The exclusive lock
        // then imitates a program that is still running. The database is not closed before the
        // import, since the last connection to close would normally move the log into the main
        // file.
        QVERIFY(running.exec("PRAGMA journal_mode = WAL", {}));
        QVERIFY(running.exec("PRAGMA wal_autocheckpoint = 0", {}));
        QVERIFY(running.exec("PRAGMA locking_mode = EXCLUSIVE", {}));
        running.begin();
        ZoteroTestItem late;
        late.id = 50;
        late.type = QStringLiteral("book");
        late.dateAdded = QStringLiteral("2021-01-01 10:00:00");
        late.fields = {{"title", "Only in the log"}};
        running.addItem(late);
        QVERIFY(running.commit());
        // Confirms that the set-up worked. If the log were empty, the late item would be in the
        // main file and the test would pass without showing anything about the log.
        QVERIFY(QFileInfo(path + "-wal").size() > 0);
        const ZoteroReaderTesting::FileState before(path);
        const ZoteroReaderTesting::FileState logBefore(path + "-wal");

        const QList<Document::Pointer> documents = ZoteroReaderTesting::importThroughPlugin(path);
        // The fourth title exists in the log alone, so its presence shows that the log was read
        // along with the main file. Both source files have to be unchanged afterwards: taking the
        // log along must not fold it into the original.
        QCOMPARE(ZoteroReaderTesting::titles(documents),
                 (QStringList {"Membrane transport", "Plain book", "Escaping letter",
                               "Only in the log"}));
        QVERIFY(ZoteroReaderTesting::FileState(path) == before);
        QVERIFY(ZoteroReaderTesting::FileState(path + "-wal") == logBefore);
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());
    }

    void tornCopyIsAReadError()
    {
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::ParentItemForm);
        {
            // The last pages missing, as a copy taken while the file grew
            // would lack them, with a header that agrees: the file opens, and
            // only reading the tables shows the damage.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray header = file.read(100);
            // The page size stands at offset 16 as two bytes, high byte first: 0x10 0x00 gives
            // 4096. The value 1 stands for 65536, which does not fit into two bytes. The casts to
            // quint8 matter because a plain char may be signed, and a byte from 0x80 up would then
            // count as negative.
            int pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
            if (pageSize == 1)
                pageSize = 65536;
            const qint64 pages = file.size() / pageSize;
            // Three pages are cut off, so the file must be large enough to keep its header and
            // some tables. A smaller scenario would fail here and not give a misleading result
            // further down.
            QVERIFY(pages > 6);
            QVERIFY(file.resize((pages - 3) * pageSize));
            const quint32 kept = quint32(pages - 3);
            // Offset 28 holds the number of pages in four bytes, high byte first. With ten pages,
            // seven are kept and the bytes become 0, 0, 0, 7. The write replaces the old count in
            // place and the rest of the header stays.
            QVERIFY(file.seek(28));
            const char count[4] = {char(kept >> 24), char(kept >> 16), char(kept >> 8), char(kept)};
            QCOMPARE(file.write(count, 4), qint64(4));
        }
        LogCapture log;
        ZoteroImportPlugin plugin;
        QVERIFY(plugin.openAndImportDocuments(path, QDateTime(), {}).isEmpty());
        QVERIFY(!plugin.importSuccess());
        // Damage met while reading the tables gets the same status and message as a file that is
        // no database at all, and the copy is closed and removed. No partly read list of documents
        // comes out.
        QCOMPARE(plugin.getErrorStatus(), -2);
        QVERIFY(!plugin.isOpen());
        QVERIFY(log.text().contains(
                "openDatabase: the zotero.sqlite database could not be opened."));
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());
        QVERIFY(ZoteroReaderTesting::importThroughPlugin(path).isEmpty());
    }

    // The browser's default profile is searched first, then a Zotero folder in the home folder. A
    // profile group without a Path, or one whose folder is missing, leads to an empty result when
    // the home folder has nothing to offer.
    void findZoteroDatabase_data()
    {
        QTest::addColumn<QString>("profiles"); // profiles.ini, empty for none
        QTest::addColumn<QStringList>("files"); // made under the home folder
        QTest::addColumn<QString>("found"); // relative to the home folder
        QTest::newRow("nothing") << "" << QStringList() << "";
        QTest::newRow("default profile")
                << "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
                   "Path=abc.default\nDefault=1\n"
                << QStringList {".mozilla/firefox/abc.default/zotero/zotero.sqlite"}
                << ".mozilla/firefox/abc.default/zotero/zotero.sqlite";
        QTest::newRow("no Path for the group")
                << "[Profile0]\nName=default\nDefault=1\n"
                << QStringList {".mozilla/firefox/abc.default/zotero/zotero.sqlite"} << "";
        QTest::newRow("profile folder missing")
                << "[Profile0]\nName=default\nPath=gone.default\nDefault=1\n"
                << QStringList() << "";
        // The file prefs.js is listed so that the profile folder exists without a database in it.
        // The search must then go on to the home folder and not end at the profile.
        QTest::newRow("home Zotero folder when the profile has none")
                << "[Profile0]\nName=default\nPath=abc.default\nDefault=1\n"
                << QStringList {".mozilla/firefox/abc.default/prefs.js", "Zotero/zotero.sqlite"}
                << "Zotero/zotero.sqlite";
        QTest::newRow("home Zotero folder without a browser")
                << "" << QStringList {"Zotero/zotero.sqlite"} << "Zotero/zotero.sqlite";
    }

    void findZoteroDatabase()
    {
        QFETCH(QString, profiles);
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        QTemporaryDir home;
        ScopedEnvironment environment;
        // From here on the lookup sees the temporary folder as home. The check on the next line
        // makes sure that Qt follows the variable; otherwise the result would depend on the
        // profiles of whoever runs the tests.
        environment.set("HOME", home.path().toUtf8());
        QCOMPARE(QDir::homePath(), home.path());
        if (!profiles.isEmpty()) {
            QVERIFY(QDir().mkpath(home.filePath(".mozilla/firefox")));
            QVERIFY(!writeImportSource(QDir(home.filePath(".mozilla/firefox")), "profiles.ini",
                                       profiles.toUtf8())
                             .isEmpty());
        }
        for (const QString &file : files) {
            // writeImportSource is given a path with folders in it, so the folders are made first.
            // An empty return value means that the file was not written, which would turn a failed
            // set-up into a false "nothing found".
            QVERIFY(QDir().mkpath(QFileInfo(home.filePath(file)).absolutePath()));
            QVERIFY(!writeImportSource(QDir(home.path()), file, "SQLite format 3").isEmpty());
        }
        // An empty expectation has to stay an empty string. Passed through filePath it would
        // become the path of the home folder itself and never match.
        QCOMPARE(ZoteroImportPlugin::findZoteroDatabase(),
                 found.isEmpty() ? QString() : home.filePath(found));
    }

    // The owner's own permissions decide; as root (which reads every file)
    // the lookup runs in a child that gives up root first.
    void unreadableDatabaseIsNotProposed_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("unreadable") << false;
        QTest::newRow("readable") << true;
    }

    void unreadableDatabaseIsNotProposed()
    {
        QFETCH(bool, readable);
        // The test's own temporary folder is private to root; the account the
        // child becomes must be able to reach the home folder.
        QTemporaryDir home(::geteuid() == 0 ? QStringLiteral("/tmp/corvanta-home-XXXXXX")
                                            : QDir::tempPath() + QStringLiteral("/home-XXXXXX"));
        QVERIFY(home.isValid());
        // The last two rights let another account list and enter the folder, which the child below
        // needs after giving up root. Without them both rows would end in "not found".
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
        ScopedEnvironment environment;
        environment.set("HOME", home.path().toUtf8());
        QVERIFY(QDir().mkpath(home.filePath("Zotero")));
        const QString path = writeImportSource(QDir(home.filePath("Zotero")), "zotero.sqlite", "x");
        // In the unreadable row the file exists and its owner may write it, but no one has the
        // right to read it. In the readable row others may read too, because the child is neither
        // the owner nor in its group.
        QVERIFY(QFile::setPermissions(path, readable ? QFileDevice::ReadOwner | QFileDevice::ReadOther
                                                     : QFileDevice::WriteOwner));
        // Without root the permissions already apply to this process, so the lookup can run
        // directly and no child is needed.
        if (::geteuid() != 0) {
            QCOMPARE(ZoteroImportPlugin::findZoteroDatabase().isEmpty(), !readable);
            return;
        }
        // Giving up root cannot be undone in a process that does it with setuid, so it happens in
        // a child and the test program itself keeps its rights for the tests that follow.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The group is changed before the user, because after setuid the process no longer has the
        // right to change its group. The child leaves through _exit, so it does not run the test
        // program's exit handlers or report results of its own.
        if (child == 0) {
            // nobody/nogroup: a plain account without root's reach.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            ::_exit(ZoteroImportPlugin::findZoteroDatabase().isEmpty() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // The child's exit code carries the answer: 1 for a proposed database, 0 for none. The
        // code 3, for a failed change of account, matches neither row and so fails the test.
        QCOMPARE(WEXITSTATUS(status), readable ? 1 : 0);
    }
};

// What a library written by a real Zotero holds beyond the base fields: the
// type-specific fields its own tables map, standalone and relative files,
// feeds and group libraries, files that are no regular files, and deep
// collection chains.
class ZoteroRealLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Each row names an item type, a field that belongs to that type, the base field it is mapped
    // to, and the document field where the value must arrive. Dates use YearField as a marker for
    // year and month together.
    void typeSpecificFieldsGoWhereTheirBaseFieldGoes_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("documentField");
        const int parent = ZoteroTestDatabase::ParentItemForm;
        const struct
        {
            const char *type;
            const char *field;
            const char *base;
            DocumentEnums::Field documentField;
        } rows[] = {
                {"bookSection", "bookTitle", "publicationTitle", DocumentEnums::PublicationField},
                {"conferencePaper", "proceedingsTitle", "publicationTitle",
                 DocumentEnums::PublicationField},
                {"webpage", "websiteTitle", "publicationTitle", DocumentEnums::PublicationField},
                {"blogPost", "blogTitle", "publicationTitle", DocumentEnums::PublicationField},
                {"encyclopediaArticle", "encyclopediaTitle", "publicationTitle",
                 DocumentEnums::PublicationField},
                {"dictionaryEntry", "dictionaryTitle", "publicationTitle",
                 DocumentEnums::PublicationField},
                {"forumPost", "forumTitle", "publicationTitle", DocumentEnums::PublicationField},
                {"radioBroadcast", "programTitle", "publicationTitle",
                 DocumentEnums::PublicationField},
                // A thesis's university is its institution, where the export
                // takes it from.
                {"thesis", "university", "publisher", DocumentEnums::InstitutionField},
                {"computerProgram", "company", "publisher", DocumentEnums::PublisherField},
                {"film", "distributor", "publisher", DocumentEnums::PublisherField},
                {"audioRecording", "label", "publisher", DocumentEnums::PublisherField},
                {"videoRecording", "studio", "publisher", DocumentEnums::PublisherField},
                {"radioBroadcast", "network", "publisher", DocumentEnums::PublisherField},
                {"case", "caseName", "title", DocumentEnums::TitleField},
                {"statute", "nameOfAct", "title", DocumentEnums::TitleField},
                {"email", "subject", "title", DocumentEnums::TitleField},
                {"patent", "issueDate", "date", DocumentEnums::YearField},
                {"case", "dateDecided", "date", DocumentEnums::YearField},
                {"statute", "dateEnacted", "date", DocumentEnums::YearField},
                // A name the field table holds keeps its own field.
                {"report", "institution", "publisher", DocumentEnums::InstitutionField},
        };
        // The row name is built from type and field, as in "thesis university", since neither is
        // unique by itself: radioBroadcast and case both occur twice.
        for (const auto &row : rows)
            QTest::addRow("%s %s", row.type, row.field)
                    << parent << row.type << row.field << row.base << int(row.documentField);
        // The sourceItemID form has the plain mapping table only.
        QTest::newRow("sourceItemID form") << int(ZoteroTestDatabase::SourceItemForm)
                                           << "bookSection" << "bookTitle" << "publicationTitle"
                                           << int(DocumentEnums::PublicationField);
    }

    void typeSpecificFieldsGoWhereTheirBaseFieldGoes()
    {
        QFETCH(int, form);
        QFETCH(QString, type);
        QFETCH(QString, field);
        QFETCH(QString, base);
        QFETCH(int, documentField);
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::Form(form));
            database.begin();
            // The mapping goes into the database and not into the plugin, as the reader is
            // expected to take it from there. The second mapping matters most for the email row:
            // "subject" is a title for an email although it is a publisher for a book, so the
            // lookup has to use the type as well.
            database.addBaseFieldMapping(type, field, base);
            // Another type's mapping of the same field name does not count.
            database.addBaseFieldMapping("book", "subject", "publisher");
            ZoteroTestItem item;
            item.id = 1;
            item.type = type;
            // A date needs a value that can be taken apart, as described for the field rules. The
            // other fields get a text that contains their name, so a value that lands in the wrong
            // field is easy to recognize.
            const bool isDate = documentField == DocumentEnums::YearField;
            item.fields = {{field, isDate ? "2004-05-00 May 2004" : "Value of " + field}};
            // Rows that lead to the title leave out the plain title, so the value can come from
            // the type-specific field alone. The other rows add one, which is checked below to
            // make sure that the mapped field did not overwrite it.
            if (documentField != DocumentEnums::TitleField)
                item.fields.prepend({"title", "Kept title"});
            database.addItem(item);
            QVERIFY(database.commit());
        }
        const QList<Document::Pointer> documents = ZoteroReaderTesting::importThroughPlugin(path);
        QCOMPARE(documents.size(), 1);
        const Document::Pointer document = documents.first();
        const auto target = DocumentEnums::Field(documentField);
        if (target == DocumentEnums::YearField) {
            QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), 2004);
            QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField), 5);
        } else {
            QCOMPARE(document->fieldValue<QString>(target), "Value of " + field);
        }
        if (target != DocumentEnums::TitleField)
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                     QStringLiteral("Kept title"));
        // University and institution both have publisher as their base field. The value must go to
        // the institution and not appear a second time as publisher.
        if (target == DocumentEnums::InstitutionField)
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::PublisherField), QString());
    }

    // A top-level PDF, stored, saved from the browser or linked, is a
    // document of its own; a file
    // linked relative to Zotero's base folder is found through Zotero's
    // preferences, or named in the import's warnings.
    void standaloneAndRelativeFiles_data()
    {
        QTest::addColumn<bool>("withPreferences");
        QTest::newRow("base folder in Zotero's preferences") << true;
        QTest::newRow("no preferences") << false;
    }

    void standaloneAndRelativeFiles()
    {
        QFETCH(bool, withPreferences);
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        // The blank in the folder name is deliberate enough to matter: the path from the
        // preferences has to be taken up to its closing quote, not up to the first blank.
        const QString baseFolder = dir.filePath("My Papers");
        QVERIFY(QDir().mkpath(baseFolder + "/sub"));
        QFile relativeFile(baseFolder + "/sub/relative.pdf");
        QVERIFY(relativeFile.open(QIODevice::WriteOnly));
        relativeFile.write(zoteroTestPdf("relative"));
        relativeFile.close();
        if (withPreferences) {
            // The profile that holds the data folder, as a browser profile
            // or an old standalone one does.
            QFile prefs(dir.filePath("prefs.js"));
            // The preferences lie in the folder above the data folder. An unrelated entry comes
            // first, so the reader has to look for the right key and cannot take the first Zotero
            // line.
            QVERIFY(prefs.open(QIODevice::WriteOnly));
            prefs.write("user_pref(\"extensions.zotero.lastViewedFolder\", \"L1\");\n"
                        "user_pref(\"extensions.zotero.baseAttachmentPath\", \""
                        + baseFolder.toUtf8() + "\");\n");
        }
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            database.begin();
            database.addCollection(1, "Reading");
            // The attachment of the book has no key and no stored bytes, and its path starts with
            // "attachments:". The file can be found only by putting the part after that prefix
            // behind the base folder.
            ZoteroTestItem book;
            book.id = 1;
            book.type = "book";
            book.fields = {{"title", "Book with a relative file"}};
            book.attachments = {zoteroTestAttachment(11, QString(), "relative.pdf", QByteArray(),
                                                     "attachments:sub/relative.pdf", 2)};
            database.addItem(book);
            // The owner supplies the added time and the collection for the three standalone files
            // below. The files differ in kind and in how they were saved, and that alone decides
            // which of them become documents.
            ZoteroTestItem owner;
            owner.dateAdded = "2020-01-05 10:00:00";
            owner.collections = {1};
            database.addStandaloneAttachment(
                    owner,
                    zoteroTestAttachment(21, "SSSS1111", "standalone.pdf",
                                         zoteroTestPdf("standalone")),
                    "Standalone paper");
            // A stored web page on its own is no document.
            database.addStandaloneAttachment(
                    owner,
                    zoteroTestAttachment(22, "SSSS2222", "page.html", "<html></html>",
                                         QString(), 1),
                    "Snapshot");
            // A PDF the browser saved (imported_url) is stored as one
            // added on its own is.
            database.addStandaloneAttachment(owner,
                                             zoteroTestAttachment(23, "SSSS3333", "saved.pdf",
                                                                  zoteroTestPdf("saved"), QString(),
                                                                  1),
                                             "Saved from the browser");
            QVERIFY(database.commit());
        }
        QStringList warnings;
        ZoteroImportPlugin plugin;
        const QList<Document::Pointer> documents
                = importFileThroughJob(&plugin, path, nullptr, &warnings);
        // The sorted list is a separate copy. The documents keep their order, and the check of the
        // relative file below takes the book as the first of them.
        QStringList titles = ZoteroReaderTesting::titles(documents);
        titles.sort();
        QCOMPARE(titles,
                 (QStringList {"Book with a relative file", "Saved from the browser",
                               "Standalone paper"}));

        Document::Pointer standalone;
        Document::Pointer saved;
        for (const Document::Pointer &document : documents) {
            const QString title = document->fieldValue<QString>(DocumentEnums::TitleField);
            if (title == QLatin1String("Standalone paper"))
                standalone = document;
            else if (title == QLatin1String("Saved from the browser"))
                saved = document;
        }
        QVERIFY(standalone && saved);
        QCOMPARE(saved->files().size(), 1);
        QCOMPARE(saved->files().first().hash(), ZoteroReaderTesting::sha1(zoteroTestPdf("saved")));
        // A standalone file has no item type, so its document is Generic. Its title comes from the
        // attachment, and the copy is named like that of a child attachment, with the key in
        // front.
        QCOMPARE(int(standalone->type()), int(DocumentEnums::Generic));
        QCOMPARE(standalone->files().size(), 1);
        QCOMPARE(standalone->files().first().hash(),
                 ZoteroReaderTesting::sha1(zoteroTestPdf("standalone")));
        QCOMPARE(QFileInfo(standalone->files().first().localFilePath()).fileName(),
                 QStringLiteral("SSSS1111-standalone.pdf"));

        const QList<DocumentFile> relative = documents.first()->files();
        // With the preferences the file is used where it lies and nothing is reported. Without
        // them the book is still imported, but without a file, and one warning names the part of
        // the path that is known.
        if (withPreferences) {
            QCOMPARE(relative.size(), 1);
            QCOMPARE(relative.first().localFilePath(), baseFolder + "/sub/relative.pdf");
            QCOMPARE(warnings, QStringList());
        } else {
            QCOMPARE(relative.size(), 0);
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains("sub/relative.pdf"), qPrintable(warnings.first()));
        }

        // The sync reads the standalone PDF as an item too: it is not taken
        // for deleted.
        QFile file(path);
        ZoteroImportPlugin reader;
        QCOMPARE(reader.openAndImportDocuments(path, QDateTime(), {}).size(), 3);
        // A standalone file is known by the attachment's own id, here 21 and 23. The web page 22
        // is in neither the records nor the ids, so the two answers agree with each other.
        QCOMPARE(reader.getAllZoteroIds(), (QSet<int> {1, 21, 23}));
    }

    // Puts one item into the user's own library, one into a feed and one into a group. The last
    // two have to be left out of documents, ids and folders, and be counted instead, so that the
    // user learns about them.
    void feedAndGroupItemsAreLeftOut()
    {
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            database.begin();
            database.addCollection(1, "Mine");
            QVERIFY(database.exec("INSERT INTO collections (collectionID, collectionName, "
                                  "libraryID, key) VALUES (2, 'Shared', 3, 'GRPCOLL1')",
                                  {}));
            ZoteroTestItem mine;
            mine.id = 1;
            mine.fields = {{"title", "My article"}};
            mine.collections = {1};
            database.addItem(mine);
            // The feed and group items start as copies of the first one, so its collection has to
            // be replaced. Otherwise they would seem to belong to "Mine", and the test would not
            // show that the library id is what keeps them out.
            ZoteroTestItem feed = mine;
            feed.id = 2;
            feed.fields = {{"title", "From a feed"}};
            feed.collections = {};
            feed.libraryId = 2;
            database.addItem(feed);
            ZoteroTestItem group = mine;
            group.id = 3;
            group.fields = {{"title", "From a group"}};
            group.collections = {2};
            group.libraryId = 3;
            database.addItem(group);
            QVERIFY(database.commit());
        }
        ZoteroImportPlugin plugin;
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});
        QCOMPARE(ZoteroReaderTesting::titles(log.completedDocuments()),
                 QStringList {"My article"});
        // The count of 2 is the feed item plus the group item. It appears in the job's summary and
        // again in a warning, so leaving items out does not happen silently.
        QCOMPARE(job->summaryCount(), 2);
        QVERIFY(QString::fromUtf8(job->summary()).contains("feeds and group libraries"));
        QVERIFY(job->warnings().join('\n').contains("2 items of feeds and group libraries"));

        ZoteroImportPlugin reader;
        QCOMPARE(reader.openAndImportDocuments(path, QDateTime(), {}).size(), 1);
        QCOMPARE(reader.getAllZoteroIds(), QSet<int> {1});
        // "Shared" is a top-level collection too, but it belongs to the group's library and must
        // not be offered as a folder. otherLibraryItems gives the sync the same count that the job
        // reports.
        QCOMPARE(reader.listTopLevelFolders(), QStringList {"Zotero - Mine"});
        QCOMPARE(reader.otherLibraryItems(), 2);
    }

    // A FIFO never gets a writer: opening it to read would wait for good.
    void attachmentsThatAreNoRegularFilesAreSkipped()
    {
        QTemporaryDir dir;
        const QString path = ZoteroReaderTesting::databasePath(dir);
        const QString linkedFifo = dir.filePath("linked.fifo.pdf");
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            database.begin();
            ZoteroTestItem item;
            item.id = 1;
            item.fields = {{"title", "Article with odd files"}};
            // One ordinary stored file stands next to two that will be FIFOs, one stored and one
            // linked. Both ways of reaching a file need the check, and the good one shows that the
            // others do not cost the item its files.
            item.attachments = {
                    zoteroTestAttachment(11, "AAAA1111", "good.pdf", zoteroTestPdf("good")),
                    zoteroTestAttachment(12, "BBBB2222", "fifo.pdf"),
                    zoteroTestAttachment(13, QString(), "linked.fifo.pdf", QByteArray(),
                                         linkedFifo, 2)};
            database.addItem(item);
            QVERIFY(database.commit());
        }
        // No bytes were given for this attachment, so its folder is made here if it is missing and
        // the FIFO takes the place of the stored file. mkfifo fails on a name that exists already,
        // which the comparison with 0 would show.
        const QString storedFifo = dir.filePath("Zotero/storage/BBBB2222/fifo.pdf");
        QVERIFY(QDir().mkpath(QFileInfo(storedFifo).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(storedFifo).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(linkedFifo).constData(), 0600), 0);

        QStringList warnings;
        ZoteroImportPlugin plugin;
        const QList<Document::Pointer> documents
                = importFileThroughJob(&plugin, path, nullptr, &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.first()->files().size(), 1);
        QCOMPARE(documents.first()->files().first().hash(),
                 ZoteroReaderTesting::sha1(zoteroTestPdf("good")));
        // There is one warning for each skipped file, and each gives the full path, so a user can
        // find the file. Nothing may have been made in the download folder under the name of the
        // stored one.
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings.filter(storedFifo).size() == 1, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.filter(linkedFifo).size() == 1, qPrintable(warnings.join('\n')));
        QVERIFY(!QFileInfo::exists(Locations::downloadLocation() + "/BBBB2222-fifo.pdf"));
    }

    // Every level of a chain of nested collections tags its items with the
    // names below the top: without a limit the tags of a deep chain grow
    // with the square of its depth.
    void deepCollectionChainCostsLikeAFlatLibrary()
    {
        // At this depth the cost would show clearly. Item n has n - 1 names in its tag, so 12000
        // levels would need about 72 million names in total, compared with none in the flat
        // library.
        const int levels = 12000;
        // Both libraries have the same number of collections and items and differ in the parent
        // alone. Nested, level 1 has parent 0 and is at the top, level 2 lies in level 1, and so
        // on; flat, each has parent 0. The constant levels can be used inside without a capture,
        // as its value is fixed at compile time.
        const auto writeLibrary = [](const QString &path, bool nested) {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            database.begin();
            for (int level = 1; level <= levels; ++level) {
                database.addCollection(level, QStringLiteral("level %1").arg(level),
                                       nested ? level - 1 : 0);
                ZoteroTestItem item;
                item.id = level;
                item.fields = {{"title", QStringLiteral("Item %1").arg(level)}};
                item.collections = {level};
                database.addItem(item);
            }
            return database.commit();
        };
        QTemporaryDir flatDir;
        QTemporaryDir deepDir;
        const QString flatPath = ZoteroReaderTesting::databasePath(flatDir);
        const QString deepPath = ZoteroReaderTesting::databasePath(deepDir);
        QVERIFY(writeLibrary(flatPath, false));
        QVERIFY(writeLibrary(deepPath, true));

        // The flat import runs first and its documents stay alive until the end. Memory that the
        // process needs just once is thus counted there, and the deep import cannot reuse what the
        // flat one has given back.
        const qint64 beforeFlat = ZoteroReaderTesting::residentBytes();
        const QList<Document::Pointer> flat = ZoteroReaderTesting::importThroughPlugin(flatPath);
        const qint64 flatCost = ZoteroReaderTesting::residentBytes() - beforeFlat;
        QStringList warnings;
        ZoteroImportPlugin plugin;
        const qint64 beforeDeep = ZoteroReaderTesting::residentBytes();
        const QList<Document::Pointer> deep
                = importFileThroughJob(&plugin, deepPath, nullptr, &warnings);
        const qint64 deepCost = ZoteroReaderTesting::residentBytes() - beforeDeep;
        QCOMPARE(flat.size(), levels);
        QCOMPARE(deep.size(), levels);
        // The limit applies to the difference between the two imports, so the cost of 12000
        // documents as such does not count. Shifting by 20 bits turns bytes into megabytes for the
        // message.
        QVERIFY2(deepCost - flatCost < 100 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MB more").arg((deepCost - flatCost) >> 20)));

        // Levels down to the limit keep their whole path; deeper ones the
        // path to the limit, with one warning.
        const Document::Pointer third = ZoteroReaderTesting::documentTitled(deep, "Item 3");
        QVERIFY(third->tags().contains("Folder - level 2 - level 3"));
        QCOMPARE(third->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Item 3"));
        // The limit is taken from the plugin, so the test follows when it is changed. It has to
        // stay below 9000, since item 9000 is used at the end as an example of a level beyond it.
        const int limit = ZoteroImportPlugin::maxCollectionDepth;
        const Document::Pointer atLimit
                = ZoteroReaderTesting::documentTitled(deep, QStringLiteral("Item %1").arg(limit));
        const Document::Pointer deepest
                = ZoteroReaderTesting::documentTitled(deep, QStringLiteral("Item %1").arg(levels));
        // An item at the limit has one tag that ends with its own level. The deepest item has
        // exactly the same tag: the path is cut off at the limit, not dropped and not replaced by
        // the lowest names.
        QCOMPARE(atLimit->tags().size(), 1);
        QVERIFY(atLimit->tags().first().endsWith(QStringLiteral(" - level %1").arg(limit)));
        QCOMPARE(deepest->tags(), atLimit->tags());
        // Thousands of items lie below the limit, but the import gives one warning for them
        // together, and it names the limit.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QString::number(limit)), qPrintable(warnings.first()));
        QCOMPARE(ZoteroReaderTesting::documentTitled(deep, "Item 9000")->tags(), atLimit->tags());
    }
};

// A zotero.sqlite handed to the import manager goes to the Zotero reader and
// comes back as documents with their files and collection tags.
class ZoteroManagerImportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Goes through the manager, which has to find the right plugin for the file by itself. The
    // details of the documents are covered by the reader's tests, so this one looks at a few
    // values that show the whole path works.
    void managerImportsTheDatabase()
    {
        QTemporaryDir dir;
        const QString path
                = ZoteroReaderTesting::writeDatabase(dir, ZoteroTestDatabase::ParentItemForm);
        const ZoteroReaderTesting::FileState before(path);
        ImportExportManager manager;
        // Starts with an error value on purpose: NoError below then shows that the manager has
        // written to the variable.
        ImportExportManager::ImportError error = ImportExportManager::UnsupportedFormat;
        const ImportJob::Pointer job = manager.importFromFile(path, false, &error);
        QVERIFY(job);
        QCOMPARE(error, ImportExportManager::NoError);
        QVERIFY(job->plugin());
        QCOMPARE(job->plugin()->formatName(), QStringLiteral("zotero"));
        ImportJobSignalLog log(job);
        QVERIFY(waitForManagedJob(job, 30000));
        // The signals may arrive after the job has ended, so the comparison is repeated while
        // events are processed. It asks for exactly two entries, one delivery with three documents
        // and then the end, which also rules out a second delivery.
        QTRY_COMPARE(log.entries(), (QStringList {"completed 3", "finished"}));
        const QList<Document::Pointer> documents = log.completedDocuments();
        const Document::Pointer article
                = ZoteroReaderTesting::documentTitled(documents, "Membrane transport");
        QVERIFY(article);
        QCOMPARE(article->files().size(), 2);
        QVERIFY(article->tags().contains("Folder - Cells - Membranes"));
        QVERIFY(ZoteroReaderTesting::FileState(path) == before);
        // By the time the job has finished, the working copy must be gone. No one else would close
        // the plugin here, as the test does by hand where it uses the plugin directly.
        QCOMPARE(ZoteroReaderTesting::copiesInTemp(), QStringList());
    }
};

// The classes are defined in a source file and not in a header, so the code that moc makes for
// them has to be included at the end, after their definitions.
CORVANTA_TEST_CLASS(ZoteroMappingTest)
CORVANTA_TEST_CLASS(ZoteroDatabaseReaderTest)
CORVANTA_TEST_CLASS(ZoteroManagerImportTest)
CORVANTA_TEST_CLASS(ZoteroRealLibraryTest)

#include "tst_ZoteroImportPlugin.moc"
