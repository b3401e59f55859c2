/*
 * Takes one article through an importer, a library file and both exporters. The row chooses the
 * import plugin; the imported document is added to a TestLibraryStore, the store is reopened, and
 * the document is looked up again by its uuid. Checks after that point use the stored copy, so a
 * loss in saving or loading shows up as well as one in parsing. The database service is global
 * state: it has to point at the store while the test works and is reset by a scope guard.
 */
#include "common/TestRegistry.h"
#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisReading.h"
#include "services/database/IDatabaseService.h"
#include "shared/text/NameParser.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QtTest>

// A record as a researcher's BibTeX or RIS file gives it: people written
// with initials and full stops, keywords after a comma and a blank, an
// arXiv id of its own beside the e-print fields. The names, keywords and id
// are checked after the import, after a round through the library file, and
// in what the BibTeX and RIS exports write.
class ImportedNamesAndKeywordsTest : public QObject
{
    Q_OBJECT

    static QByteArray exportedWith(ExportPlugin &&plugin, const Document::Pointer &document)
    {
        QByteArray bytes;
        // The buffer writes straight into bytes, so the array is complete when the export returns,
        // although the buffer is still open.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        plugin.exportDocuments({}, &buffer, {document}, {});
        return bytes;
    }

private slots:
    // Class-wide setup of Document, done once before a row creates its first document.
    void initTestCase() { Document::initClass(); }

    void throughImportLibraryAndExport_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("bibtex");
        QTest::addColumn<QString>("arxivId");

        // One author is written family name first and the other given names first; both must come
        // out in the same order of parts. The keywords are deliberately not in alphabetical order.
        QTest::newRow("bibtex") << QByteArray("@article{Davidson2006,\n"
                                              "  author = {Davidson, Eric A. and Francis H. C. "
                                              "Crick},\n"
                                              "  title = {Temperature sensitivity of soil "
                                              "carbon},\n"
                                              "  keywords = {soil respiration, climate change},\n"
                                              "  arxivId = {2101.00001},\n"
                                              "  archivePrefix = {arXiv},\n"
                                              "  primaryClass = {q-bio.PE},\n"
                                              "  eprint = {2101.00001},\n"
                                              "  year = {2006}\n"
                                              "}\n")
                                << true << "2101.00001";
        // Carries no arXiv id, so the expected id is empty and the check of the exported id is
        // skipped for this row.
        QTest::newRow("ris") << QByteArray("TY  - JOUR\n"
                                           "AU  - Davidson, Eric A.\n"
                                           "AU  - Crick, Francis H. C.\n"
                                           "TI  - Temperature sensitivity of soil carbon\n"
                                           "KW  - soil respiration\n"
                                           "KW  - climate change\n"
                                           "PY  - 2006\n"
                                           "ER  - \n")
                             << false << "";
    }

    void throughImportLibraryAndExport()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, bibtex);
        QFETCH(QString, arxivId);

        const QList<Document::Pointer> imported = bibtex
                ? importBytesWith<BibtexImportPlugin>(file)
                : importBytesWith<RisImportPlugin>(file);
        QCOMPARE(imported.size(), 1);
        // A person is a list of name parts, given names first and the family name last. Initials
        // keep their full stop and each is a part of its own, so the second author has four parts.
        const QList<QStringList> people {{"Eric", "A.", "Davidson"},
                                         {"Francis", "H.", "C.", "Crick"}};
        QCOMPARE(imported.at(0)->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 people);
        // Keywords come back sorted, not in file order, and without the blank that followed the
        // comma.
        QCOMPARE(imported.at(0)->keywords(),
                 (QStringList {"climate change", "soil respiration"}));
        QCOMPARE(imported.at(0)->fieldValue<QString>(DocumentEnums::ArxivIdField), arxivId);

        TestLibraryStore library;
        // The deleter does nothing because the store stays the property of library; a normal
        // shared pointer would delete it a second time.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(library.store.data(), [](DataStore *) {}));
        // Declared after library and therefore run before library is destroyed, also when a failed
        // check leaves the function early. Otherwise the service would keep a pointer to a deleted
        // store.
        const auto unset = qScopeGuard([] { IDatabaseService::instance()->setDataStore({}); });
        // Read before the store is reopened: the uuid is the key that finds the same document in
        // the reloaded library.
        const QString uuid = imported.at(0)->fieldValue<QString>(DocumentEnums::UuidField);
        library->groupFromId(0)->addDocuments(imported);
        library.reopen();
        // The service was given a raw pointer, which does not follow a change of library.store, so
        // it is set again from the store as it is after reopening.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(library.store.data(), [](DataStore *) {}));
        const Document::Pointer stored = library->documentFromUuid(uuid);
        QVERIFY(stored);
        const QList<QStringList> storedPeople
                = stored->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
        QCOMPARE(storedPeople, people);
        // The author filter lists each person in this form.
        QCOMPARE(NameParser::formatName(storedPeople.at(0), NameParser::LastFirstOutput),
                 QStringLiteral("Davidson, Eric A."));
        QCOMPARE(NameParser::formatName(storedPeople.at(1), NameParser::LastFirstOutput),
                 QStringLiteral("Crick, Francis H. C."));
        QCOMPARE(stored->keywords(), (QStringList {"climate change", "soil respiration"}));
        QCOMPARE(stored->fieldValue<QString>(DocumentEnums::ArxivIdField), arxivId);

        // The export joins the people with "and", family name first, whatever form the imported
        // file used; the keywords are joined by a comma without a blank.
        const QString bib = QString::fromUtf8(exportedWith(BibtexExportPlugin(), stored));
        QVERIFY2(bib.contains(
                         QLatin1String("author = {Davidson, Eric A. and Crick, Francis H. C.}")),
                 qPrintable(bib));
        QVERIFY2(bib.contains(QLatin1String("keywords = {climate change,soil respiration}")),
                 qPrintable(bib));
        if (!arxivId.isEmpty())
            QVERIFY2(bib.contains(QStringLiteral("arxivId = {%1}").arg(arxivId)), qPrintable(bib));

        const QString ris = QString::fromUtf8(exportedWith(RisExportPlugin(), stored));
        // The exporter writes authors under the tag A1, although the RIS row was read with AU. The
        // line feed in the expected text makes sure that nothing follows the name.
        QVERIFY2(ris.contains(QLatin1String("A1  - Davidson, Eric A.\n")), qPrintable(ris));
        QVERIFY2(ris.contains(QLatin1String("A1  - Crick, Francis H. C.\n")), qPrintable(ris));
        QVERIFY2(ris.contains(QLatin1String("KW  - climate change\n")), qPrintable(ris));
    }
};

CORVANTA_TEST_CLASS(ImportedNamesAndKeywordsTest)
#include "tst_ImportedNamesAndKeywords.moc"
