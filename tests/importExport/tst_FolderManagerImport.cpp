/*
 * Drives the watched-folder importer end to end, from files written into a temporary folder to the
 * stored list of seen files. A folder monitor scans the folder and reports files, the importer
 * gathers them into jobs of a collection, a stub PDF plug-in turns them into documents, and a
 * confirmed file is recorded in the monitor database. The tests read that database back through
 * objects of their own, so importer and helpers must agree on data path, account and monitor name.
 * Work finishes asynchronously, so the tests wait on scan counters, job lists and task states
 * before they compare results.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ManagerFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "data/search/SqliteSearchEngine.h"
#include "importExport/FolderManagerImport.h"
#include "importExport/FolderManagerImportJobCollection.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportPluginRegistry.h"
#include "libCorvanta/MacFSEventsWatcher.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "importExport/watchFolders/FolderMonitor.h"
#include "importExport/watchFolders/MonitoredFiles.h"
#include "importExport/watchFolders/MonitoredFolders.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Imports a watched PDF as one new document holding the file; a file whose
// content says "broken" gives no document, as a failed import does.
class WatchedPdfPlugin : public ImportPlugin
{
public:
    WatchedPdfPlugin()
        : ImportPlugin(QStringLiteral("pdf"))
    {
        // The match ignores case, so second.PDF reaches this plug-in just as first.pdf does.
        setUrlPattern(QRegExp(QStringLiteral("*.pdf"), Qt::CaseInsensitive, QRegExp::Wildcard));
    }

    Type type() const override { return FileImport; }
    // The burst's files all start as PDFs do.
    bool canImportFrom(QIODevice *) const override { return true; }

    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override
    {
        // Counted before the content is looked at, so a failed import counts as an attempt too.
        // The tests tell a retry from a skipped file by this number.
        calls.fetch_add(1);
        if (device->readAll().contains("broken"))
            return {};
        Document::Pointer document = Document::create();
        // The title is the bare file name with its suffix, which is how the tests recognise a
        // document in the library.
        document->setFieldValue(DocumentEnums::TitleField, QFileInfo(job->url().toLocalFile()).fileName());
        document->setFiles({DocumentFile(job->contentHash(), job->url())});
        return {document};
    }

    // Atomic so that the test can poll it while an import may be running on another thread.
    std::atomic<int> calls {0};
};

// Holds a task thread until the gate opens.
class HoldingTask : public Task
{
public:
    explicit HoldingTask(std::shared_ptr<ThreadGate> gate)
        : m_gate(std::move(gate))
    { }
    // The wait has a time limit, so a gate that is never opened delays the thread but cannot block
    // it for good.
    void run() override { m_gate->wait(TestTime::scaled(60000)); }

private:
    // Shared with the test: the gate stays alive until both the task and the test function have
    // let go of it.
    std::shared_ptr<ThreadGate> m_gate;
};

class FolderManagerImportTest : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_data;
    QScopedPointer<QTemporaryDir> m_watched;

    // Without an argument this gives the folder itself with no final slash. The same string serves
    // as key in the status maps, where a final slash would make a different key.
    QString watched(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_watched->path() : m_watched->filePath(relative);
    }

    QString write(const QString &relative, const QByteArray &content)
    {
        // Creates the parent folders first, so that a name such as c/deeper/inC.pdf can be written
        // in one call.
        QDir().mkpath(QFileInfo(watched(relative)).absolutePath());
        return writeImportSource(QDir(watched()), relative, content);
    }

    // Builds the name from the current profile, as "<profile uuid>-monitor". It has to equal the
    // name the importer stores under; with another one the lists read back here would not be the
    // importer's.
    static QString monitorName()
    {
        return Account::fromSettings().profileUuid() + QStringLiteral("-monitor");
    }

    static QStringList roots(const FolderManager &manager)
    {
        QStringList result;
        for (FolderMonitor *monitor : manager.monitors())
            result.append(monitor->directory());
        return result;
    }

    // The next start's importer over the same monitor database, started
    // once the first lets go of its folders; the files it takes are
    // appended to the list.
    std::unique_ptr<FolderManagerImport> startAgain(FolderManagerImport *first,
                                                    ImportExportManager *manager, DataStore *store,
                                                    DocumentCopyMovePolicy *policy,
                                                    QStringList *taken)
    {
        // Status 2 marks a folder as watched and 0 as excluded, here and in the other tests.
        std::unique_ptr<FolderManagerImport> next(
                new FolderManagerImport({{watched(), 2}}, manager, store, policy));
        next->setSettleTime(0);
        // Connected before start(), so that files reported by the very first scan are not missed.
        // The list is captured as a bare pointer and must outlive the returned importer, so
        // callers declare it first.
        connect(next->monitors().first(), &FolderMonitor::fileAdded, this,
                [taken](const QString &path) { taken->append(path); });
        // The order matters: the first importer has to give up its folders before the next one
        // starts, or two monitors would watch the same folder over one database.
        first->removeAllDirectories();
        next->start();
        return next;
    }

    // Opens the stored list anew on each call, so the result is what has been written for this
    // account and not what an importer holds in memory. The keys are the file paths.
    QMap<QString, QDateTime> storedFiles() const
    {
        MonitoredFiles files(m_data->path(), Account::fromSettings(), monitorName());
        return files.fileList(watched());
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        Account::setEmailSession(QStringLiteral("watcher@example.org"));
        // A fresh uuid for each run. Since monitorName() is derived from it, it must be set before
        // an importer is created.
        Account::setProfileUuidSession(Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    }

    void cleanupTestCase() { Account::deleteSession(); }

    void init()
    {
        // Each test gets new, empty folders, so no stored statuses or seen files carry over from
        // the test before.
        m_data.reset(new QTemporaryDir);
        m_watched.reset(new QTemporaryDir);
        QVERIFY(m_data->isValid() && m_watched->isValid());
        // Sends the user data to the temporary folder, the same path from which storedFiles() and
        // the tests read. It has to be set before a test builds its importer.
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path(), Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        Settings::global()->setValue(Settings::General_UserDataPath, QString(), Settings::RunOnlyStorage);
    }

    void onlyPdfsAreTaken_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("upper case") << "Paper.PDF" << true;
        QTest::newRow("lower case") << "paper.pdf" << true;
        QTest::newRow("temporary") << "paper.pdf.tmp" << false;
        // The name must end in a pdf suffix: "pdf" alone has none, and for "paper.pdf.tmp" the
        // last suffix is tmp.
        QTest::newRow("no dot") << "pdf" << false;
    }

    void onlyPdfsAreTaken()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        // Only the name is judged here, so the importer needs no manager, store or policy, and the
        // path need not exist.
        FolderManagerImport importer({}, nullptr, nullptr, nullptr);
        QCOMPARE(importer.isMonitoredFile(QFileInfo(QStringLiteral("/x/") + name)), taken);
    }

    void statusesMakeOneMonitorPerRoot_data()
    {
        QTest::addColumn<QStringList>("watchedFolders");
        QTest::addColumn<QStringList>("excludedFolders");
        QTest::addColumn<QStringList>("roots");
        // A watched folder inside another watched one adds no monitor of its own, and the root
        // keeps the spelling it was given: /x/a/ and /x/a/b/ give the single root /x/a/.
        QTest::newRow("nested, final slash") << QStringList {"/x/a/", "/x/a/b/"} << QStringList() << QStringList {"/x/a/"};
        QTest::newRow("nested, no final slash") << QStringList {"/x/a", "/x/a/b"} << QStringList() << QStringList {"/x/a"};
        // /x/ab begins with the text /x/a but does not lie inside it, so both must remain roots. A
        // plain prefix comparison would drop the second.
        QTest::newRow("siblings sharing a prefix") << QStringList {"/x/a", "/x/ab"} << QStringList()
                                                   << QStringList {"/x/a", "/x/ab"};
        QTest::newRow("excluded only") << QStringList() << QStringList {"/x/a"} << QStringList();
        QTest::newRow("excluded beside watched") << QStringList {"/y"} << QStringList {"/x/a"} << QStringList {"/y"};
    }

    void statusesMakeOneMonitorPerRoot()
    {
        QFETCH(QStringList, watchedFolders);
        QFETCH(QStringList, excludedFolders);
        QFETCH(QStringList, roots);
        QMap<QString, QVariant> statuses;
        for (const QString &folder : watchedFolders)
            statuses.insert(folder, 2);
        for (const QString &folder : excludedFolders)
            statuses.insert(folder, 0);
        FolderManagerImport importer(statuses, nullptr, nullptr, nullptr);
        // The class name is needed because the fetched local variable roots hides the helper of
        // the same name.
        QCOMPARE(FolderManagerImportTest::roots(importer), roots);
        // All statuses come back unchanged, including nested and excluded folders that have no
        // monitor.
        QCOMPARE(importer.checkedFolders(), statuses);
    }

    void excludedFoldersCoverWholePathsOnly_data()
    {
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("monitored");
        QTest::newRow("the folder") << "/x/a" << "/x/a" << false;
        QTest::newRow("the folder, final slash") << "/x/a/" << "/x/a" << false;
        // Here the excluded folder lies below the one asked about: with /x/a/b/ excluded, /x/a is
        // expected to be unmonitored as well.
        QTest::newRow("a folder holding it") << "/x/a/b/" << "/x/a" << false;
        QTest::newRow("a sibling sharing a prefix") << "/x/ab" << "/x/a" << true;
        QTest::newRow("a sibling sharing a prefix, final slash") << "/x/ab/" << "/x/a" << true;
        QTest::newRow("elsewhere") << "/y/a" << "/x/a" << true;
    }

    void excludedFoldersCoverWholePathsOnly()
    {
        QFETCH(QString, excluded);
        QFETCH(QString, folder);
        QFETCH(bool, monitored);
        // /x is watched throughout, so a false result comes from the exclusion and not from the
        // folder lying outside the watched tree.
        FolderManagerImport importer({{QStringLiteral("/x"), 2}, {excluded, 0}}, nullptr, nullptr, nullptr);
        QCOMPARE(importer.isMonitoredFolder(QDir(folder)), monitored);
    }

    void addCheckedFolderWritesTheStatuses()
    {
        // The subfolders must exist before the folder is added, because adding it without
        // subfolders writes an exclusion for each one found directly below it.
        write(QStringLiteral("top.pdf"), "%PDF-1.4 top");
        write(QStringLiteral("b/inB.pdf"), "%PDF-1.4 b");
        write(QStringLiteral("c/deeper/inC.pdf"), "%PDF-1.4 c");
        // No plug-in: nothing is imported, so no file is ever confirmed.
        ImportPluginRegistry noPlugins;
        ImportExportManager manager;
        manager.setPluginRegistry(&noPlugins);
        CollectionsFixture library;
        DocumentCopyMovePolicy policy;
        FolderManagerImport importer({}, &manager, library.store.store.data(), &policy);
        importer.setSettleTime(0);
        QStringList added;
        // Watched without subfolders: only the files right in the folder.
        importer.addCheckedFolder(watched(), false);
        // One watched entry plus one exclusion for each direct subfolder. c/deeper gets no entry,
        // as the exclusion of c covers it.
        const QMap<QString, QVariant> flat {{watched(), 2}, {watched("b"), 0}, {watched("c"), 0}};
        QCOMPARE(importer.checkedFolders(), flat);
        // A second reader of the stored statuses. It is asked again after the next change, which
        // shows that the importer writes each change through and does not just remember it.
        MonitoredFolders stored(m_data->path(), Account::fromSettings(), monitorName());
        QCOMPARE(stored.folderStatusList(), flat);
        QCOMPARE(roots(importer), QStringList {watched()});

        FolderMonitor *monitor = importer.monitors().first();
        connect(monitor, &FolderMonitor::fileAdded, this, [&](const QString &path) { added.append(path); });
        importer.start();
        // Both conditions are needed: isScanning() is also false before the first scan has begun,
        // so alone it could end the wait too early.
        QTRY_VERIFY_WITH_TIMEOUT(monitor->scansStarted() == 1 && !monitor->isScanning(), 10000);
        QCOMPARE(added, QStringList {watched("top.pdf")});

        // With subfolders: the exclusions go, and the whole tree is scanned.
        added.clear();
        // Adding the folder again replaces its monitor, so the pointer taken earlier must not be
        // used after this call. The importer is already running, hence no second start().
        importer.addCheckedFolder(watched(), true);
        const QMap<QString, QVariant> whole {{watched(), 2}};
        QCOMPARE(importer.checkedFolders(), whole);
        QCOMPARE(stored.folderStatusList(), whole);
        // The new monitor's first scan reports what it finds as it returns.
        monitor = importer.monitors().first();
        connect(monitor, &FolderMonitor::fileAdded, this, [&](const QString &path) { added.append(path); });
        QTRY_VERIFY_WITH_TIMEOUT(monitor->scansStarted() == 1 && !monitor->isScanning(), 10000);
        // Delivers signals still queued when the scan ended, so the list is complete before it is
        // compared.
        QCoreApplication::processEvents();
        // Sorted because the order in which a scan meets the files is not part of what is tested.
        added.sort();
        QCOMPARE(added, (QStringList {watched("b/inB.pdf"), watched("c/deeper/inC.pdf"), watched("top.pdf")}));
        QVERIFY(importer.automaticallyImportedFolder() == nullptr);
        QVERIFY(importer.importJobs().isEmpty());
    }

    void newPdfsBecomeOneDocumentEach()
    {
        CollectionsFixture library;
        Folder *target = library.addFolder(library.library, QStringLiteral("Automatically Imported"));
        Folder *parent = library.addFolder(library.library, QStringLiteral("Reading"));
        // A decoy of the same name one level down: a search by name alone could pick it in place
        // of the top-level folder.
        Folder *nested = library.addFolder(library.library, QStringLiteral("Automatically Imported"), parent);
        ImportPluginRegistry registry;
        auto *plugin = new WatchedPdfPlugin;
        registry.registerImportPlugin(plugin);
        ImportExportManager manager;
        manager.setPluginRegistry(&registry);
        manager.setDocumentsModel(library.documents.data());
        DocumentCopyMovePolicy policy;

        // A file of content the library holds already.
        const QByteArray knownContent("%PDF-1.4 known");
        const Document::Pointer existing = CollectionsFixture::document(QStringLiteral("Known"));
        library.library->addDocuments({existing});
        // The link to the watched file is the content hash alone. This entry names held.pdf in
        // another folder, a file that is never written, so neither path nor name can produce the
        // match.
        existing->setFiles({DocumentFile(sha1OfImportSource(knownContent),
                                         QUrl::fromLocalFile(m_data->filePath(QStringLiteral("held.pdf"))))});

        FolderManagerImport importer({{watched(), 2}}, &manager, library.store.store.data(), &policy);
        importer.setSettleTime(0);
        QCOMPARE(importer.automaticallyImportedFolder(), target);
        QList<ImportJobCollection *> collections;
        connect(&importer, &FolderManagerImport::importCollectionCreated, this,
                [&](ImportJobCollection *collection) { collections.append(collection); });
        importer.start();
        FolderMonitor *monitor = importer.monitors().first();
        // The first scan ends before anything is written, so the files below arrive as changes to
        // a running monitor.
        QTRY_VERIFY_WITH_TIMEOUT(monitor->scansStarted() == 1 && !monitor->isScanning(), 10000);

        // One burst: two new files, one known, one that fails.
        const QString first = write(QStringLiteral("first.pdf"), "%PDF-1.4 first");
        const QString second = write(QStringLiteral("second.PDF"), "%PDF-1.4 second");
        const QString known = write(QStringLiteral("known.pdf"), knownContent);
        const QString broken = write(QStringLiteral("broken.pdf"), "%PDF-1.4 broken");
        // Four files but three calls: first, second and broken reach the plug-in, while known.pdf
        // is recognised by its hash before that.
        QTRY_COMPARE_WITH_TIMEOUT(plugin->calls.load(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!collections.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(importer.importJobs().isEmpty(), 10000);
        // The whole burst shares one collection; files reported together must not each open their
        // own.
        QCOMPARE(collections.size(), 1);
        ImportJobCollection *collection = collections.first();
        // Empty job lists are not the end: the collection still files the documents and confirms
        // the files in tasks of its own, and the checks below depend on those.
        QTRY_VERIFY_WITH_TIMEOUT(collection->allTasksFinished(), 10000);
        QCoreApplication::processEvents();

        // The new documents are in the top-level folder, the nested one of
        // the same name untouched; the known file made no second entry.
        QCOMPARE(library.library->documents().size(), 3);
        // The entry of the known file joins the folder as well, as any
        // import of a file the library holds does.
        QStringList inTarget;
        for (const Document::Pointer &document : library.library->documents()) {
            if (target->accepts(document))
                inTarget.append(document->fieldValue<QString>(DocumentEnums::TitleField));
            QVERIFY(!nested->accepts(document));
        }
        // QString sorts by character code, so the capital K of Known comes before the lower-case
        // names.
        inTarget.sort();
        QCOMPARE(inTarget, (QStringList {QStringLiteral("Known"), QStringLiteral("first.pdf"),
                                         QStringLiteral("second.PDF")}));

        // Confirmed files are stored; the failed one is not.
        QStringList stored = storedFiles().keys();
        QCOMPARE(stored, (QStringList {first, known, second}));

        // Not tried again while the program runs.
        emit monitor->watcher()->directoryChanged(watched());
        QTRY_VERIFY_WITH_TIMEOUT(monitor->scansStarted() >= 3 && !monitor->isScanning(), 10000);
        QCoreApplication::processEvents();
        QCOMPARE(plugin->calls.load(), 3);

        // The next start tries the failed file again, and only that one.
        QStringList retried;
        const std::unique_ptr<FolderManagerImport> next
                = startAgain(&importer, &manager, library.store.store.data(), &policy, &retried);
        // The three stored files are skipped, so the one file reported brings the call count from
        // 3 to 4.
        QTRY_COMPARE_WITH_TIMEOUT(retried, QStringList {broken}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(plugin->calls.load(), 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(next->importJobs().isEmpty(), 10000);
    }

    // A watched file whose document was reported but not yet filed (its
    // duplicate check, which the window gives every import, still runs) is
    // not stored as seen: a kill then leaves it for the next start, which
    // imports it again.
    void aFileCutShortIsImportedAgainAtTheNextStart()
    {
        CollectionsFixture library;
        ImportPluginRegistry registry;
        registry.registerImportPlugin(new WatchedPdfPlugin);
        ImportExportManager manager;
        manager.setPluginRegistry(&registry);
        manager.setDocumentsModel(library.documents.data());
        DocumentCopyMovePolicy policy;
        SqliteSearchEngine engine;
        engine.setDataStore(library.store.store.data());
        SearchEngineDuplicateFinder finder(&engine, library.store.store.data());
        // The search thread held: the check cannot end before the cut.
        const auto held = std::make_shared<ThreadGate>();
        engine.taskThread()->enqueue(Task::Pointer(new HoldingTask(held)));
        engine.taskThread()->start();
        // Opened on every way out, a failed check too.
        const std::shared_ptr<void> opener(nullptr, [held](void *) { held->open(); });

        FolderManagerImport importer({{watched(), 2}}, &manager, library.store.store.data(), &policy);
        importer.setSettleTime(0);
        // A QPointer turns null if the collection is deleted, which lets the last wait below
        // accept a collection that is already gone.
        QPointer<ImportJobCollection> collection;
        connect(&importer, &FolderManagerImport::importCollectionCreated, this,
                [&](ImportJobCollection *created) {
                    collection = created;
                    // The finder is set as soon as the collection is announced, before its
                    // documents get to the duplicate check. Only this importer is connected, so
                    // the collection of the next start does not get the held finder from here.
                    created->setDuplicateFinder(&finder);
                });
        importer.start();
        FolderMonitor *monitor = importer.monitors().first();
        QTRY_VERIFY_WITH_TIMEOUT(monitor->scansStarted() == 1 && !monitor->isScanning(), 10000);
        const QString cut = write(QStringLiteral("cut.pdf"), "%PDF-1.4 cut");
        // This is the moment of the cut: the import job is done and gone, but the held check keeps
        // the tasks unfinished, so there is neither a library entry nor a stored file.
        QTRY_VERIFY_WITH_TIMEOUT(collection && collection->jobs().isEmpty(), 10000);
        QVERIFY(!collection->allTasksFinished());
        QCOMPARE(library.library->documents().size(), 0);
        QVERIFY(!storedFiles().contains(cut));

        // The next start, over what the cut left.
        QStringList retried;
        const std::unique_ptr<FolderManagerImport> next
                = startAgain(&importer, &manager, library.store.store.data(), &policy, &retried);
        // The gate is still closed here, so the file is taken again while its first import remains
        // unfinished.
        QTRY_COMPARE_WITH_TIMEOUT(retried, QStringList {cut}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(next->importJobs().isEmpty(), 10000);
        // Opened only once the second import is through. The first collection can then finish its
        // check while the library and the finder still exist.
        held->open();
        QTRY_VERIFY_WITH_TIMEOUT(!collection || collection->allTasksFinished(), 10000);
        // Detaches the engine from the store while both are still alive.
        engine.setDataStore(nullptr);
    }

    void theSummaryIsSetOnlyForAJob()
    {
        CollectionsFixture library;
        FolderManagerImport importer({}, nullptr, library.store.store.data(), nullptr);
        const Document::Pointer document = CollectionsFixture::document(QStringLiteral("One"));
        const ImportJob::Pointer job = ImportJob::create(nullptr, nullptr, QUrl());
        importer.notifyAutomaticallyImported({document}, WorkerJob::Pointer(job.data()));
        // The text keeps its %n and the number is held apart in summaryCount(), so the plural can
        // be chosen when the summary is shown. QByteArray makes this a comparison of contents, not
        // of pointers.
        QCOMPARE(QByteArray(job->summary()), QByteArray("%n document(s) imported from monitored folders"));
        QCOMPARE(job->summaryCount(), 1);
        // The collection's finishing step passes no job: nothing to set, no crash.
        importer.notifyAutomaticallyImported({document}, WorkerJob::Pointer());
    }
};

CORVANTA_TEST_CLASS(FolderManagerImportTest)

#include "tst_FolderManagerImport.moc"
