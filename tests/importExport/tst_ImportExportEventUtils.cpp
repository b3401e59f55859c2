/*
 * Checks how ImportExportEventUtils::recordImport() sums up a batch of import jobs as one event
 * for each pair of format and referrer. A row describes its jobs as ImportEventJobSpec values; the
 * test builds a plug-in and a job from each, runs them all, and only then hands them to
 * recordImport(). The events are read back from a FakeEventLog as short strings and compared with
 * the row.
 */
#include "common/TestRegistry.h"
#include "importExport/ImportExportEventUtils.h"
#include "importExport/ImportJobFixture.h"
#include "localData/FakeEventLog.h"

#include <QBuffer>
#include <QtTest>

// One job of a batch: its format, referrer, documents found, and whether it
// was canceled or found its file in the library.
struct ImportEventJobSpec
{
    QString format;
    QString referrer;
    // How many documents the plug-in is set up to return, which is not always what is counted: a
    // cancelled job or a file already held adds none of them.
    int documents;
    bool canceled;
    bool inLibrary;
};
// addColumn() and QFETCH pass the batch through Qt's meta-type system, which has to know the list
// type first.
Q_DECLARE_METATYPE(QList<ImportEventJobSpec>)

class ImportExportEventUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void oneEventPerFormatAndReferrer_data()
    {
        QTest::addColumn<QList<ImportEventJobSpec>>("batch");
        // "format/referrer=count", sorted.
        QTest::addColumn<QStringList>("events");

        // The counts add up to 2 + 0 + 5 = 7; the job without documents neither drops the event
        // nor gets one of its own.
        QTest::newRow("three BibTeX jobs")
                << QList<ImportEventJobSpec>({{"bibtex", "menu", 2, false, false},
                                              {"bibtex", "menu", 0, false, false},
                                              {"bibtex", "menu", 5, false, false}})
                << QStringList({"bibtex/menu=7"});
        QTest::newRow("PDF and BibTeX") << QList<ImportEventJobSpec>(
                {{"pdf", "drop", 1, false, false}, {"bibtex", "drop", 3, false, false}})
                                        << QStringList({"bibtex/drop=3", "pdf/drop=1"});
        QTest::newRow("two referrers") << QList<ImportEventJobSpec>(
                {{"ris", "menu", 1, false, false}, {"ris", "drop", 2, false, false}})
                                       << QStringList({"ris/drop=2", "ris/menu=1"});
        // A cancelled job leaves no event, not even one with a count of 0.
        QTest::newRow("only a canceled job")
                << QList<ImportEventJobSpec>({{"bibtex", "menu", 4, true, false}}) << QStringList();
        // Unlike a cancelled job, one whose file is already held is recorded, with 0 documents
        // instead of the 1 its plug-in offers.
        QTest::newRow("file already in the library")
                << QList<ImportEventJobSpec>({{"pdf", "watched", 1, false, true}})
                << QStringList({"pdf/watched=0"});
    }

    void oneEventPerFormatAndReferrer()
    {
        QFETCH(QList<ImportEventJobSpec>, batch);
        QFETCH(QStringList, events);

        QList<QSharedPointer<RecordingImportPlugin>> plugins;
        QList<ImportJob::Pointer> jobs;
        for (const ImportEventJobSpec &spec : batch) {
            QSharedPointer<RecordingImportPlugin> plugin(new RecordingImportPlugin(
                    spec.format == QLatin1String("pdf") ? ImportPlugin::FileImport
                                                        : ImportPlugin::BibliographyImport,
                    spec.format));
            QList<Document::Pointer> documents;
            for (int i = 0; i < spec.documents; ++i)
                documents.append(Document::create());
            plugin->setDocuments(documents);
            // The jobs get only raw plug-in pointers, so this list keeps the plug-ins alive. It is
            // declared before the list of jobs and therefore destroyed after it.
            plugins.append(plugin);

            const ImportJob::Pointer job(spec.inLibrary ? new LibraryHoldingImportJob({"{known}"})
                                                        : new ImportJob);
            auto *device = new QBuffer;
            device->setData("content");
            job->setDevice(device);
            job->setPlugin(plugin.data());
            job->setReferrer(spec.referrer);
            if (spec.canceled)
                job->cancel();
            jobs.append(job);
        }
        runImportJobsOnTaskThread(jobs);
        // Every row also passes a null job, which recordImport() has to skip. It is added after
        // the run, so that only real jobs are started.
        jobs.append(ImportJob::Pointer());

        FakeEventLog log;
        ImportExportEventUtils::recordImport(&log, jobs);
        QStringList recorded;
        for (int i = 0; i < log.count(); ++i) {
            const Event event = log.fetchEvent(i);
            QCOMPARE(event.type(), Event::Import);
            // The number and order of the attributes are fixed, and the count has to be stored as
            // an int, not as text.
            QCOMPARE(event.attributes().size(), 3);
            QCOMPARE(event.attributes().at(0).first, Event::Importer);
            QCOMPARE(event.attributes().at(1).first, Event::DocumentsCount);
            QCOMPARE(event.attributes().at(2).first, Event::Referrer);
            QCOMPARE(event.get(Event::DocumentsCount).type(), QVariant::Int);
            recorded.append(QStringLiteral("%1/%2=%3")
                                    .arg(event.get(Event::Importer).toString(),
                                         event.get(Event::Referrer).toString())
                                    .arg(event.get(Event::DocumentsCount).toInt()));
        }
        // The order of the events is left open: both sides are compared sorted.
        recorded.sort();
        QCOMPARE(recorded, events);
    }
};

CORVANTA_TEST_CLASS(ImportExportEventUtilsTest)

#include "tst_ImportExportEventUtils.moc"
