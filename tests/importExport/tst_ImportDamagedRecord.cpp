/*
 * Builds small import files in memory, five records apiece with one or two damaged, and checks
 * that the readable records still arrive while the loss is reported once. A data row carries the
 * plugin key, the file content or SQL damage, the expected titles and the expected wording. The
 * test body turns the key into a plugin, runs one job through an ImportJobCollection and compares
 * what was filed with the row. Expected messages quote line numbers, so the layout the builder
 * functions produce and the patterns in the rows must change together. A second test checks that
 * titles up to the length bound arrive whole.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ZoteroTestDatabase.h"

#include "data/DocumentCopyMovePolicy.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/ZoteroImportPlugin.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Five EndNote XML records titled T1 to T5, one a line, each damaged one
// holding an element of that name.
QByteArray damagedEndnoteXml(const QMap<int, QByteArray> &damaged, int cutInRecord = 0)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records>\n";
    for (int i = 1; i <= 5; ++i) {
        xml += "<record><titles><title>T" + QByteArray::number(i) + "</title></titles>";
        // The bad element comes after the title, so the title has already been read when the
        // damage is met and the record can still be filed under it.
        if (damaged.contains(i))
            xml += "<" + damaged[i] + "/>";
        // Stops inside the year, with every enclosing element still open. The default of 0 never
        // matches, as records count from 1.
        if (i == cutInRecord)
            return xml + "<year>20";
        xml += "<year>2001</year></record>\n";
    }
    return xml + "</records></xml>\n";
}

QByteArray bibtexEntries(int damaged, const QByteArray &damagedEntry)
{
    QByteArray bib;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray n = QByteArray::number(i);
        bib += i == damaged ? damagedEntry : "@article{k" + n + ", title = {T" + n + "}}\n";
    }
    return bib;
}

// Five Ovid records titled T1 to T5; the third one's number line as given.
QByteArray ovidRecords(const QByteArray &thirdNumberLine)
{
    QByteArray file;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray n = QByteArray::number(i);
        file += i == 3 ? thirdNumberLine : "<" + n + ">\n";
        file += "UI  - " + n + "\nTI  - T" + n + "\nAU  - Author " + n + "\n\n";
    }
    return file;
}

// A Zotero database of five items titled T1 to T5 (item ids 1 to 5), and
// the statement that damages it.
bool writeDamagedZoteroDatabase(const QString &path, const QByteArray &damage)
{
    ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
    database.begin();
    for (int i = 1; i <= 5; ++i) {
        ZoteroTestItem item;
        item.id = i;
        item.fields = {{"title", QStringLiteral("T%1").arg(i)}, {"date", "2001"}};
        database.addItem(item);
    }
    if (!database.commit())
        return false;
    // Damage its own checks would refuse.
    return database.exec(QStringLiteral("PRAGMA foreign_keys = OFF"), {})
            && database.exec(QString::fromUtf8(damage), {});
}

} // namespace

// The slot ending in _data fills the table for the slot of the same name, which QtTest then runs
// once for each row.
class ImportDamagedRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void theRecordsAroundADamagedOneAreKeptAndItIsNamed_data()
    {
        // Column names and types must match the QFETCH calls in the test body. For the sqlite
        // rows, content is not a file but the SQL statement that does the damage.
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("titles");
        // What the user is told, as a pattern: in the window, for a part
        // that could not be read, or in the job's warnings, for a record
        // whose end was missing and that was read whole.
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("inWindow");

        // Expected titles are written in sorted order, because the test sorts the filed ones
        // before comparing.
        const QStringList all {"T1", "T2", "T3", "T4", "T5"};
        // Opening of the window's message; %1 takes the plugin key, which is also the suffix of
        // the file written for the row.
        const QString imported = QStringLiteral("^\"damaged\\.%1\" was imported in part: ");
        // Past the XML reader's limit on a name; 4,000 letters are read.
        const QByteArray longName(20000, 'e');
        QTest::newRow("EndNote XML, a name of 20,000 letters in record 3")
                << "xml" << damagedEndnoteXml({{3, longName}}) << all
                << imported.arg("xml")
                        + "Record 3 on line 4 could not be read whole \\(.*\\); the records "
                          "after it were\\.$"
                << true;
        // Both damaged records are expected in a single message, in file order, since the test
        // accepts exactly one.
        QTest::newRow("EndNote XML, records 2 and 4")
                << "xml" << damagedEndnoteXml({{2, longName}, {4, longName}}) << all
                << imported.arg("xml")
                        + "Record 2 on line 3 could not be read whole \\(.*\\); the records "
                          "after it were\\. Record 4 on line 5 could not be read whole \\(.*\\); "
                          "the records after it were\\.$"
                << true;
        // Record 4 is cut after its title, so T4 is still expected and counted among the 4
        // records; record 5 was never written.
        QTest::newRow("EndNote XML, cut short in record 4")
                << "xml" << damagedEndnoteXml({}, 4) << QStringList {"T1", "T2", "T3", "T4"}
                << imported.arg("xml")
                        + "The file is cut short or not well-formed; reading stopped at line 5 "
                          "\\(.*\\), after 4 record\\(s\\)\\.$"
                << true;
        QTest::newRow("EndNote XML, cut short after a damaged record")
                << "xml" << damagedEndnoteXml({{2, longName}}, 4)
                << QStringList {"T1", "T2", "T3", "T4"}
                << imported.arg("xml")
                        + "Record 2 on line 3 .*\\. The file is cut short or not well-formed; "
                          "reading stopped at line 5 \\(.*\\), after 4 record\\(s\\)\\.$"
                << true;
        QTest::newRow("BibTeX, an entry without its closing brace")
                << "bib" << bibtexEntries(3, "@article{k3, title = {T3},\n  year = {2001}\n\n")
                << all
                << imported.arg("bib")
                        + "Line 6: Entry k3 has no closing brace; it ends where the next entry "
                          "begins\\.$"
                << true;
        // The title precedes the broken year, so T3 survives although the rest of its entry is
        // skipped.
        QTest::newRow("BibTeX, a value that breaks an entry")
                << "bib" << bibtexEntries(3, "@article{k3, title = {T3}, year = 2001 \"x,\n}\n")
                << all
                << imported.arg("bib")
                        + "Line 3: Entry k3: expected a comma or a closing brace; the rest of "
                          "the entry was skipped\\.$"
                << true;
        const auto nbib = [](bool blankAfterThird) {
            QByteArray file;
            for (int i = 1; i <= 5; ++i) {
                const QByteArray n = QByteArray::number(i);
                file += "PMID- " + n + "\nTI  - T" + n + "\n";
                if (i != 3 || blankAfterThird)
                    file += "\n";
            }
            return file;
        };
        // A record has one title: a second one is the next record.
        QTest::newRow("Ovid, record 3 without its number line")
                << "ovid" << ovidRecords("") << all
                << "^The Ovid record on line 11 has no number line; it is read as a record of "
                   "its own\\.$"
                << false;
        QTest::newRow("Ovid, record 3 with a damaged number line")
                << "ovid" << ovidRecords("<3x>\n") << all
                << "^The Ovid record on line 12 has no number line; it is read as a record of "
                   "its own\\.$"
                << false;
        // The explicit QByteArray matters: QtTest stores a bare string literal as a QString, which
        // would not fit the content column.
        QTest::newRow("Zotero database, item 3 of an item type it does not list")
                << "sqlite" << QByteArray("UPDATE items SET itemTypeID = 9999 WHERE itemID = 3")
                << all
                << "^Zotero item 3 has an item type the database does not list \\(9999\\); it "
                   "is imported as a document\\.$"
                << false;
        // Only the stored value goes, so item 3 is still filed, under "No Title", which sorts
        // ahead of "T1".
        QTest::newRow("Zotero database, item 3 whose title is missing")
                << "sqlite" << QByteArray("DELETE FROM itemDataValues WHERE value = 'T3'")
                << QStringList {"No Title", "T1", "T2", "T4", "T5"}
                << "^Zotero item 3: the value of its field title is missing\\.$" << false;
        // As long as the tagged-line reader takes a line.
        const QByteArray longTitle(16 * 1024 * 1024 - 1 - 6, 'w');
        QByteArray ris;
        for (int i = 1; i <= 5; ++i)
            ris += "TY  - JOUR\nTI  - " + (i == 3 ? longTitle : "T" + QByteArray::number(i))
                    + "\nER  - \n\n";
        // The message quotes the first 40 letters and an ellipsis, not the whole title. The count
        // is filled in by row: 16777209 for RIS, 16777215 for BibTeX.
        const QString leftOut = "Record 3 \\(\"w{40}\u2026\"\\) was left out: its title has "
                                "%1 characters, more than the 65536 a title may have\\.$";
        QTest::newRow("RIS, a title of 16 Mi - 7 characters in record 3")
                << "ris" << ris << QStringList {"T1", "T2", "T4", "T5"}
                << imported.arg("ris") + leftOut.arg(longTitle.size()) << true;
        QTest::newRow("BibTeX, a title of 16 Mi - 1 characters in entry 3")
                << "bib"
                << bibtexEntries(3, "@article{k3, title = {" + QByteArray(16 * 1024 * 1024 - 1, 'w')
                                            + "}}\n")
                << QStringList {"T1", "T2", "T4", "T5"}
                << imported.arg("bib") + leftOut.arg(16 * 1024 * 1024 - 1) << true;
        QTest::newRow("nbib, a record without the blank line after it")
                << "nbib" << nbib(false) << all
                << "^The PubMed record before line 9 has no blank line after it; it ends "
                   "there\\.$"
                << false;
    }

    // Through the collection, as a file dropped on the library is imported:
    // every record that can be read is filed, and the window's message
    // names the damaged one.
    void theRecordsAroundADamagedOneAreKeptAndItIsNamed()
    {
        QFETCH(QString, plugin);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, titles);
        QFETCH(QString, told);
        QFETCH(bool, inWindow);

        // Declared ahead of the importer, job and collection, so the directory is removed only
        // after they are destroyed.
        QTemporaryDir dir;
        QString path;
        if (plugin == "sqlite") {
            path = QDir(dir.path()).filePath("zotero.sqlite");
            QVERIFY(writeDamagedZoteroDatabase(path, content));
        } else {
            path = writeImportSource(QDir(dir.path()), "damaged." + plugin, content);
        }
        // An empty path from writeImportSource counts as a failed setup.
        QVERIFY(!path.isEmpty());
        // The job receives a bare pointer, so this owner is declared before it and outlives it.
        std::unique_ptr<ImportPlugin> importer;
        if (plugin == "xml")
            importer = std::make_unique<EndnoteXmlImportPlugin>();
        else if (plugin == "nbib")
            importer = std::make_unique<PubmedNbibImportPlugin>();
        else if (plugin == "ovid")
            importer = std::make_unique<OvidMedlarsImportPlugin>();
        else if (plugin == "sqlite")
            importer = std::make_unique<ZoteroImportPlugin>();
        else if (plugin == "ris")
            importer = std::make_unique<RisImportPlugin>();
        else
            importer = std::make_unique<BibtexImportPlugin>();
        CollectionsFixture fixture;
        const ImportJob::Pointer job
                = ImportJob::create(importer.get(), new QFile(path), QUrl::fromLocalFile(path));
        DocumentCopyMovePolicy policy;
        ImportJobCollection collection({job}, fixture.library, &policy, fixture.store.store.data());
        QStringList messages;
        // Both connections are made before the job runs, so that no signal is missed.
        connect(&collection, &ImportJobCollection::importsFailed, this,
                [&messages](const QStringList &failed) { messages += failed; });
        // A counter rather than a flag, so that a second finish could be told from the first.
        int finished = 0;
        QList<Document::Pointer> filed;
        connect(&collection, &ImportJobCollection::allJobsFinished, this,
                [&](const QList<Document::Pointer> &documents) {
                    ++finished;
                    filed = documents;
                });
        {
            Watchdog watchdog("import of a damaged file");
            runImportJobsOnTaskThread({job});
        }
        // Keeps processing events until the collection reports the end, which need not have
        // happened when the run returns.
        QTRY_COMPARE(finished, 1);
        QStringList filedTitles;
        for (const Document::Pointer &document : qAsConst(filed))
            filedTitles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
        filedTitles.sort();
        QCOMPARE(filedTitles, titles);
        // Exactly one text is expected in the chosen list. The patterns are anchored at both ends,
        // so extra wording fails too.
        const QStringList said = inWindow ? messages : job->warnings();
        QCOMPARE(said.size(), 1);
        QVERIFY2(QRegularExpression(told).match(said.first()).hasMatch(),
                 qPrintable(said.first()));
    }

    // Titles as long as real ones run, and far beyond, up to the bound: each
    // imported whole, and nothing said.
    void titlesUpToTheBoundComeInWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("581 characters, the longest of the bibliographies tried") << 581;
        // 65536 is the bound itself, so this row shows that the limit is inclusive.
        QTest::newRow("64 Ki characters") << 64 * 1024;
    }

    void titlesUpToTheBoundComeInWhole()
    {
        QFETCH(int, length);
        const QString title(length, QLatin1Char('t'));
        QTemporaryDir dir;
        const QString path = writeImportSource(
                QDir(dir.path()), "long.ris", "TY  - JOUR\nTI  - " + title.toUtf8() + "\nER  - \n");
        RisImportPlugin importer;
        const ImportJob::Pointer job
                = ImportJob::create(&importer, new QFile(path), QUrl::fromLocalFile(path));
        QList<Document::Pointer> filed;
        connect(job.data(), &ImportJob::importCompleted, this,
                [&filed](const QList<Document::Pointer> &documents) { filed = documents; });
        runImportJobsOnTaskThread({job});
        // Read without waiting, so importCompleted must have been delivered by the time the run
        // returns.
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed.first()->fieldValue<QString>(DocumentEnums::TitleField), title);
        QCOMPARE(job->unreadParts(), QStringList());
    }
};

CORVANTA_TEST_CLASS(ImportDamagedRecordTest)

#include "tst_ImportDamagedRecord.moc"
