/*
 * Exercises the EndNote XML import from recognising a file to attaching its PDFs. Table-driven
 * tests wrap small XML fragments in a record, import them from memory and compare one field, or
 * the warnings, as text. Tests that depend on where the XML file lies write it into a temporary
 * folder and run a whole import job on it. The download folder is shared state: internal PDFs are
 * copied there, so it is emptied before each test and its listing shows what an import copied.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/EndnoteXmlTesting.h"
#include "importExport/ImportJobFixture.h"
#include "shared/settings/Locations.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The temporary folder lives as long as the test object, so files written by one test or row are
// still there for the next. Tests that build a folder tree therefore keep to subfolders of their
// own, such as "linked", "abs" or "guarded".
class EndnoteXmlImportPluginTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path of the written file; callers take an empty path as a failed write. The name
    // may hold folders, relative to the temporary folder.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        // Creates the parent folders first, as for "abs/library.Data/PDF/1234/paper.pdf". For a
        // folder that already exists this does nothing.
        QDir(m_dir.path()).mkpath(QFileInfo(m_dir.filePath(name)).path());
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

    // Sorted by name, so that a test can compare the whole list. An empty list means that the
    // import copied nothing.
    static QStringList downloadedFiles()
    {
        return QDir(Locations::downloadLocation()).entryList(QDir::Files, QDir::Name);
    }

    // Deletes the plain files in the download location for good; subfolders stay.
    static void clearDownloads()
    {
        QDir downloads(Locations::downloadLocation());
        for (const QString &name : downloads.entryList(QDir::Files))
            downloads.remove(name);
    }

private slots:
    // When this check fails, Qt Test runs none of the tests, which could not write their files
    // anyway.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls this before every test function and again before every data row, so a copy
    // left by one row can neither take a name from the next nor show up in its listing.
    void init() { clearDownloads(); }

    void claimsFilesWithRecordsNearTheStart_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("at the start") << QByteArray("<xml><records><record>") << true;
        // Here "<records>" starts at offset 46, after the declaration, "<xml>" and two line
        // breaks.
        QTest::newRow("within 100 characters")
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<xml>\n<records>")
                << true;
        // The declaration and "<xml>" take 26 characters and the padding 100, so "<records>"
        // starts at offset 126, beyond the part that is searched.
        QTest::newRow("after 100 characters")
                << QByteArray("<?xml version=\"1.0\"?><xml>" + QByteArray(100, ' ') + "<records>")
                << false;
        // Recognising a file is case-sensitive, although reading is not: the "names in capitals"
        // row further down imports records from such elements.
        QTest::newRow("in capitals") << QByteArray("<xml><RECORDS><record>") << false;
        QTest::newRow("other XML") << QByteArray("<rdf:RDF><records/>") << false;
    }

    void claimsFilesWithRecordsNearTheStart()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, claimed);
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(EndnoteXmlImportPlugin().canImportFrom(&buffer), claimed);
    }

    // These rows vary only what surrounds the records and the text, so all of them must import
    // without a warning.
    void readsRecordsWhateverTheirContainers_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("xml and records")
                << QByteArray("<xml><records><record><titles><title>A</title></titles></record>"
                              "<record><titles><title>B</title></titles></record></records></xml>")
                << QStringList {"A", "B"};
        QTest::newRow("records at the root")
                << QByteArray("<records><record><titles><title>A</title></titles></record>"
                              "</records>")
                << QStringList {"A"};
        // A record is enough by itself; neither xml nor records has to enclose it.
        QTest::newRow("a lone record")
                << QByteArray("<record><titles><title>Lone</title></titles></record>")
                << QStringList {"Lone"};
        QTest::newRow("names in capitals")
                << QByteArray("<XML><Records><RECORD><Titles><TITLE>Loud</TITLE></Titles>"
                              "</RECORD></Records></XML>")
                << QStringList {"Loud"};
        // The text of nested elements is joined as it stands. The space that starts " part" is
        // kept, which gives "Styled part".
        QTest::newRow("text nested inside a field")
                << QByteArray("<xml><records><record><titles><title><style face=\"normal\">"
                              "Styled</style><style> part</style></title></titles></record>"
                              "</records></xml>")
                << QStringList {"Styled part"};
    }

    void readsRecordsWhateverTheirContainers()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, titles);
        QStringList warnings;
        const QList<Document::Pointer> documents = importEndnoteXml(xml, &warnings);
        QStringList read;
        for (const Document::Pointer &document : documents) {
            read.append(endnoteDocumentValue(document, QStringLiteral("Title")));
            // The field holds the enum's number, so the expected value is that number as text.
            QCOMPARE(endnoteDocumentValue(document, QStringLiteral("Importer")),
                     QString::number(DocumentEnums::EndNoteImporter));
        }
        // Comparing the lists also checks that the records keep the order of the file.
        QCOMPARE(read, titles);
        QCOMPARE(warnings, QStringList());
    }

    // The value column is the field as endnoteDocumentValue writes it: list entries are joined by
    // "|", the parts of a name by "/", and a date reads year-month-day with 0 for a missing part.
    // An empty value mostly stands for an unset field.
    void mapsElementsToFields_data()
    {
        QTest::addColumn<QByteArray>("children");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");

        QTest::newRow("ref-type Journal Article")
                << QByteArray("<ref-type name=\"Journal Article\">17</ref-type>") << "type"
                << "JournalArticle";
        // The same element fills two fields: type gets the mapped kind, SourceType the name as
        // written.
        QTest::newRow("ref-type source type")
                << QByteArray("<ref-type name=\"Journal Article\">17</ref-type>") << "SourceType"
                << "Journal Article";
        // The name decides, not the number in the element: "article" with 0 gives the same type as
        // "Journal Article" with 17.
        QTest::newRow("ref-type article")
                << QByteArray("<ref-type name=\"article\">0</ref-type>") << "type"
                << "JournalArticle";
        QTest::newRow("ref-type Map")
                << QByteArray("<ref-type name=\"Map\">20</ref-type>") << "type"
                << "Generic";
        // Type names are compared with their case. "journal article" matches none and falls back
        // to Generic, like the unmapped "Map" above.
        QTest::newRow("ref-type in another case")
                << QByteArray("<ref-type name=\"journal article\">0</ref-type>") << "type"
                << "Generic";
        QTest::newRow("type_of_work")
                << QByteArray("<type_of_work>Book Section</type_of_work>") << "type"
                << "BookSection";
        // Each author element is one person, so "Doe, Jane and Roe, Rick" is not split at "and".
        // Tertiary authors join the same list after the authors, and "Smith, John A." is taken
        // apart into John, A. and Smith.
        QTest::newRow("authors") << QByteArray(
                "<contributors><authors><author>Smith, John A.</author>"
                "<author>Doe, Jane and Roe, Rick</author></authors>"
                "<tertiary-authors><author>Third, T.</author></tertiary-authors>"
                "</contributors>")
                                 << "authors"
                                 << "John/A./Smith|Doe, Jane and Roe, Rick|T./Third";
        QTest::newRow("secondary authors are editors")
                << QByteArray("<contributors><secondary-authors><author>Lee, Ann</author>"
                              "</secondary-authors></contributors>")
                << "editors"
                << "Ann/Lee";
        // The last comma is dropped before the name is split. "Smith, John," still has a comma
        // between last and first name, while the organization has none left and stays in one
        // piece.
        QTest::newRow("author with a stray trailing comma")
                << QByteArray("<contributors><authors><author>Smith, John,</author>"
                              "<author>World Health Organization,</author></authors>"
                              "</contributors>")
                << "authors"
                << "John/Smith|World Health Organization";
        QTest::newRow("flat authors")
                << QByteArray("<authors><author>Flat, F.</author></authors>") << "authors"
                << "F./Flat";
        // Only author elements make authors; text directly inside the group is passed over.
        QTest::newRow("bare text in an author group")
                << QByteArray("<contributors><authors>Smith, J.</authors></contributors>")
                << "authors"
                << "";
        QTest::newRow("secondary-title") << QByteArray("<titles><secondary-title>J"
                                                       "</secondary-title></titles>")
                                         << "Publication"
                                         << "J";
        // Three elements write the same field, each replacing the value before it, so the last one
        // in the file stays.
        QTest::newRow("last of secondary-title, full-title and secondary_title")
                << QByteArray("<titles><secondary-title>One</secondary-title></titles>"
                              "<periodical><full-title>Two</full-title></periodical>"
                              "<secondary_title>Three</secondary_title>")
                << "Publication"
                << "Three";
        QTest::newRow("short-title")
                << QByteArray("<titles><short-title>S</short-title></titles>") << "ShortTitle"
                << "S";
        QTest::newRow("pages") << QByteArray("<pages>12-15</pages>") << "Pages"
                               << "12-15";
        QTest::newRow("last of number and issue")
                << QByteArray("<issue>3</issue><number>4</number>") << "Issue"
                << "4";
        QTest::newRow("section") << QByteArray("<section>7</section>") << "Chapter"
                                 << "7";
        QTest::newRow("orig-pub") << QByteArray("<orig-pub>Old</orig-pub>") << "OriginalPublication"
                                  << "Old";
        // Keywords read back sorted, without the empty one and with "beta" only once.
        QTest::newRow("keywords") << QByteArray(
                "<keywords><keyword>beta</keyword><keyword></keyword>"
                "<keyword>alpha</keyword><keyword>beta</keyword></keywords>")
                                  << "keywords"
                                  << "alpha|beta";
        QTest::newRow("bare text in keywords")
                << QByteArray("<keywords>loose</keywords>") << "keywords"
                << "";
        QTest::newRow("dates year") << QByteArray("<dates><year>1999</year><pub-dates><date>"
                                                  "May</date></pub-dates></dates>")
                                    << "Year"
                                    << "1999";
        // The two fragments differ only in the year element. A full date gives month and day only
        // if its year is the record's: 2003-05-07 fits 2003 and yields 5 and 7, but beside 1999 it
        // yields neither, and the year stays 1999.
        const QByteArray ownYear("<dates><year>2003</year><pub-dates><date>2003-05-07</date>"
                                 "</pub-dates></dates>");
        const QByteArray otherYear("<dates><year>1999</year><pub-dates><date>2003-05-07</date>"
                                   "</pub-dates></dates>");
        QTest::newRow("month from a date of the record's year") << ownYear << "Month"
                                                                << "5";
        QTest::newRow("day from a date of the record's year") << ownYear << "Day"
                                                              << "7";
        QTest::newRow("no month from a date of another year") << otherYear << "Month"
                                                              << "";
        QTest::newRow("no day from a date of another year") << otherYear << "Day"
                                                            << "";
        QTest::newRow("year kept beside a date of another year") << otherYear << "Year"
                                                                 << "1999";
        // A date without a year is combined with the year element, so "Mar 15" beside 2011 becomes
        // 2011-3-15.
        QTest::newRow("pub-dates month and day as EndNote writes them")
                << QByteArray("<dates><year>2011</year><pub-dates><date>Mar 15</date>"
                              "</pub-dates></dates>")
                << "date"
                << "2011-3-15";
        // The day stays 0 when the date names only a month.
        QTest::newRow("pub-dates month alone")
                << QByteArray("<dates><year>2011</year><pub-dates><date>May</date>"
                              "</pub-dates></dates>")
                << "date"
                << "2011-5-0";
        QTest::newRow("pub-dates month in full")
                << QByteArray("<dates><year>2011</year><pub-dates><date>September 3</date>"
                              "</pub-dates></dates>")
                << "date"
                << "2011-9-3";
        // Day and month may come in either order, and the full stop after a short month name does
        // no harm.
        QTest::newRow("pub-dates day before the month")
                << QByteArray("<dates><year>2011</year><pub-dates><date>15 Mar.</date>"
                              "</pub-dates></dates>")
                << "date"
                << "2011-3-15";
        // A date without a recognisable month leaves the year alone, with 0 for month and day.
        QTest::newRow("pub-dates season is no month")
                << QByteArray("<dates><year>2011</year><pub-dates><date>Spring</date>"
                              "</pub-dates></dates>")
                << "date"
                << "2011-0-0";
        // Comparing only the first three letters would take "Marine" for March and give 2011-3-4.
        // The whole word has to be a month name or its short form, and without a month the 4 is
        // not used as a day either.
        QTest::newRow("pub-dates word that starts like a month")
                << QByteArray("<dates><year>2011</year><pub-dates><date>Marine 4</date>"
                              "</pub-dates></dates>")
                << "date"
                << "2011-0-0";
        // 0 is stored, which leaves the field unset.
        QTest::newRow("year not a number")
                << QByteArray("<year>1999</year><year>n.d.</year>") << "Year"
                << "";
        QTest::newRow("accession-num")
                << QByteArray("<accession-num>12345</accession-num>") << "Pmid"
                << "12345";
        // Databases put their own record numbers there: a note, not a PMID.
        QTest::newRow("accession-num not a number")
                << QByteArray("<accession-num>7</accession-num><accession-num>WOS:1"
                              "</accession-num>")
                << "Pmid"
                << "7";
        // An unset Pmid reads back as "0", unlike an unset Year or Month, which reads back empty.
        QTest::newRow("accession-num of a database")
                << QByteArray("<accession-num>WOS:000123456700001</accession-num>") << "Pmid"
                << "0";
        // Each control character becomes one space and runs are not merged. The carriage return is
        // written as a character reference because an XML parser would turn a literal one before a
        // line break into a single line break. Here both characters survive parsing and leave two
        // spaces before "Four".
        QTest::newRow("abstract controls become spaces")
                << QByteArray("<abstract>One\nTwo\tThree&#13;\nFour</abstract>") << "Abstract"
                << "One Two Three  Four";
        // Spaces after a separator go with it, so "alpha" has none, but the space that starts the
        // label stays part of its first tag. The tags read back sorted, and that space puts "
        // zeta" before "alpha".
        QTest::newRow("label at comma, semicolon and line break")
                << QByteArray("<label> zeta, alpha;gamma\nbeta</label>") << "tags"
                << " zeta|alpha|beta|gamma";
        // Unlike notes, a second label does not add to the first: "old" is gone.
        QTest::newRow("label replaces the tags so far")
                << QByteArray("<label>old</label><label>new;newer</label>") << "tags"
                << "new|newer";
        QTest::newRow("notes then research-notes")
                << QByteArray("<notes>First</notes><research-notes>Second</research-notes>")
                << "Note"
                << "First\nSecond";
        // A research note that repeats the note is not added a second time.
        QTest::newRow("research-notes equal to the note")
                << QByteArray("<notes>Same</notes><research-notes>Same</research-notes>") << "Note"
                << "Same";
        // This row and the next import the same link. It is read as a PubMed id, 98765, and must
        // not turn up among the URLs as well.
        QTest::newRow("PM: link sets the PubMed id")
                << QByteArray("<urls><related-urls><url>PM:98765</url></related-urls></urls>")
                << "Pmid"
                << "98765";
        QTest::newRow("PM: link adds no URL")
                << QByteArray("<urls><related-urls><url>PM:98765</url></related-urls></urls>")
                << "urls"
                << "";
        // Both groups feed one list in file order, and the spaces around an address are trimmed.
        QTest::newRow("web links")
                << QByteArray("<urls><web-urls><url> https://a.example/x </url></web-urls>"
                              "<related-urls><url>https://b.example/</url></related-urls>"
                              "</urls>")
                << "urls"
                << "https://a.example/x|https://b.example/";
        // A url directly in the record sets the whole list, which drops a.example. A url inside a
        // group only appends, so c.example follows the flat one.
        QTest::newRow("flat url replaces earlier URLs; a later link appends")
                << QByteArray("<urls><web-urls><url>https://a.example/</url></web-urls></urls>"
                              "<url>https://flat.example/</url>"
                              "<urls><web-urls><url>https://c.example/</url></web-urls></urls>")
                << "urls"
                << "https://flat.example/|https://c.example/";
        // A file link that cannot be attached stays in the record as a URL.
        // attachesFileUrlsOfReadableFiles covers the other case, where the file exists and the
        // link becomes an attachment instead.
        QTest::newRow("file URL of a missing file is kept")
                << QByteArray("<urls><web-urls><url>file:///no/such/file.pdf</url></web-urls>"
                              "</urls>")
                << "urls"
                << "file:///no/such/file.pdf";
        QTest::newRow("access-date")
                << QByteArray("<access-date>2021-05-04</access-date>") << "DateAccessed"
                << "2021-05-04";
        // The elements passed over must not disturb the volume after them. That they cause no
        // warning is checked by the "custom7 and misc3" row of the warnings test.
        QTest::newRow("custom and misc are ignored")
                << QByteArray("<custom7>x</custom7><misc3>y</misc3><volume>9</volume>") << "Volume"
                << "9";
    }

    void mapsElementsToFields()
    {
        QFETCH(QByteArray, children);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const QList<Document::Pointer> documents = importEndnoteXml(endnoteXmlRecord(children));
        // Stops the test here if there is no record, since first() must not be called on an empty
        // list.
        QCOMPARE(documents.size(), 1);
        QCOMPARE(endnoteDocumentValue(documents.first(), field), value);
    }

    // What is skipped is named in one warning for the import, each name as
    // spelled with the number of records that held it; the supported kind
    // first.
    void warnsOnceForSkippedNames_data()
    {
        QTest::addColumn<QByteArray>("children");
        // Needed because a row's children may close the surrounding record and open another, as
        // "rec-number in two records" does.
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("warnings");
        const QString unsupported
                = QStringLiteral("Valid but unsupported fields were not imported: %1.");
        const QString unknown
                = QStringLiteral("Incorrect or unknown fields were not imported: %1.");

        // The count is of records, not of elements: rec-number occurs twice in one record and
        // still gives 1 entry. Names are listed in alphabetical order, not in file order.
        QTest::newRow("two rec-number and one coden")
                << QByteArray("<rec-number>1</rec-number><coden>X</coden>"
                              "<rec-number>2</rec-number>")
                << 1 << QStringList {unsupported.arg("coden (1 entry), rec-number (1 entry)")};
        // The text ends the record that endnoteXmlRecord opened and starts a second one, which the
        // wrapper then closes. Three rec-number elements in two records give 2 entries.
        QTest::newRow("rec-number in two records")
                << QByteArray("<rec-number>1</rec-number><coden>X</coden></record><record>"
                              "<rec-number>2</rec-number><rec-number>3</rec-number>")
                << 2 << QStringList {unsupported.arg("coden (1 entry), rec-number (2 entries)")};
        QTest::newRow("unknown child of titles")
                << QByteArray("<titles><title>T</title><sub-title>S</sub-title></titles>") << 1
                << QStringList {unknown.arg("sub-title (1 entry)")};
        // These are dropped on purpose and so give no warning at all, neither as unsupported nor
        // as unknown.
        QTest::newRow("custom7 and misc3")
                << QByteArray("<custom7>a</custom7><misc3>b</misc3>") << 1 << QStringList();
        // The silence for custom fields covers neither the number 12 nor a capital letter, so both
        // names are reported as unknown. Capitals sort before small letters, which puts Custom7
        // first.
        QTest::newRow("custom12 and Custom7")
                << QByteArray("<custom12>a</custom12><Custom7>b</Custom7>") << 1
                << QStringList {unknown.arg("Custom7 (1 entry), custom12 (1 entry)")};
        QTest::newRow("unsupported titles and periodical children")
                << QByteArray("<titles><alt-title>A</alt-title></titles>"
                              "<periodical><abbr-1>J.</abbr-1></periodical>")
                << 1 << QStringList {unsupported.arg("abbr-1 (1 entry), alt-title (1 entry)")};
        // Both kinds share one warning string, joined by a space. The unsupported kind leads
        // although zzz comes first in the file, and an empty element counts like any other.
        QTest::newRow("unsupported before unknown")
                << QByteArray("<zzz/><call-num>1</call-num>") << 1
                << QStringList {unsupported.arg("call-num (1 entry)") + QLatin1Char(' ')
                                + unknown.arg("zzz (1 entry)")};
        // Both spellings are recognised as the same unsupported field, yet each is listed and
        // counted under its own spelling.
        QTest::newRow("names as spelled in the file")
                << QByteArray("<Rec-Number>1</Rec-Number><rec-number>2</rec-number>") << 1
                << QStringList {unsupported.arg("Rec-Number (1 entry), rec-number (1 entry)")};
    }

    void warnsOnceForSkippedNames()
    {
        QFETCH(QByteArray, children);
        QFETCH(int, records);
        QFETCH(QStringList, warnings);
        QStringList given;
        const QList<Document::Pointer> documents
                = importEndnoteXml(endnoteXmlRecord(children), &given);
        QCOMPARE(documents.size(), records);
        // Compares the whole list, so a second warning would fail the test just as a wrong text
        // would.
        QCOMPARE(given, warnings);
    }

    void attachesFileUrlsOfReadableFiles()
    {
        const QString path = writeFile(QStringLiteral("linked/paper one.pdf"), "%PDF-1.4 linked");
        const QString other = writeFile(QStringLiteral("linked/other.pdf"), "%PDF-1.4 other");
        QVERIFY(!path.isEmpty() && !other.isEmpty());
        // This link is percent-encoded, with the space in "paper one.pdf" as %20, while the one
        // for the other file is put together from the plain path. Both forms have to lead to the
        // file.
        const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
        const QList<Document::Pointer> documents = importEndnoteXml(
                endnoteXmlRecord("<urls><web-urls><url>" + url
                                 + "</url></web-urls><pdf-urls><url>file://" + other.toUtf8()
                                 + "</url><url>file:///no/such.pdf</url><url>ftp://x/y.pdf</url>"
                                   "</pdf-urls></urls>"));
        QCOMPARE(documents.size(), 1);
        const QList<DocumentFile> files = documents.first()->files();
        // Of the four links only the two to existing files are attached, in file order. The
        // missing file and the ftp address are left out.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).localFile().toLocalFile(), path);
        QCOMPARE(files.at(0).hash(), sha1OfImportSource("%PDF-1.4 linked"));
        QCOMPARE(files.at(1).localFile().toLocalFile(), other);
        QCOMPARE(files.at(1).hash(), sha1OfImportSource("%PDF-1.4 other"));
        // The link from web-urls became an attachment and must not remain as a URL too. The two
        // unusable links from pdf-urls are not kept as URLs either, unlike a missing file in
        // web-urls.
        QCOMPARE(documents.first()->urls(), QList<QUrl>());
        // Referred to where it lies: nothing is copied.
        QCOMPARE(downloadedFiles(), QStringList());
    }

    void copiesInternalPdfsOutOfTheDatabaseFolder()
    {
        const QByteArray pdf("%PDF-1.4 internal attachment");
        // The folder is derived from the database path: abs/library.enl keeps its PDFs in
        // abs/library.Data/PDF, and the rest of the internal-pdf link, 1234/paper.pdf, is looked
        // up below it.
        QVERIFY(!writeFile(QStringLiteral("abs/library.Data/PDF/1234/paper.pdf"), pdf).isEmpty());
        const QString taken = writeFile(QStringLiteral("taken/paper.pdf"), "other");
        // Takes the name "paper.pdf" in the download folder with different content, so the import
        // has to choose another name. The copy can only succeed because init() emptied the folder;
        // QFile::copy does not overwrite.
        QVERIFY(QFile::copy(taken, Locations::downloadLocation() + QStringLiteral("/paper.pdf")));
        const QString database = m_dir.filePath(QStringLiteral("abs/library.enl"));
        // The XML file lies away from the database, so only the absolute path attribute can lead
        // to the PDF.
        const QString xmlPath = writeFile(
                QStringLiteral("elsewhere/export.xml"),
                endnoteXmlRecord("<database name=\"library.enl\" path=\"" + database.toUtf8()
                                 + "\">library.enl</database><urls><pdf-urls>"
                                   "<url>internal-pdf://1234/paper.pdf</url></pdf-urls></urls>"));

        QStringList warnings;
        const QList<Document::Pointer> documents = importEndnoteFileThroughJob(xmlPath, &warnings);
        QCOMPARE(warnings, QStringList());
        QCOMPARE(documents.size(), 1);
        const QList<DocumentFile> files = documents.first()->files();
        QCOMPARE(files.size(), 1);
        // A free name beside the file that already holds "paper.pdf".
        const QString copy = Locations::downloadLocation() + QStringLiteral("/paper(2).pdf");
        QCOMPARE(QFileInfo(files.first().localFile().toLocalFile()).absoluteFilePath(),
                 QFileInfo(copy).absoluteFilePath());
        QCOMPARE(files.first().hash(), sha1OfImportSource(pdf));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), pdf);
        // The import copies and does not move: the file in the database folder must still be
        // there, unchanged.
        QFile source(m_dir.filePath(QStringLiteral("abs/library.Data/PDF/1234/paper.pdf")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(source.readAll(), pdf);
    }

    // A FIFO in the database's PDF folder is neither compared nor copied: the
    // import does not wait for a writer, and attaches no empty copy.
    void aFifoInThePdfFolderIsNotCopied()
    {
        const QString pdfFolder = m_dir.filePath(QStringLiteral("piped/library.Data/PDF"));
        QVERIFY(QDir().mkpath(pdfFolder));
        // The FIFO stands exactly where the internal-pdf link leads. Opening a FIFO for reading
        // normally blocks until a writer comes, so an import that opened it would hang.
        TestFifo fifo(pdfFolder + QStringLiteral("/paper.pdf"), 2000);
        QVERIFY(fifo.isMade());
        const QString database = m_dir.filePath(QStringLiteral("piped/library.enl"));
        const QString xmlPath = writeFile(
                QStringLiteral("piped/export.xml"),
                endnoteXmlRecord("<database name=\"library.enl\" path=\"" + database.toUtf8()
                                 + "\">library.enl</database><urls><pdf-urls>"
                                   "<url>internal-pdf://paper.pdf</url></pdf-urls></urls>"));

        const QList<Document::Pointer> documents = importEndnoteFileThroughJob(xmlPath);
        // Asked after the import has ended, when any attempt to open the FIFO would already have
        // happened.
        QVERIFY(!fifo.wasWaitedOn());
        QCOMPARE(documents.size(), 1);
        // The record itself is kept; only its attachment is left out.
        QVERIFY(documents.first()->files().isEmpty());
        QCOMPARE(downloadedFiles(), QStringList());
    }

    // The exporter names the database by its bare name beside the file.
    void resolvesARelativeDatabaseBesideTheImportedFile()
    {
        const QByteArray pdf("%PDF-1.4 beside the export");
        QVERIFY(!writeFile(QStringLiteral("export/refs.Data/PDF/doc.pdf"), pdf).isEmpty());
        // The path attribute is a bare name, so it is resolved against the folder of the imported
        // file: refs.enl beside export/refs.xml leads to export/refs.Data/PDF/doc.pdf.
        const QString xmlPath = writeFile(
                QStringLiteral("export/refs.xml"),
                endnoteXmlRecord("<database name=\"refs.enl\" path=\"refs.enl\">refs.enl"
                                 "</database><urls><pdf-urls><url>internal-pdf://doc.pdf</url>"
                                 "</pdf-urls></urls>"));
        // If the tests ran in that very folder, resolving against the working directory would find
        // the PDF too, and the test would prove nothing.
        QVERIFY(QDir::currentPath() != QFileInfo(xmlPath).absolutePath());

        const QList<Document::Pointer> documents = importEndnoteFileThroughJob(xmlPath);
        QCOMPARE(documents.size(), 1);
        // The hash of the attachment shows that the right file was found, and the listing below
        // that it was copied under its own name.
        QCOMPARE(endnoteDocumentValue(documents.first(), QStringLiteral("hashes")),
                 sha1OfImportSource(pdf));
        QCOMPARE(downloadedFiles(), QStringList {QStringLiteral("doc.pdf")});
    }

    // Each link leads from guarded/lib.Data/PDF to a file outside that folder.
    void refusesInternalLinksLeavingThePdfFolder_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::newRow("parent folder") << QByteArray("internal-pdf://../secret.pdf");
        // Starts in a real subfolder: up from a to PDF, then up to lib.Data, where secret.pdf
        // lies. Looking only at the start of the link would miss it.
        QTest::newRow("deeper then out") << QByteArray("internal-pdf://a/../../secret.pdf");
        // Three steps up from PDF reach the temporary folder, which holds outside/secret.pdf.
        QTest::newRow("far outside") << QByteArray("internal-pdf://../../../outside/secret.pdf");
        // The path of this link stays inside the folder; only its target lies outside, so
        // comparing the written paths is not enough.
        QTest::newRow("symbolic link out") << QByteArray("internal-pdf://link.pdf");
        // A sibling whose name starts with the PDF folder's name.
        QTest::newRow("sibling folder") << QByteArray("internal-pdf://../PDF-private/secret.pdf");
    }

    void refusesInternalLinksLeavingThePdfFolder()
    {
        QFETCH(QByteArray, link);
        // The files the links aim at have to exist. Otherwise a row would pass merely because
        // there was nothing to attach.
        QVERIFY(!writeFile(QStringLiteral("guarded/lib.Data/secret.pdf"), "secret").isEmpty());
        QVERIFY(!writeFile(QStringLiteral("outside/secret.pdf"), "secret").isEmpty());
        QVERIFY(!writeFile(QStringLiteral("guarded/lib.Data/PDF-private/secret.pdf"), "secret")
                         .isEmpty());
        // Creates the PDF folder as well as the subfolder that the "deeper then out" link passes
        // through.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("guarded/lib.Data/PDF/a")));
        // The link stays for the later rows. The call then fails because the name is taken, which
        // leaves the link as it was.
        QFile::link(m_dir.filePath(QStringLiteral("outside/secret.pdf")),
                    m_dir.filePath(QStringLiteral("guarded/lib.Data/PDF/link.pdf")));
        const QString xmlPath = writeFile(
                QStringLiteral("guarded/lib.xml"),
                endnoteXmlRecord("<database path=\"lib.enl\">lib.enl</database><urls><pdf-urls>"
                                 "<url>"
                                 + link + "</url></pdf-urls></urls>"));

        const QList<Document::Pointer> documents = importEndnoteFileThroughJob(xmlPath);
        QCOMPARE(documents.size(), 1);
        // The link is refused but its record is still imported, without a file and with nothing
        // copied to the download folder.
        QCOMPARE(documents.first()->files().size(), 0);
        QCOMPARE(downloadedFiles(), QStringList());
    }

    void keepsRecordsReadBeforeAnErrorAndWarns_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("line");
        // The input ends inside volume on its fourth line. The second record was never closed but
        // is kept with the title read so far.
        QTest::newRow("cut off inside a record")
                << QByteArray("<xml><records>\n<record><titles><title>One</title></titles>"
                              "</record>\n<record><titles><title>Two</title></titles>\n"
                              "<volume>4")
                << QStringList {"One", "Two"} << 4;
        // The wrong end tag is on the fourth line. Reading stops there, so "Two" is kept from its
        // unfinished record while "Three", further on, is never reached.
        QTest::newRow("mismatched end tag")
                << QByteArray("<xml><records>\n<record><titles><title>One</title></titles>"
                              "</record>\n<record>\n<titles><title>Two</title></titels>\n"
                              "</record><record><titles><title>Three</title></titles></record>"
                              "</records></xml>")
                << QStringList {"One", "Two"} << 4;
        QTest::newRow("empty file") << QByteArray() << QStringList() << 1;
    }

    void keepsRecordsReadBeforeAnErrorAndWarns()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, titles);
        QFETCH(int, line);
        const QString path = writeFile(QStringLiteral("broken.xml"), xml);
        QStringList warnings;
        QStringList signalLog;
        const QList<Document::Pointer> documents
                = importEndnoteFileThroughJob(path, &warnings, &signalLog);
        QStringList read;
        for (const Document::Pointer &document : documents)
            read.append(endnoteDocumentValue(document, QStringLiteral("Title")));
        QCOMPARE(read, titles);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("line %1 ").arg(line)),
                 qPrintable(warnings.first()));
    }

    // The counterpart to the broken files: the line break after the last end tag must not be
    // reported as an error.
    void wellFormedFileGivesNoErrorWarning()
    {
        const QString path = writeFile(
                QStringLiteral("fine.xml"),
                "<?xml version=\"1.0\"?>\n<xml><records><record><titles><title>Fine</title>"
                "</titles></record></records></xml>\n");
        QStringList warnings;
        QCOMPARE(importEndnoteFileThroughJob(path, &warnings).size(), 1);
        QCOMPARE(warnings, QStringList());
    }
};

CORVANTA_TEST_CLASS(EndnoteXmlImportPluginTest)

#include "tst_EndnoteXmlImportPlugin.moc"
