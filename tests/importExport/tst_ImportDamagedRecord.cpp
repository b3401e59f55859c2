#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"
#include "importExport/ImportJobFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/PubmedNbibImportPlugin.h"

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
        if (damaged.contains(i))
            xml += "<" + damaged[i] + "/>";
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

} // namespace

class ImportDamagedRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void theRecordsAroundADamagedOneAreKeptAndItIsNamed_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("titles");
        // What the user is told, as a pattern: in the window, for a part
        // that could not be read, or in the job's warnings, for a record
        // whose end was missing and that was read whole.
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("inWindow");

        const QStringList all {"T1", "T2", "T3", "T4", "T5"};
        const QString imported = QStringLiteral("^\"damaged\\.%1\" was imported in part: ");
        // Past the XML reader's limit on a name; 4,000 letters are read.
        const QByteArray longName(20000, 'e');
        QTest::newRow("EndNote XML, a name of 20,000 letters in record 3")
                << "xml" << damagedEndnoteXml({{3, longName}}) << all
                << imported.arg("xml")
                        + "Record 3 on line 4 could not be read whole \\(.*\\); the records "
                          "after it were\\.$"
                << true;
        QTest::newRow("EndNote XML, records 2 and 4")
                << "xml" << damagedEndnoteXml({{2, longName}, {4, longName}}) << all
                << imported.arg("xml")
                        + "Record 2 on line 3 could not be read whole \\(.*\\); the records "
                          "after it were\\. Record 4 on line 5 could not be read whole \\(.*\\); "
                          "the records after it were\\.$"
                << true;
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

        QTemporaryDir dir;
        const QString path = writeImportSource(QDir(dir.path()), "damaged." + plugin, content);
        QVERIFY(!path.isEmpty());
        std::unique_ptr<ImportPlugin> importer;
        if (plugin == "xml")
            importer = std::make_unique<EndnoteXmlImportPlugin>();
        else if (plugin == "nbib")
            importer = std::make_unique<PubmedNbibImportPlugin>();
        else
            importer = std::make_unique<BibtexImportPlugin>();
        CollectionsFixture fixture;
        const ImportJob::Pointer job
                = ImportJob::create(importer.get(), new QFile(path), QUrl::fromLocalFile(path));
        DocumentCopyMovePolicy policy;
        ImportJobCollection collection({job}, fixture.library, &policy, fixture.store.store.data());
        QStringList messages;
        connect(&collection, &ImportJobCollection::importsFailed, this,
                [&messages](const QStringList &failed) { messages += failed; });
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
        QTRY_COMPARE(finished, 1);
        QStringList filedTitles;
        for (const Document::Pointer &document : qAsConst(filed))
            filedTitles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
        filedTitles.sort();
        QCOMPARE(filedTitles, titles);
        const QStringList said = inWindow ? messages : job->warnings();
        QCOMPARE(said.size(), 1);
        QVERIFY2(QRegularExpression(told).match(said.first()).hasMatch(),
                 qPrintable(said.first()));
    }
};

CORVANTA_TEST_CLASS(ImportDamagedRecordTest)

#include "tst_ImportDamagedRecord.moc"
