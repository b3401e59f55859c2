/*
 * Follows ImportExportManager from the choice of a plug-in for a file, pasted data or a web
 * address to the end of the import thread. The tests act on the thread the manager lives on, while
 * sources are read and plug-ins run on the import thread; gates hold a job at a known point where
 * a test has to step in between. Managers share one plug-in registry until
 * ImportExportManager::cleanup() drops it, so a test either gives its manager a registry of its
 * own or reckons with what the shared one holds. ImportJobSignalLog turns a job's signals into
 * short strings that are compared in order.
 */
#include "common/LogCapture.h"
#include "common/TestFifo.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"
#include "data/TestLibraryStore.h"
#include "importExport/DefaultImportPlugin.h"
#include "importExport/ExportPlugin.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ImportPluginRegistry.h"
#include "importExport/ManagerFixture.h"
#include "importExport/PdfImportPlugin.h"

#include "data/DocumentsModel.h"
#include "data/Group.h"
#include "shared/settings/Settings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

// A library store that writes down on which thread it is asked for the
// documents holding a file.
class ThreadRecordingLibraryStore : public LocalDataStore
{
public:
    using LocalDataStore::LocalDataStore;

    // Notes the calling thread, then answers as the base class does, so that a test gets real
    // lookups along with the record. The mutex is needed because a lookup might come from the
    // import thread while the test reads the list.
    QStringList documentsFromContentHash(const QString &hash) const override
    {
        QMutexLocker locker(&m_mutex);
        m_askedOn.append(QThread::currentThread());
        return LocalDataStore::documentsFromContentHash(hash);
    }

    // Returns a copy made under the mutex, so the caller can compare it without holding the lock.
    QList<QThread *> askedOn() const
    {
        QMutexLocker locker(&m_mutex);
        return m_askedOn;
    }

private:
    // Both members are mutable because the lookup they serve is const.
    mutable QMutex m_mutex;
    mutable QList<QThread *> m_askedOn;
};

// A source whose first read waits until the test lets it go, so that the
// test can act while the job is running.
class GatedBuffer : public QBuffer
{
public:
    // Opened by the reading thread when its first read begins. A test waits for this gate before
    // it acts, and so knows that the job is in the middle of its run.
    ThreadGate reading;
    // Opened by the test when it has done its part; until then the first read is held back.
    ThreadGate release;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // exchange() sets the flag and returns its old value in one step, so just the first read
        // finds false and waits. Later reads go straight to the buffer.
        if (!m_passed.exchange(true)) {
            reading.open();
            release.wait();
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    std::atomic<bool> m_passed {false};
};

// An import plug-in that runs until its job is cancelled and records, as
// its deletion does, when it is done.
class CancelWaitingImportPlugin : public ImportPlugin
{
public:
    // The list stays the caller's and must outlive the plug-in, whose destructor still writes to
    // it.
    explicit CancelWaitingImportPlugin(QStringList *events)
        : ImportPlugin(QStringLiteral("probe"))
        , m_events(events)
    { }
    ~CancelWaitingImportPlugin() override { m_events->append(QStringLiteral("plug-in deleted")); }

    // Returns only after the job has been cancelled, looking every 5 ms. Opening the gate first
    // tells the test that the import thread is now inside the plug-in.
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override
    {
        Q_UNUSED(device)
        running.open();
        while (!job->isCanceled())
            QThread::msleep(5);
        // Time enough for anything freed too early to be noticed.
        QThread::msleep(100);
        // Written on the import thread into a list that has no lock. It cannot meet the
        // destructor's entry as long as the thread has ended before the plug-in is deleted, which
        // is the very order the test checks.
        m_events->append(QStringLiteral("import ended"));
        return {};
    }

    ThreadGate running;

private:
    QStringList *m_events;
};

// How the manager chose for a source: the plug-in's format name ("default"
// for the catch-all), "download", "no job" or "unsupported".
static QString importExportManagerChoice(const ImportJob::Pointer &job,
                                         ImportExportManager::ImportError error)
{
    // A null job has to be dealt with first, as the checks below look into it. The error then
    // separates a refused format from a call that merely gave no job.
    if (!job)
        return error == ImportExportManager::UnsupportedFormat ? QStringLiteral("unsupported")
                                                               : QStringLiteral("no job");
    // This comes before the look at the plug-in because a download may already have one picked by
    // its address. url(true) is the address asked for, and the prefix covers https as well.
    if (job->url(true).scheme().startsWith(QLatin1String("http")))
        return QStringLiteral("download");
    // The catch-all's format name is empty, so it is told by its class. The cast gives null for a
    // job without a plug-in, which then falls through to the last line.
    if (dynamic_cast<DefaultImportPlugin *>(job->plugin()))
        return QStringLiteral("default");
    return job->plugin() ? job->plugin()->formatName() : QStringLiteral("no plug-in");
}

class ImportExportManagerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Puts a source into the directory shared by the tests of this class and returns its path; an
    // empty path means that writing failed.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

    // The registry built again under the settings given, as by the first
    // manager of the next start of the program.
    static void restartWithSettings(bool nbibImporter, bool skipMetadataExtraction)
    {
        // The registry must go first: a new manager takes over an existing one as it is, and the
        // changed settings would then have no effect on its plug-ins.
        ImportExportManager::cleanup();
        Settings::global()->setValue(Settings::Feature_PubmedNbibImporter, nbibImporter,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::General_SkipMetadataExtraction,
                                     skipMetadataExtraction, Settings::RunOnlyStorage);
    }

    // Keeps the order of the list, so that the result also shows the order of registration. The
    // catch-all appears as an empty string.
    static QStringList formatNames(const QList<ImportPlugin *> &plugins)
    {
        QStringList names;
        for (ImportPlugin *plugin : plugins)
            names.append(plugin->formatName());
        return names;
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        QVERIFY(m_dir.isValid());
    }

    // Takes back what restartWithSettings() has set, so that nothing run later in the same process
    // sees those values.
    void cleanupTestCase()
    {
        Settings::global()->remove(Settings::Feature_PubmedNbibImporter);
        Settings::global()->remove(Settings::General_SkipMetadataExtraction);
    }

    void choosesThePlugin_data()
    {
        QTest::addColumn<QString>("source"); // "file", "data" or "url"
        // A file name, a path on the test server if it starts with a slash, or a whole address; it
        // is empty for pasted data.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("allowDefault");
        QTest::addColumn<QString>("choice");

        const QByteArray pdf("%PDF-1.4\n1 0 obj\n");
        const QByteArray bibtex("@article{stone2004,\n  title = {Stones}\n}\n");
        // Matches none of the content tests, so only a name or the catch-all can get it imported.
        const QByteArray prose("Just a few words about nothing in particular.\n");
        // The name decides before the content is looked at.
        QTest::newRow(".bib by name, default refused") << "file"
                                                       << "refs.bib" << pdf << false << "bibtex";
        QTest::newRow(".bib by name, default allowed") << "file"
                                                       << "refs.bib" << pdf << true << "bibtex";
        QTest::newRow("no extension, BibTeX text") << "file"
                                                   << "refs" << bibtex << false << "bibtex";
        QTest::newRow("unknown name and content, default refused")
                << "file"
                << "notes.dat" << prose << false << "unsupported";
        QTest::newRow("unknown name and content, default allowed")
                << "file"
                << "notes.dat" << prose << true << "default";
        // No name filter fits "scan.dat", so the content decides, and it does so even though the
        // catch-all is refused.
        QTest::newRow("PDF content under another name") << "file"
                                                        << "scan.dat" << pdf << false << "pdf";
        // The size is given because the text has 15 characters and a zero byte that belongs to the
        // content; without it the array would stop before that byte.
        QTest::newRow("zotero.sqlite by name")
                << "file"
                << "zotero.sqlite" << QByteArray("SQLite format 3\0", 16) << false << "zotero";
        // The prose would fail the RIS content test, so the result can come only from a name match
        // that ignores case.
        QTest::newRow("RIS name in capitals") << "file"
                                              << "REFS.RIS" << prose << false << "ris";
        // The text plug-in only lends its name filter.
        QTest::newRow(".txt holding BibTeX") << "file"
                                             << "refs.txt" << bibtex << false << "bibtex";
        QTest::newRow(".txt holding prose, default allowed")
                << "file"
                << "notes.txt" << prose << true << "default";
        QTest::newRow(".txt holding prose, default refused")
                << "file"
                << "notes.txt" << prose << false << "unsupported";
        // A web address is accepted even with the catch-all refused: what it holds can be judged
        // only after the download.
        QTest::newRow("web address without extension, default refused")
                << "url"
                << "/download" << prose << false << "download";
        QTest::newRow("web address without extension, default allowed")
                << "url"
                << "/download" << prose << true << "download";
        QTest::newRow("e-mail link")
                << "url"
                << "mailto:someone@example.org" << QByteArray() << false << "unsupported";
        QTest::newRow("FTP link") << "url"
                                  << "ftp://127.0.0.1/pub/file.dat" << QByteArray() << false
                                  << "unsupported";
        QTest::newRow("pasted RIS")
                << "data" << QString() << QByteArray("TY  - JOUR\nTI  - Stones\nER  - \n") << false
                << "ris";
        // Here the error is not set to UnsupportedFormat as it is for a file with the same
        // content, hence "no job" and not "unsupported".
        QTest::newRow("pasted prose, default refused")
                << "data" << QString() << prose << false << "no job";
        QTest::newRow("pasted prose, default allowed")
                << "data" << QString() << prose << true << "default";
    }

    void choosesThePlugin()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, allowDefault);
        QFETCH(QString, choice);

        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, content);
        });
        ImportExportManager manager;
        ImportExportManager::ImportError error = ImportExportManager::NoError;
        ImportJob::Pointer job;
        if (source == QLatin1String("file")) {
            const QString path = writeFile(name, content);
            QVERIFY(!path.isEmpty());
            job = manager.importFromFile(path, allowDefault, &error);
        } else if (source == QLatin1String("data")) {
            job = manager.importFromData(content, allowDefault, &error);
        } else {
            // Only names with a leading slash are put on the test server; the mail and FTP links
            // are passed on as they stand.
            const QUrl url = name.startsWith(QLatin1Char('/')) ? server.url(name) : QUrl(name);
            job = manager.importFromUrl(url, allowDefault, &error);
        }
        QCOMPARE(importExportManagerChoice(job, error), choice);
        // Rows expected to give no job end here, their choice having been compared above.
        if (!job)
            return;
        QCOMPARE(error, ImportExportManager::NoError);
        ImportJobSignalLog log(job);
        QVERIFY(waitForManagedJob(job));
        // Every source the manager takes is read to its end; one that holds
        // no record ends in the error that says so.
        QTRY_COMPARE(log.entries().size(), 2);
        QVERIFY2(log.entries().first().startsWith(QLatin1String("completed "))
                         || log.entries().first() == QLatin1String("error 3"),
                 qPrintable(log.entries().join(QLatin1Char(','))));
        if (choice == QLatin1String("download")) {
            // One request is enough for the whole import: choosing the plug-in afterwards works on
            // the downloaded file and does not fetch the address again.
            QCOMPARE(server.requestsTo(name.toUtf8()).size(), 1);
            // Once it is there, the download gets a plug-in of its own.
            QVERIFY(job->plugin());
        }
    }

    // While a file is being imported, a second call for it gives no job but reports no error
    // either. Once the first job has finished, the same path gives a new job.
    void aUrlIsImportedOnceAtATime()
    {
        const QString path = writeFile(QStringLiteral("once.ris"), "TY  - JOUR\nER  - \n");
        ImportExportManager manager;
        // Starts with a value other than the expected one, so that NoError below proves that the
        // manager has written it.
        ImportExportManager::ImportError error = ImportExportManager::UnsupportedFormat;
        const ImportJob::Pointer first = manager.importFromFile(path, false);
        QVERIFY(first);
        QVERIFY(!manager.importFromFile(path, false, &error));
        QCOMPARE(error, ImportExportManager::NoError);
        QVERIFY(waitForManagedJob(first));

        const ImportJob::Pointer again = manager.importFromFile(path, false);
        QVERIFY(again);
        QVERIFY(again != first);
        QVERIFY(waitForManagedJob(again));
    }

    // The file is new by name but has the content of one already in the library, so the job has to
    // end with the ids of the documents that hold it, without running the plug-in.
    void knownFileIsAnsweredOnTheManagersThread()
    {
        TestLibraryStore library;
        auto *store = library.openAs<ThreadRecordingLibraryStore>();
        const QByteArray content("%PDF-1.4\nthe same paper\n");
        const QString held = writeFile(QStringLiteral("held.pdf"), content);
        const QString hash = sha1OfImportSource(content);
        const Document::Pointer first = Document::create();
        const Document::Pointer second = Document::create();
        const Document::Pointer other = Document::create();
        store->groupFromId(0)->addDocuments({first, second, other});
        first->setFiles({DocumentFile(hash, QUrl::fromLocalFile(held))});
        second->setFiles({DocumentFile(hash, QUrl::fromLocalFile(held))});
        // This document points to the same path but has another hash. It must not be reported,
        // since a file is recognised by its content and not by its place.
        other->setFiles({DocumentFile(sha1OfImportSource("other"), QUrl::fromLocalFile(held))});
        DocumentsModel model(store);

        ImportPluginRegistry registry;
        auto *plugin = new RecordingImportPlugin(ImportPlugin::FileImport, QStringLiteral("pdf"));
        // With a registry of its own the manager knows just this plug-in, and importFromFile()
        // finds it by this pattern.
        plugin->setUrlPattern(
                QRegExp(QStringLiteral("*.pdf"), Qt::CaseInsensitive, QRegExp::Wildcard));
        registry.registerImportPlugin(plugin);
        ImportExportManager manager;
        manager.setPluginRegistry(&registry);
        manager.setDocumentsModel(&model);

        const ImportJob::Pointer job
                = manager.importFromFile(writeFile(QStringLiteral("again.pdf"), content), false);
        QVERIFY(job);
        ImportJobSignalLog log(job);
        QVERIFY(waitForManagedJob(job));

        QStringList expected = {first->fieldValue<QString>(DocumentEnums::UuidField),
                                second->fieldValue<QString>(DocumentEnums::UuidField)};
        QStringList existing = job->existingDocumentsUuids();
        // The order in which the documents are found does not matter here, so both lists are
        // sorted before they are compared.
        existing.sort();
        expected.sort();
        QCOMPARE(existing, expected);
        QCOMPARE(log.entries().size(), 2);
        QVERIFY(log.entries().first().startsWith(QLatin1String("existing ")));
        // The library's answer comes before the plug-in's turn, so a known file never reaches
        // importDocuments().
        QCOMPARE(plugin->calls(), 0);
        // The library was read where it lives, never from the import thread.
        QCOMPARE(store->askedOn(), QList<QThread *>({QThread::currentThread()}));
    }

    void aManagerGoneDuringTheRunIsNotAsked()
    {
        TestLibraryStore library;
        auto *store = library.openAs<ThreadRecordingLibraryStore>();
        DocumentsModel model(store);
        ImportPluginRegistry registry;
        auto *plugin = new RecordingImportPlugin(ImportPlugin::FileImport, QStringLiteral("pdf"));
        registry.registerImportPlugin(plugin);

        auto *manager = new ImportExportManager;
        manager->setPluginRegistry(&registry);
        manager->setDocumentsModel(&model);
        // The job is put together by hand, not through importFromFile(), so that it reads the
        // gated buffer. The path only gives it an address; no such file is written.
        const ImportJob::Pointer job
                = manager->createImportJob(plugin, QUrl::fromLocalFile(m_dir.filePath("gone.pdf")));
        QVERIFY(job);
        auto *device = new GatedBuffer;
        device->setData("%PDF-1.4\nnot in the library\n");
        job->setDevice(device);
        ImportJobSignalLog log(job);
        manager->startJob(WorkerJob::Pointer(job.data()));
        QTRY_VERIFY(device->reading.isOpen());

        // The job hashes, then asks: the manager may go at any point.
        device->release.open();
        // Sleeping runs no event loop, so a question the job sends to this thread within these 50
        // ms stays unanswered until the manager is gone.
        QThread::msleep(50);
        delete manager;
        // With nobody left to ask, the job carries on as for an unknown file: the plug-in runs
        // once, returns no document, and the job ends in "error 3".
        QTRY_COMPARE(log.entries(), QStringList({"error 3", "finished"}));
        QCOMPARE(plugin->calls(), 1);
        QVERIFY(store->askedOn().isEmpty());
        // The job outlives its manager and must then see a null pointer, not the address of the
        // deleted object.
        QVERIFY(!job->manager());
    }

    // Every completed import hands its documents to the fetcher as a batch of its own. The plug-in
    // returns the same document each time, so both batches look alike.
    void completedImportsReachTheMetadataFetcher()
    {
        ImportPluginRegistry registry;
        auto *plugin = new RecordingImportPlugin(ImportPlugin::BibliographyImport);
        plugin->setUrlPattern(
                QRegExp(QStringLiteral("*.rec"), Qt::CaseInsensitive, QRegExp::Wildcard));
        const Document::Pointer document = Document::create();
        plugin->setDocuments({document});
        registry.registerImportPlugin(plugin);
        ImportExportManager manager;
        manager.setPluginRegistry(&registry);
        RecordingMetadataFetcher fetcher;
        manager.setMetadataFetcher(&fetcher);

        const ImportJob::Pointer one = manager.importFromFile(writeFile("one.rec", "1"), false);
        QVERIFY(waitForManagedJob(one));
        const ImportJob::Pointer two = manager.importFromFile(writeFile("two.rec", "2"), false);
        QVERIFY(waitForManagedJob(two));
        QCOMPARE(fetcher.batches.size(), 2);
        QCOMPARE(fetcher.batches.at(0), QList<Document::Pointer>({document}));
        QCOMPARE(fetcher.batches.at(1), QList<Document::Pointer>({document}));

        // Null switches the hand-over off. The third import still runs to its end, but the number
        // of batches stays at 2.
        manager.setMetadataFetcher(nullptr);
        const ImportJob::Pointer three = manager.importFromFile(writeFile("three.rec", "3"), false);
        QVERIFY(waitForManagedJob(three));
        QCOMPARE(fetcher.batches.size(), 2);
    }

    // The fetcher belongs to the window, which may close while an import is
    // still running: the completed import must not reach the freed fetcher.
    void aFetcherGoneDuringTheRunIsNotCalled()
    {
        ImportPluginRegistry registry;
        auto *plugin = new RecordingImportPlugin(ImportPlugin::BibliographyImport);
        plugin->setUrlPattern(
                QRegExp(QStringLiteral("*.rec"), Qt::CaseInsensitive, QRegExp::Wildcard));
        plugin->setDocuments({Document::create()});
        registry.registerImportPlugin(plugin);
        ImportExportManager manager;
        manager.setPluginRegistry(&registry);
        auto *fetcher = new RecordingMetadataFetcher;
        manager.setMetadataFetcher(fetcher);

        // Built by hand like the job in aManagerGoneDuringTheRunIsNotAsked(), so that the gate can
        // hold it while the fetcher is deleted.
        const ImportJob::Pointer job
                = manager.createImportJob(plugin, QUrl::fromLocalFile(m_dir.filePath("late.rec")));
        QVERIFY(job);
        auto *device = new GatedBuffer;
        device->setData("late");
        job->setDevice(device);
        ImportJobSignalLog log(job);
        manager.startJob(WorkerJob::Pointer(job.data()));
        QTRY_VERIFY(device->reading.isOpen());

        // The manager does not own the fetcher and is not told of its end here:
        // setMetadataFetcher(nullptr) is left out on purpose, so the manager has to notice by
        // itself.
        delete fetcher;
        device->release.open();
        // The manager's slot was connected first, so it has run by now.
        QTRY_COMPARE_WITH_TIMEOUT(log.entries(), QStringList({"completed 1", "finished"}), 10000);
        QCOMPARE(plugin->calls(), 1);

        // A fetcher set afterwards is used again.
        RecordingMetadataFetcher next;
        // Declared after the manager, this fetcher is destroyed before it, so here too the manager
        // outlives the fetcher it was given.
        manager.setMetadataFetcher(&next);
        const ImportJob::Pointer again = manager.importFromFile(writeFile("again.rec", "2"), false);
        QVERIFY(waitForManagedJob(again));
        QCOMPARE(next.batches.size(), 1);
    }

    void fileImportNameFilters()
    {
        ImportExportManager manager;
        // The first filter names what the plug-ins read: the catch-all's
        // "*" keeps a filter of its own.
        QCOMPARE(manager.importNameFilters({ImportPlugin::FileImport}),
                 QStringList({"All supported formats (*.pdf)", "PDF (*.pdf)", "All Files (*)"}));
        // An empty list of types stands for all of them. The patterns follow the order of
        // registration; the Ovid plug-in adds none, as it has no name pattern and is found by
        // content alone.
        QCOMPARE(manager.importNameFilters({}).first(),
                 QStringLiteral("All supported formats (*.pdf *.bib *.ris *.xml *.txt "
                                "zotero.sqlite *.nbib)"));
        QCOMPARE(manager.importNameFilterByFormat(QStringLiteral("ris")),
                 QStringLiteral("RIS - Research Information Systems (*.ris)"));
        // Format names are matched with their case, and an unknown one gives an empty string.
        QCOMPARE(manager.importNameFilterByFormat(QStringLiteral("RIS")), QString());
        QCOMPARE(manager.importNameFilterByTitle(QStringLiteral("Zotero Library")),
                 QStringLiteral("Zotero Library (zotero.sqlite)"));
        // Titles for export are separate from those for import: EndNote is offered here as "X1 or
        // X2", but as "X1 to X3" among the import plug-ins.
        QCOMPARE(manager.exportNameFilters(),
                 QStringList({"BibTeX (*.bib)", "RIS - Research Information Systems (*.ris)",
                              "EndNote XML - EndNote v8, X1 or X2 (*.xml)"}));
    }

    // Pins down the built-in plug-ins with all the traits listed in a row. The list has to be
    // changed together with the registration, and the catch-all stays last.
    void registersThePluginsInTheirOrder()
    {
        ImportExportManager manager;
        const QList<ImportPlugin *> plugins = manager.pluginRegistry()->importPlugins();
        QCOMPARE(formatNames(plugins),
                 QStringList({"pdf", "bibtex", "ris", "endnote-xml", "txt", "zotero",
                              "ovid-medlars", "nbib", ""}));
        QStringList rows;
        for (ImportPlugin *plugin : plugins) {
            // A row reads format, title, MIME types, steps, type and meta flag. Types and flags
            // print as numbers: "pdf|PDF|application/pdf|16|1|0" is a file import with 16 steps
            // that is not a meta plug-in.
            rows.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(plugin->formatName(), plugin->title(),
                                     plugin->mimeTypes().join(QLatin1Char(',')))
                                .arg(plugin->steps())
                                .arg(plugin->type())
                                .arg(plugin->isMetaPlugin()));
        }
        QCOMPARE(rows,
                 QStringList({"pdf|PDF|application/pdf|16|1|0", "bibtex|BibTeX||100|0|0",
                              "ris|RIS - Research Information Systems||100|0|0",
                              "endnote-xml|EndNote XML - EndNote v8, X1 to X3||100|0|0",
                              "txt|Text||1|0|1", "zotero|Zotero Library||3|0|0",
                              "ovid-medlars|Ovid - Reprint, Medlars Format||1|0|0",
                              "nbib|Pubmed Citation File||1|0|0", "|Default||1|1|0"}));
        QStringList exports;
        // Only BibTeX asks for citation keys, which shows as the 1 after its name.
        for (ExportPlugin *plugin : manager.pluginRegistry()->exportPlugins())
            exports.append(plugin->formatName() + QLatin1Char('|')
                           + QString::number(plugin->requiresCitationKeys()));
        QCOMPARE(exports, QStringList({"bibtex|1", "ris|0", "endnote-xml|0"}));
    }

    void contentTests_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");

        // Together with the RIS tag this makes a text whose tag starts after 120 characters,
        // beyond the 100 that the RIS test looks at.
        const QByteArray padding(120, ' ');
        // The entry may follow other lines and its type may be in any case, but the opening brace
        // has to be there, as the next row shows.
        QTest::newRow("bibtex entry") << "bibtex" << QByteArray("% refs\n@Book {k,") << true;
        QTest::newRow("bibtex without brace") << "bibtex" << QByteArray("@book k") << false;
        QTest::newRow("ris tag") << "ris" << QByteArray("\nTY  - JOUR\n") << true;
        // The tag needs two spaces before its dash; with one the text is not taken for RIS.
        QTest::newRow("ris with one space") << "ris" << QByteArray("TY - JOUR\n") << false;
        QTest::newRow("ris past 100 characters") << "ris" << padding + "TY  - JOUR" << false;
        QTest::newRow("endnote records")
                << "endnote-xml" << QByteArray("<xml><records><record>") << true;
        QTest::newRow("endnote in capitals")
                << "endnote-xml" << QByteArray("<xml><RECORDS>") << false;
        QTest::newRow("ovid record number")
                << "ovid-medlars" << QByteArray("<12>\nTI  - x") << true;
        // The record number has to be the very first thing in the content: a single space in front
        // is enough to refuse it.
        QTest::newRow("ovid not at the start") << "ovid-medlars" << QByteArray(" <1>\n") << false;
        QTest::newRow("nbib PMID") << "nbib" << QByteArray("\nPMID- 123456\n") << true;
        QTest::newRow("nbib lower case") << "nbib" << QByteArray("pmid- 123456\n") << false;
        // Such a plug-in refuses all content, even its own, and can be reached only by name or,
        // like the text plug-in, just lends its filter.
        QTest::newRow("zotero has no test") << "zotero" << QByteArray("SQLite format 3") << false;
        QTest::newRow("text has no test") << "txt" << QByteArray("words") << false;
        QTest::newRow("pdf after other bytes") << "pdf" << QByteArray("junk\n%PDF-1.7") << true;
        // The mark sits at offset 1100, behind the first 1024 bytes that are searched; the row
        // above shows that other bytes may come before it within that range.
        QTest::newRow("pdf past 1024 bytes") << "pdf" << QByteArray(1100, 'x') + "%PDF" << false;
        QTest::newRow("default takes anything") << "" << QByteArray("?") << true;
    }

    void contentTests()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        ImportExportManager manager;
        ImportPlugin *plugin = nullptr;
        // The registry is searched by format name, so the empty name of the last row finds the
        // catch-all. The content test is then called directly, with no name to influence it.
        for (ImportPlugin *candidate : manager.pluginRegistry()->importPlugins()) {
            if (candidate->formatName() == format)
                plugin = candidate;
        }
        QVERIFY(plugin);
        // The buffer works on the byte array itself without copying it, so the content must stay
        // in place until the test has been made.
        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(plugin->canImportFrom(&buffer), accepted);
    }

    // Both settings are read when the registry is built: one decides whether the nbib plug-in is
    // there at all, the other how much the PDF plug-in extracts.
    void settingsShapeTheRegistry()
    {
        restartWithSettings(false, true);
        {
            // The braces end this manager before the registry is dropped and built again for the
            // second half.
            ImportExportManager manager;
            const QList<ImportPlugin *> plugins = manager.pluginRegistry()->importPlugins();
            QVERIFY(!formatNames(plugins).contains(QStringLiteral("nbib")));
            // The PDF plug-in is registered first, so it is the one at the front; the check below
            // stops the test before a null pointer would be used.
            auto *pdf = dynamic_cast<PdfImportPlugin *>(plugins.first());
            QVERIFY(pdf);
            QCOMPARE(pdf->extractionMode(), MetadataExtractor::IdentifiersOnly);

            // Without its plug-in the file fits nothing, by name or by content.
            // importPluginForUrl() answers with the catch-all, while importFromFile(), told to
            // refuse that, reports an unsupported format.
            const QString path = writeFile(QStringLiteral("pubmed.nbib"), "PMID- 1\n");
            QVERIFY(dynamic_cast<DefaultImportPlugin *>(
                    manager.importPluginForUrl(QUrl::fromLocalFile(path))));
            ImportExportManager::ImportError error = ImportExportManager::NoError;
            QVERIFY(!manager.importFromFile(path, false, &error));
            QCOMPARE(error, ImportExportManager::UnsupportedFormat);
        }

        // This state lasts beyond the test, until cleanupTestCase(); the nine plug-ins counted at
        // the end of the class include nbib.
        restartWithSettings(true, false);
        ImportExportManager manager;
        const QList<ImportPlugin *> plugins = manager.pluginRegistry()->importPlugins();
        QVERIFY(formatNames(plugins).contains(QStringLiteral("nbib")));
        QCOMPARE(dynamic_cast<PdfImportPlugin *>(plugins.first())->extractionMode(),
                 MetadataExtractor::FullExtraction);
    }

    // The lists hold pointers, so comparing them shows that the second manager uses the very same
    // plug-ins and has neither added to them nor replaced them.
    void aSecondManagerRegistersNothing()
    {
        ImportExportManager first;
        const QList<ImportPlugin *> imports = first.pluginRegistry()->importPlugins();
        const QList<ExportPlugin *> exports = first.pluginRegistry()->exportPlugins();
        ImportExportManager second;
        QCOMPARE(second.pluginRegistry(), first.pluginRegistry());
        QCOMPARE(second.pluginRegistry()->importPlugins(), imports);
        QCOMPARE(second.pluginRegistry()->exportPlugins(), exports);
    }

    // A FIFO in a file's place is refused at once and named in the log,
    // whether its name picks the plug-in (the file is read on the import
    // thread) or its content would (read before the job starts); a cancel
    // or the manager's end never waits on it.
    void aFifoIsNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plug-in by name") << "refs.bib";
        QTest::newRow("PDF by name") << "paper.pdf";
        // No name filter fits this one, so the manager would have to open the file to choose a
        // plug-in, before any job exists.
        QTest::newRow("plug-in by content") << "refs.dat";
    }

    void aFifoIsNotRead()
    {
        QFETCH(QString, name);
        LogCapture log;
        const int limit = TestTime::scaled(2000);
        QTemporaryDir dir;
        TestFifo fifo(dir.filePath(name), limit);
        QVERIFY(fifo.isMade());
        QElapsedTimer clock;
        clock.start();
        ImportJob::Pointer job;
        {
            // The manager lives in a block of its own so that its destruction falls within the
            // measured time: an import thread stuck on the FIFO would show up there.
            ImportExportManager manager;
            ImportExportManager::ImportError error = ImportExportManager::NoError;
            // The catch-all is allowed, so that "refs.dat" gets a job too although its content
            // cannot be examined; the refusal then comes from the job.
            job = manager.importFromFile(fifo.path(), true, &error);
            QVERIFY(job);
            ImportJobSignalLog signalLog(job);
            // Waits longer than the limit checked below, so that an import that is merely late
            // still reaches the checks that say what held it up.
            QVERIFY(waitForManagedJob(job, 3 * limit));
            QTRY_COMPARE(signalLog.entries(), QStringList({"error 1", "finished"}));
        }
        QVERIFY2(!fifo.wasWaitedOn(), "the import waited for a writer of the FIFO");
        QVERIFY2(clock.elapsed() < limit, QByteArray::number(clock.elapsed()).constData());
        QVERIFY2(log.text().contains(QStringLiteral("Skipped \"%1\": a FIFO").arg(fifo.path())),
                 qPrintable(log.text()));
    }

    // Plug-ins may be freed only after the import thread has left them. The probe makes the order
    // visible by recording both moments.
    void cleanupStopsTheThreadBeforeFreeingThePlugins()
    {
        QStringList events;
        auto *manager = new ImportExportManager;
        auto *probe = new CancelWaitingImportPlugin(&events);
        // The probe goes into the shared registry, which cleanup() frees; the pointer must not be
        // used after that call.
        manager->pluginRegistry()->registerImportPlugin(probe);
        const ImportJob::Pointer job = manager->createImportJob(probe, QUrl());
        auto *device = new QBuffer;
        device->setData("data");
        job->setDevice(device);
        manager->startJob(WorkerJob::Pointer(job.data()));
        // The thread has to be inside the plug-in before cleanup() starts, or the job could be
        // stopped without ever recording "import ended".
        QTRY_VERIFY(probe->running.isOpen());

        // Called while the manager still exists and its job is running: it has to cancel the job,
        // wait for the import to return and only then delete the plug-ins.
        ImportExportManager::cleanup();
        QCOMPARE(events, QStringList({"import ended", "plug-in deleted"}));
        QVERIFY(job->isCanceled());
        // The manager is destroyed after the registry it used, so its destructor must not rely on
        // the plug-ins.
        delete manager;

        // The next manager starts over, as at the next start of the program.
        ImportExportManager next;
        // Nine are the built-in plug-ins alone: the probe has gone with the old registry.
        QCOMPARE(next.pluginRegistry()->importPlugins().size(), 9);
    }
};

CORVANTA_TEST_CLASS(ImportExportManagerTest)

#include "tst_ImportExportManager.moc"
