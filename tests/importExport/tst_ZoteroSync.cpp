/*
 * Runs ZoteroSync against a real library store and a generated zotero.sqlite, and checks when
 * passes start, what they change and how they stop. ZoteroSyncFixture keeps the store, engine,
 * database, sync object and a hand-stepped clock together: a test writes the database, calls
 * enable() for the first pass, rewrites the file and calls pass() for the next. GatedZoteroLibrary
 * wraps the real reader and holds a pass at a chosen point, so that a test can cancel it there.
 * Results and file notices arrive through the event loop, so the tests wait on signal spies or let
 * the loop turn before they look.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "data/SearchEngineFixture.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ZoteroTestDatabase.h"

#include "data/search/SqliteSearchEngine.h"
#include "importExport/ZoteroImportPlugin.h"
#include "importExport/ZoteroSync.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One Zotero collection for the test database. The parent is another collection's id, or 0 at the
// top level, as in {1, "A", 0}.
struct ZoteroSyncCollection
{
    int id;
    QString name;
    int parent;
};

// Added and modified times are the same, so an item looks unchanged since it was made; a test that
// wants an update has to move dateModified on. The year 2004 is also what the duplicate tests give
// their existing documents, so that title and year both agree.
ZoteroTestItem zoteroSyncItem(int id, const QString &title, const QList<int> &collections = {},
                              const QString &added = QStringLiteral("2020-01-01 10:00:00"))
{
    ZoteroTestItem item;
    item.id = id;
    item.fields = {{"title", title}, {"date", "2004"}};
    item.collections = collections;
    item.dateAdded = added;
    item.dateModified = added;
    return item;
}

// A modification time Zotero writes (UTC) that is later than any link made
// by the test so far.
QString zoteroSyncLaterModification()
{
    // The text holds whole seconds, so the present time could be cut to a moment before a link
    // made within the same second. An hour ahead leaves no such doubt.
    return QDateTime::currentDateTimeUtc().addSecs(3600).toString("yyyy-MM-dd hh:mm:ss");
}

QStringList zoteroSyncFolderNames(const Document::Pointer &document)
{
    QStringList names;
    for (Folder *folder : document->folders())
        names.append(folder->name());
    names.sort();
    return names;
}

// The real reader, held at the first item of a pass's new-items read until
// the pass is canceled, or at its first single-item read the same way.
class GatedZoteroLibrary : public ZoteroLibrary
{
public:
    // AtNewItems holds inside the cancel callback while new items are read; AtUpdates holds after
    // a single-item read that found something.
    enum Gate { NoGate, AtNewItems, AtUpdates };

    bool isDatabaseSupported(QIODevice *device) override
    {
        return m_reader.isDatabaseSupported(device);
    }
    // The reader gets a wrapped callback in place of the caller's. When it asks whether to stop,
    // the wrapper first blocks if the gate is AtNewItems, then passes on the real answer, which by
    // then is yes unless the time limit ran out.
    QVector<DocumentZotero> openAndImportDocuments(const QString &path, const QDateTime &since,
                                                   const CancelCallback &cancel) override
    {
        // Kept for readDocument(), which is given no callback of its own. A gated single read
        // therefore needs an earlier call of this method.
        m_cancel = cancel;
        const CancelCallback gated = [this, cancel] {
            if (gate == AtNewItems)
                hold();
            return cancel();
        };
        return m_reader.openAndImportDocuments(path, since, gated);
    }
    bool isOpen() const override { return m_reader.isOpen(); }
    void closeDatabase() override { m_reader.closeDatabase(); }
    // The real read comes first and the hold after it, so the pass is stopped with a changed item
    // already read but not yet applied. A read that yields nothing goes through without a hold.
    Option<DocumentZotero> readDocument(int zoteroId, const QDateTime &since) override
    {
        const Option<DocumentZotero> read = m_reader.readDocument(zoteroId, since);
        if (gate == AtUpdates && read.hasValue())
            hold();
        return read;
    }
    QStringList listTopLevelFolders() override { return m_reader.listTopLevelFolders(); }
    QSet<int> getAllZoteroIds() override { return m_reader.getAllZoteroIds(); }
    bool importSuccess() const override { return m_reader.importSuccess(); }
    void setLinkedItems(const QSet<int> &ids) override { m_reader.setLinkedItems(ids); }
    QDateTime latestChange() const override { return m_reader.latestChange(); }

    // Both are atomic because the test sets the gate and polls reached while the pass reads on
    // another thread. It has to be another one: hold() sleeps, and would otherwise stop the event
    // loop the test waits in.
    std::atomic<Gate> gate {NoGate};
    std::atomic<bool> reached {false};

private:
    void hold()
    {
        // Set before the wait, so that the test can see the pass has arrived while it is still
        // held. The limit lets the thread go if no cancel ever comes, and is longer than the 10
        // and 20 seconds the tests themselves wait.
        reached = true;
        QElapsedTimer limit;
        limit.start();
        while (!m_cancel() && limit.elapsed() < TestTime::scaled(30000))
            QThread::msleep(1);
    }

    ZoteroImportPlugin m_reader;
    CancelCallback m_cancel;
};

// A real library store with its personal library and a shared group, the
// search engine and duplicate finder over it, and a zotero.sqlite that the
// test writes and rewrites between passes. The sync object runs on a clock
// the test steps.
class ZoteroSyncFixture : public CollectionsFixture
{
public:
    explicit ZoteroSyncFixture(ZoteroTestDatabase::Form form = ZoteroTestDatabase::ParentItemForm)
        : path(dir.filePath(QStringLiteral("zotero.sqlite")))
        , form(form)
    {
        engine.setDataStore(store.store.data());
    }

    ~ZoteroSyncFixture()
    {
        // The sync was given pointers to the engine and the store, so it goes first. The engine
        // then lets go of the store, which belongs to the base class and outlives the members
        // here.
        sync.reset();
        engine.setDataStore(nullptr);
    }

    // The database file written anew with these collections and items.
    void write(const QList<ZoteroSyncCollection> &collections, const QList<ZoteroTestItem> &items)
    {
        // The old object is destroyed in a step of its own. With the second reset alone, the new
        // object would be constructed on the same path while the old one still existed.
        database.reset();
        database.reset(new ZoteroTestDatabase(path, form));
        database->begin();
        for (const ZoteroSyncCollection &collection : collections)
            database->addCollection(collection.id, collection.name, collection.parent);
        for (const ZoteroTestItem &item : items)
            database->addItem(item);
        database->commit();
    }

    // Replaces any earlier sync object, so a pointer from a previous call dangles afterwards; the
    // fixture keeps ownership. Time for the new object is whatever the field now holds, and moves
    // when a test changes it.
    ZoteroSync *make(const QSharedPointer<ZoteroLibrary> &library = {})
    {
        sync.reset(new ZoteroSync(this->library, store.store.data(), &engine, library));
        sync->setClock([this] { return now; }, 5);
        return sync.data();
    }

    // The path set and the sync enabled; the added count of the first pass,
    // -1 when none ended.
    int enable()
    {
        // A sync made beforehand is kept, which lets a test bring its own reader or leave out the
        // search engine.
        if (!sync)
            make();
        // Duplicates are looked for through the engine, so the documents of earlier passes have to
        // be indexed before the next one starts.
        SearchEngineFixture::indexAllOf(engine);
        QSignalSpy finished(sync.data(), &ZoteroSync::syncFinished);
        sync->setSqlitePath(path);
        sync->setEnabled(true);
        // The spy exists before the pass can start, and wait() reports later emissions alone.
        // Testing isEmpty() first covers a pass that ended before the wait began.
        if (finished.isEmpty() && !finished.wait(TestTime::scaled(20000)))
            return -1;
        return finished.first().first().toInt();
    }

    // One more pass; its added count, -1 when it did not end.
    int pass()
    {
        // Nothing is created here, unlike in enable(): the sync must exist and have its path. The
        // pass is started directly, without a file change or a countdown.
        SearchEngineFixture::indexAllOf(engine);
        QSignalSpy finished(sync.data(), &ZoteroSync::syncFinished);
        sync->startSync();
        if (finished.isEmpty() && !finished.wait(TestTime::scaled(20000)))
            return -1;
        return finished.first().first().toInt();
    }

    // The watcher is reached as a QObject child of the sync. The result is null when there is no
    // such child, so touch() needs a sync that has one.
    QFileSystemWatcher *watcher() const { return sync->findChild<QFileSystemWatcher *>(); }

    // Changes the open database and waits until the sync heard of it.
    bool touch()
    {
        QSignalSpy changed(watcher(), &QFileSystemWatcher::fileChanged);
        // The database must hold an item with id 1: an UPDATE that matches no row leaves the file
        // as it is, and no change would be reported.
        database->exec(QStringLiteral("UPDATE items SET dateModified = ? WHERE itemID = 1"),
                       {zoteroSyncLaterModification()});
        if (changed.isEmpty() && !changed.wait(TestTime::scaled(5000)))
            return false;
        // Later reports of the same write come in at the same clock time.
        QTest::qWait(50);
        return true;
    }

    QList<Document::Pointer> libraryDocuments() const { return library->documents().values(); }

    // Compares the whole title and gives an empty pointer when nothing matches, which the tests
    // check with QVERIFY before using it.
    Document::Pointer titled(const QString &title) const
    {
        for (const Document::Pointer &document : library->documents()) {
            if (document->fieldValue<QString>(DocumentEnums::TitleField) == title)
                return document;
        }
        return {};
    }

    QStringList zoteroFolders() const
    {
        // Takes every folder directly under the library, the user's own included, and passes over
        // child filters of other types.
        QStringList names;
        for (Filter *child : library->childFilters()) {
            if (auto *folder = qobject_cast<Folder *>(child))
                names.append(folder->name());
        }
        // The plain sort goes by character code, so upper case comes before lower case: "Zotero -
        // Zotero Library" precedes "zotero - x" in the expected lists.
        names.sort();
        return names;
    }

    QStringList linkedTitles() const
    {
        QStringList titles;
        const QHash<int, QString> links = store->getAllCorvantaZoteroIds();
        for (const QString &uuid : links) {
            const Document::Pointer document = store->documentFromUuid(uuid);
            titles.append(document ? document->fieldValue<QString>(DocumentEnums::TitleField)
                                   : QStringLiteral("<none>"));
        }
        titles.sort();
        return titles;
    }

    // Has to stay declared before path: members are initialized in the order of declaration, and
    // the constructor builds path from this folder.
    QTemporaryDir dir;
    QString path;
    ZoteroTestDatabase::Form form;
    QScopedPointer<ZoteroTestDatabase> database;
    SqliteSearchEngine engine;
    QScopedPointer<ZoteroSync> sync;
    // In milliseconds, while the sync's delay is in seconds; the tests multiply by 1000 to step
    // over it.
    qint64 now = 0;
};

// The folder synced items are expected in besides those of their collections, which carry the same
// prefix: collection "A" becomes "Zotero - A".
const QString zoteroSyncLibrary = QStringLiteral("Zotero - Zotero Library");

} // namespace

namespace ZoteroSyncTesting {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An empty array stands for a file that cannot be opened as well as for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ZoteroSyncTesting

// The countdown from Zotero's writes to a pass, the delay after a pass, and
// the watch over the file.
class ZoteroSyncTimingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void notificationsStartOnePassAfterTheLastOne()
    {
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north")});
        ZoteroSync *sync = fixture.make();
        QSignalSpy started(sync, &ZoteroSync::syncStarted);
        sync->setSqlitePath(fixture.path);
        // Turns the watch on without running a pass, unlike setEnabled(), so any start counted
        // below comes from the file changes.
        sync->setEnabledStartup(true);
        QCOMPARE(sync->watchedFiles(), QStringList {fixture.path});
        QVERIFY(started.isEmpty());

        // Every change starts the 5 second countdown afresh. After changes at 500, 2500 and 4500
        // the pass is due at 4500 + 5000 = 9500, so there must be none at 9499, although the first
        // change is then almost 9 seconds old.
        for (qint64 at : {500, 2500, 4500}) {
            fixture.now = at;
            QVERIFY(fixture.touch());
        }
        fixture.now = 9499;
        // Real time, in which the sync can look at its clock; the clock itself stands still. A
        // pass starting one millisecond early would show up here.
        QTest::qWait(100);
        QCOMPARE(started.size(), 0);
        fixture.now = 9500;
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, TestTime::scaled(5000));
        QSignalSpy finished(sync, &ZoteroSync::syncFinished);
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        // Far beyond another countdown: the three changes, and the pass itself, must not lead to a
        // second start.
        fixture.now = 60000;
        QTest::qWait(100);
        QCOMPARE(started.size(), 1);
        QVERIFY(fixture.titled("Quiet lakes of the north"));
    }

    void passDurationSetsTheNextDelay_data()
    {
        // Duration is in milliseconds, the expected delay in seconds. A short pass leaves 5, a
        // longer one gives 10, and a very long one does not go beyond that.
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("delay");
        QTest::newRow("1.2 s") << 1200 << 5;
        QTest::newRow("2.4 s") << 2400 << 10;
        QTest::newRow("30 s") << 30000 << 10;
    }

    void passDurationSetsTheNextDelay()
    {
        QFETCH(int, duration);
        QFETCH(int, delay);
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north")});
        ZoteroSync *sync = fixture.make();
        // The clock jumps inside the start signal, so the sync measures a pass of just this length
        // however fast the real one runs.
        const QMetaObject::Connection stepping = QObject::connect(
                sync, &ZoteroSync::syncStarted, [&fixture, duration] { fixture.now += duration; });
        QCOMPARE(fixture.enable(), 1);
        // Left connected, the second pass would step the clock as well.
        QObject::disconnect(stepping);
        QCOMPARE(sync->delay(), delay);

        QSignalSpy started(sync, &ZoteroSync::syncStarted);
        QVERIFY(fixture.touch());
        // With a delay of 10, the clock stands 9999 ms after the change and nothing may start; the
        // one millisecond added below brings the pass.
        fixture.now += delay * 1000 - 1;
        QTest::qWait(100);
        QCOMPARE(started.size(), 0);
        fixture.now += 1;
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, TestTime::scaled(5000));
        QSignalSpy finished(sync, &ZoteroSync::syncFinished);
        QVERIFY(finished.wait(TestTime::scaled(20000)));
    }

    void samePathAndEnablingAgainKeepOneWatch()
    {
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north")});
        ZoteroSync *sync = fixture.make();
        QSignalSpy started(sync, &ZoteroSync::syncStarted);
        QCOMPARE(fixture.enable(), 1);
        QCOMPARE(started.size(), 1);

        // Neither call changes anything, so neither may start a second pass or put the file under
        // watch twice.
        sync->setSqlitePath(fixture.path);
        sync->setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(started.size(), 1);
        QCOMPARE(sync->watchedFiles(), QStringList {fixture.path});

        sync->setEnabled(false);
        QVERIFY(sync->watchedFiles().isEmpty());
        // Written directly instead of through touch(), which waits for a change notice that a sync
        // without watched files does not give.
        fixture.database->exec(QStringLiteral("UPDATE items SET dateModified = ? WHERE itemID = 1"),
                               {zoteroSyncLaterModification()});
        // Longer than either delay, so a countdown that survived the disabling would run out
        // within the wait.
        fixture.now += 60000;
        QTest::qWait(200);
        QCOMPARE(started.size(), 1);
    }

    void unsupportedDatabaseLeavesTheSyncDisabled()
    {
        ZoteroSyncFixture fixture;
        QFile garbage(fixture.path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Without an SQLite header the file is no database, and the support check refuses it. The
        // checks below run without turning the event loop, so setEnabled() has to have settled the
        // matter by the time it returns.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        ZoteroSync *sync = fixture.make();
        LogCapture log;
        sync->setSqlitePath(fixture.path);
        sync->setEnabled(true);
        QVERIFY(!sync->isEnabled());
        QVERIFY(sync->watchedFiles().isEmpty());
        QVERIFY(!sync->isSyncing());
        QVERIFY(log.text().contains("is not from a valid Zotero version"));
    }
};

// What a pass does to the library: new items, updates, removals, folders,
// and reads that went wrong.
class ZoteroSyncPassTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void itemInTwoCollectionsBecomesOneDocument_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("legacy") << int(ZoteroTestDatabase::Legacy);
        QTest::newRow("sourceItemID") << int(ZoteroTestDatabase::SourceItemForm);
        QTest::newRow("Zotero 6/7") << int(ZoteroTestDatabase::ParentItemForm);
    }

    void itemInTwoCollectionsBecomesOneDocument()
    {
        QFETCH(int, form);
        ZoteroSyncFixture fixture {ZoteroTestDatabase::Form(form)};
        fixture.write({{1, "A", 0}, {2, "B", 0}},
                      {zoteroSyncItem(1, "Quiet lakes of the north", {1, 2})});
        // The count goes by collection membership: one item in two collections gives 2, though a
        // single document is made of it.
        QCOMPARE(fixture.enable(), 2);
        QCOMPARE(fixture.libraryDocuments().size(), 1);
        const Document::Pointer document = fixture.titled("Quiet lakes of the north");
        QVERIFY(document);
        QCOMPARE(zoteroSyncFolderNames(document),
                 (QStringList {"Zotero - A", "Zotero - B", zoteroSyncLibrary}));
        QCOMPARE(fixture.linkedTitles(), QStringList {"Quiet lakes of the north"});
        // The last sync time is taken from the item's dateAdded, not from the time of the pass.
        QCOMPARE(fixture.store->getZoteroLastSync(), QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
    }

    // The existing document agrees with the item in title and year, so the pass adds nothing and
    // returns 0. It still files that document in the Zotero folders and links item 7 to its uuid.
    void duplicateInTheGroupIsFiledAndLinked()
    {
        ZoteroSyncFixture fixture;
        const Document::Pointer existing
                = CollectionsFixture::document(QStringLiteral("Heliotrope gardens revisited"));
        existing->setFieldValue(DocumentEnums::YearField, 2004);
        fixture.library->addDocuments({existing});
        const QString uuid = existing->fieldValue<QString>(DocumentEnums::UuidField);
        fixture.write({{1, "A", 0}}, {zoteroSyncItem(7, "Heliotrope gardens revisited", {1})});

        QCOMPARE(fixture.enable(), 0);
        QCOMPARE(fixture.libraryDocuments(), QList<Document::Pointer> {existing});
        QCOMPARE(zoteroSyncFolderNames(existing), (QStringList {"Zotero - A", zoteroSyncLibrary}));
        const QHash<int, QString> links = fixture.store->getAllCorvantaZoteroIds();
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.value(7), uuid);
        // No link row under a document id the library does not have.
        QCOMPARE(fixture.store
                         .one("SELECT COUNT(*) FROM DocumentZotero WHERE documentId NOT IN "
                              "(SELECT id FROM Documents)")
                         .toInt(),
                 0);
    }

    // The matching document lies in the shared group, and a match there does not count for the
    // library being synced. A new document is made and linked, while the shared one stays in its
    // group.
    void duplicateInAnotherGroupIsIgnored()
    {
        ZoteroSyncFixture fixture;
        fixture.joinSharedGroup();
        const Document::Pointer shared
                = CollectionsFixture::document(QStringLiteral("Heliotrope gardens revisited"));
        shared->setFieldValue(DocumentEnums::YearField, 2004);
        fixture.shared->addDocuments({shared});
        fixture.write({}, {zoteroSyncItem(7, "Heliotrope gardens revisited")});

        QCOMPARE(fixture.enable(), 1);
        QCOMPARE(fixture.libraryDocuments().size(), 1);
        const Document::Pointer added = fixture.libraryDocuments().first();
        QVERIFY(added != shared);
        QCOMPARE(fixture.store->getAllCorvantaZoteroIds().value(7),
                 added->fieldValue<QString>(DocumentEnums::UuidField));
        QCOMPARE(shared->group(), static_cast<Group *>(fixture.shared.data()));
    }

    // Takes two items through three states of the database: both new, both renamed, both gone. The
    // document left alone follows each step; the one edited here keeps its title and is spared the
    // removal.
    void changesReachUneditedDocumentsOnly()
    {
        ZoteroSyncFixture fixture;
        ZoteroTestItem item = zoteroSyncItem(1, "Quiet lakes of the north", {1});
        item.attachments = {zoteroTestAttachment(11, "AAAA1111", "lakes.pdf", zoteroTestPdf("a"))};
        ZoteroTestItem other = zoteroSyncItem(2, "Marigold paths of the south", {1});
        fixture.write({{1, "A", 0}}, {item, other});
        QCOMPARE(fixture.enable(), 2);
        const Document::Pointer document = fixture.titled("Quiet lakes of the north");
        const Document::Pointer edited = fixture.titled("Marigold paths of the south");
        QVERIFY(document && edited);
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        const QDateTime added = document->fieldValue<QDateTime>(DocumentEnums::AddedField);
        QCOMPARE(document->files().size(), 1);

        // The user edits one of them, as the details pane does.
        const QDateTime linked = QDateTime::currentDateTimeUtc();
        // An edit counts when it is later than the link, and the clock has millisecond steps. The
        // loop waits for the next step, as an edit in the same millisecond as the link could not
        // be told from none.
        while (QDateTime::currentDateTimeUtc() <= linked)
            QThread::msleep(1);
        edited->setFieldValue(DocumentEnums::TitleField, QStringLiteral("My own title"));
        edited->updateModifiedTime();

        // Zotero changes both titles and the added time, and keeps the file.
        item.fields = {{"title", "Quiet lakes revisited"}, {"date", "2004"}};
        // An earlier added time: the item is not read as new again.
        item.dateAdded = QStringLiteral("2019-06-01 10:00:00");
        item.dateModified = zoteroSyncLaterModification();
        other.fields = {{"title", "Marigold paths renamed"}, {"date", "2004"}};
        other.dateModified = item.dateModified;
        fixture.write({{1, "A", 0}}, {item, other});
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Quiet lakes revisited"));
        // The document stays the same one: its uuid and added time hold although Zotero's
        // dateAdded moved to 2019, and the unchanged PDF is not attached a second time.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::UuidField), uuid);
        QCOMPARE(document->fieldValue<QDateTime>(DocumentEnums::AddedField), added);
        QCOMPARE(document->files().size(), 1);
        QCOMPARE(edited->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("My own title"));
        // An update written by the pass must not look like an edit by the user. If it did, later
        // passes would leave the document alone and the removal below would spare it.
        QVERIFY(!fixture.store->hasChangedSinceZoteroSync(uuid));

        // Both items deleted in Zotero: only the unedited document goes.
        fixture.write({{1, "A", 0}},
                      {zoteroSyncItem(3, "Keeps the library readable", {1},
                                      QStringLiteral("2020-01-01 09:00:00"))});
        // Item 3 is there because a pass that reads no items at all removes nothing. Added at
        // 09:00, before the last sync time of 10:00, it is not read as new, so the count stays 0
        // and no document is made of it.
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(fixture.libraryDocuments(), QList<Document::Pointer> {edited});
    }

    void mergedAttachmentsKeepTheCurrentOnesAndAddNewHashes()
    {
        const DocumentFile a(QStringLiteral("a"), QUrl::fromLocalFile("/tmp/a.pdf"));
        const DocumentFile b(QStringLiteral("b"), QUrl::fromLocalFile("/tmp/b.pdf"));
        const DocumentFile otherB(QStringLiteral("b"), QUrl::fromLocalFile("/tmp/other-b.pdf"));
        const DocumentFile c(QStringLiteral("c"), QUrl::fromLocalFile("/tmp/c.pdf"));
        // Files are matched by hash and the first list wins. Here {a, b} with {otherB, c, c} gives
        // a, b, c: otherB has b's hash in spite of its other path, and the second c repeats the
        // first.
        const QList<DocumentFile> merged = ZoteroSync::mergeFileAttachments({a, b}, {otherB, c, c});
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged.at(0).localFilePath(), a.localFilePath());
        QCOMPARE(merged.at(1).localFilePath(), b.localFilePath());
        QCOMPARE(merged.at(2).hash(), QStringLiteral("c"));
    }

    void foldersFollowTheTopLevelCollections()
    {
        ZoteroSyncFixture fixture;
        fixture.write({{1, "A", 0}, {2, "Old", 0}},
                      {zoteroSyncItem(1, "Quiet lakes of the north", {1, 2})});
        QCOMPARE(fixture.enable(), 2);
        // A folder of the user's own whose name differs from the prefix in
        // letter case only.
        fixture.addFolder(fixture.library, QStringLiteral("zotero - x"));
        QCOMPARE(fixture.zoteroFolders(),
                 (QStringList {"Zotero - A", "Zotero - Old", zoteroSyncLibrary, "zotero - x"}));
        // With "Old" gone from the database its folder has to go too. The user's "zotero - x"
        // stays, because the prefix is compared with regard to case.
        fixture.write({{1, "A", 0}}, {zoteroSyncItem(1, "Quiet lakes of the north", {1})});
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(fixture.zoteroFolders(),
                 (QStringList {"Zotero - A", zoteroSyncLibrary, "zotero - x"}));
    }

    void passWithoutNewItemsKeepsTheLastSyncTime()
    {
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north")});
        QCOMPARE(fixture.enable(), 1);
        // A time that no item carries and that lies after the item's 2020 date: nothing is new to
        // the pass, and any write to the last sync time would show.
        const QDateTime stored(QDate(2022, 3, 4), QTime(5, 6, 7));
        fixture.store->setZoteroLastSync(stored);
        // A new object has read no item as new yet.
        fixture.make();
        fixture.sync->setSqlitePath(fixture.path);
        // Enables without a pass, so that the one below is the first this object runs.
        fixture.sync->setEnabledStartup(true);
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(fixture.store->getZoteroLastSync(), stored);
        QCOMPARE(fixture.libraryDocuments().size(), 1);
    }

    // Without a search engine no duplicates are looked for; the pass still
    // moves the last sync time on.
    void passWithoutSearchEngineMovesTheLastSyncTime()
    {
        ZoteroSyncFixture fixture;
        fixture.write({},
                      {zoteroSyncItem(1, "Quiet lakes of the north", {},
                                      QStringLiteral("2021-02-03 04:05:06"))});
        // Built by hand because make() hands over the engine. enable() finds this object and keeps
        // it; it has no stepped clock, which does not matter as the first pass needs no countdown.
        fixture.sync.reset(new ZoteroSync(fixture.library, fixture.store.store.data(), nullptr,
                                          QSharedPointer<ZoteroLibrary>()));
        QCOMPARE(fixture.enable(), 1);
        QCOMPARE(fixture.store->getZoteroLastSync(), QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)));
        QCOMPARE(fixture.linkedTitles(), QStringList {"Quiet lakes of the north"});
    }

    void badReadsLoseNothing_data()
    {
        // The first column picks the kind of damage done below, the second is text the log must
        // then contain. "empty" is a well-formed database without rows, while the other two spoil
        // the bytes of the file.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("logged");
        QTest::newRow("unreadable") << "unreadable"
                                    << "could not be read";
        QTest::newRow("torn") << "torn"
                              << "could not be read";
        QTest::newRow("no items") << "empty"
                                  << "read no items";
    }

    void badReadsLoseNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, logged);
        ZoteroSyncFixture fixture;
        const QList<ZoteroTestItem> items {zoteroSyncItem(1, "Quiet lakes of the north", {1}),
                                           zoteroSyncItem(2, "Marigold paths of the south", {1})};
        fixture.write({{1, "A", 0}}, items);
        QCOMPARE(fixture.enable(), 2);
        // Differs from the items' own 2020 dates, so a bad read that set the last sync time from
        // anything it found would be noticed.
        const QDateTime stored(QDate(2022, 3, 4), QTime(5, 6, 7));
        fixture.store->setZoteroLastSync(stored);
        const QStringList folders = fixture.zoteroFolders();

        if (damage == QLatin1String("empty")) {
            // This file reads without an error, yet finding nothing in it must not be taken to
            // mean that everything was deleted.
            fixture.write({}, {});
        } else {
            // Closed before the raw bytes are changed, so that the database object cannot write
            // over the damage.
            fixture.database.reset();
            QFile file(fixture.path);
            // ReadWrite keeps the contents. WriteOnly would truncate the file, and then there
            // would be nothing to tear.
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == QLatin1String("torn")) {
                // The last pages gone, with a header that agrees: the copy
                // opens, and only reading its tables shows the damage.
                QVERIFY(file.resize(file.size() / 2));
            } else {
                // Written at the start of the file, so the SQLite header is lost.
                file.write(QByteArray(4096, 'x'));
            }
        }
        // Begins after the good pass, so the expected message has to come from the damaged one.
        LogCapture log;
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(fixture.libraryDocuments().size(), 2);
        QCOMPARE(fixture.zoteroFolders(), folders);
        QCOMPARE(fixture.store->getZoteroLastSync(), stored);
        QVERIFY2(log.text().contains(logged), qPrintable(log.text()));

        // The next good read does the folder upkeep again.
        fixture.write({{2, "B", 0}},
                      {zoteroSyncItem(1, "Quiet lakes of the north", {2}),
                       zoteroSyncItem(2, "Marigold paths of the south", {2})});
        QCOMPARE(fixture.pass(), 0);
        // Collection A has been replaced by B, so one folder goes and another comes, in a pass
        // that adds no documents.
        QCOMPARE(fixture.zoteroFolders(), (QStringList {"Zotero - B", zoteroSyncLibrary}));
    }

    void collectionCycleEndsTheFolderWalk()
    {
        // The legacy form: the newer ones refuse such parents.
        ZoteroSyncFixture fixture {ZoteroTestDatabase::Legacy};
        // Each collection names the other as its parent, so a walk upwards from either never meets
        // a 0.
        fixture.write({{1, "Loop A", 2}, {2, "Loop B", 1}},
                      {zoteroSyncItem(1, "Quiet lakes of the north", {1})});
        LogCapture log;
        // enable() gives -1 when no pass ends within its time, so a walk that goes round for ever
        // fails here.
        QVERIFY(fixture.enable() >= 1);
        const Document::Pointer document = fixture.titled("Quiet lakes of the north");
        QVERIFY(document);
        QVERIFY(zoteroSyncFolderNames(document).contains(zoteroSyncLibrary));
        QVERIFY2(log.text().contains("is its own ancestor"), qPrintable(log.text()));
    }
};

// Stopping a pass: by disabling the sync and by destroying it.
class ZoteroSyncCancelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // The reader is held at its first question whether to stop, and disabling the sync turns the
    // answer to yes. The pass must still report its end, with a count of 0, and leave neither
    // documents nor links from what it had begun to read.
    void disablingStopsTheNewItemsRead()
    {
        ZoteroSyncFixture fixture;
        fixture.write({},
                      {zoteroSyncItem(1, "Quiet lakes of the north"),
                       zoteroSyncItem(2, "Marigold paths of the south")});
        QSharedPointer<GatedZoteroLibrary> library(new GatedZoteroLibrary);
        library->gate = GatedZoteroLibrary::AtNewItems;
        ZoteroSync *sync = fixture.make(library);
        QSignalSpy finished(sync, &ZoteroSync::syncFinished);
        sync->setSqlitePath(fixture.path);
        // Called directly, as the fixture's enable() would wait for an end that the gate holds
        // back.
        sync->setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(library->reached, TestTime::scaled(10000));
        sync->setEnabled(false);
        // wait() counts emissions made after it was called, so the end has to come through the
        // event loop once setEnabled(false) has returned.
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QCOMPARE(finished.first().first().toInt(), 0);
        QVERIFY(fixture.libraryDocuments().isEmpty());
        QVERIFY(fixture.store->getAllCorvantaZoteroIds().isEmpty());
        QVERIFY(!sync->isSyncing());
    }

    void disablingDuringUpdatesKeepsWhatWasWritten()
    {
        ZoteroSyncFixture fixture;
        QList<ZoteroTestItem> items {zoteroSyncItem(1, "Quiet lakes of the north"),
                                     zoteroSyncItem(2, "Marigold paths of the south")};
        fixture.write({}, items);
        QSharedPointer<GatedZoteroLibrary> library(new GatedZoteroLibrary);
        ZoteroSync *sync = fixture.make(library);
        // Runs with the gate still open, to create the documents and links that the stopped pass
        // must leave as they are.
        QCOMPARE(fixture.enable(), 2);

        for (ZoteroTestItem &item : items) {
            // The title is the first field zoteroSyncItem() sets.
            item.fields[0].second += QStringLiteral(" (changed)");
            item.dateModified = zoteroSyncLaterModification();
        }
        fixture.write({}, items);
        // Set between the passes, so the second one stops after reading its first changed item,
        // before any new title is written.
        library->gate = GatedZoteroLibrary::AtUpdates;
        QSignalSpy finished(sync, &ZoteroSync::syncFinished);
        sync->startSync();
        QTRY_VERIFY_WITH_TIMEOUT(library->reached, TestTime::scaled(10000));
        sync->setEnabled(false);
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        // Nothing of the stopped pass reached the documents; the links of
        // the first pass are on disk.
        QCOMPARE(fixture.linkedTitles(),
                 (QStringList {"Marigold paths of the south", "Quiet lakes of the north"}));
        // Counted in the database rather than through the store's methods: both link rows are
        // there, and both point to documents that exist.
        QCOMPARE(fixture.store
                         .one("SELECT COUNT(*) FROM DocumentZotero WHERE documentId IN "
                              "(SELECT id FROM Documents)")
                         .toInt(),
                 2);
    }

    // The sync object is destroyed while its reader is held inside a read. The test shares
    // ownership of the reader, so the reader itself outlives the sync.
    void destroyingStopsARunningPass()
    {
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north")});
        QSharedPointer<GatedZoteroLibrary> library(new GatedZoteroLibrary);
        library->gate = GatedZoteroLibrary::AtNewItems;
        ZoteroSync *sync = fixture.make(library);
        sync->setSqlitePath(fixture.path);
        sync->setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(library->reached, TestTime::scaled(10000));
        // hold() ends when the cancel callback says so or its limit runs out, so a quick end here
        // depends on the destructor cancelling the pass.
        fixture.sync.reset();
        // Delivers whatever the pass had already queued, which must neither reach the destroyed
        // object nor add a document.
        QCoreApplication::processEvents();
        QVERIFY(fixture.libraryDocuments().isEmpty());
        QVERIFY(fixture.store->getAllCorvantaZoteroIds().isEmpty());
    }
};

// Changes Zotero records without moving the item's own modification time,
// items its own sync brings in, its notes, its write-ahead log, and files
// that are no regular files.
class ZoteroSyncChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void everyRecordedChangeArrives_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("dragged into a collection") << "collection";
        QTest::newRow("new child note") << "note";
        QTest::newRow("new stored PDF") << "file";
        QTest::newRow("older dateAdded, synced in by Zotero") << "synced";
    }

    void everyRecordedChangeArrives()
    {
        QFETCH(QString, change);
        ZoteroSyncFixture fixture;
        const QList<ZoteroSyncCollection> collections {{1, "A", 0}, {2, "B", 0}};
        ZoteroTestItem item = zoteroSyncItem(1, "Quiet lakes of the north", {1});
        fixture.write(collections, {item});
        QCOMPARE(fixture.enable(), 1);
        const Document::Pointer document = fixture.titled("Quiet lakes of the north");
        QVERIFY(document);

        // Zotero's writes: the item's dateModified stays where it was.
        const QString later = zoteroSyncLaterModification();
        QList<ZoteroTestItem> items {item};
        // The item id of the child note or attachment that this row adds; 0 means none, and the
        // update of its times below is skipped.
        int child = 0;
        if (change == "collection") {
            items[0].collections = {1, 2};
            // Of the item's times this alone moves, and it has to be enough for the pass to read
            // the item again.
            items[0].clientDateModified = later;
        } else if (change == "note") {
            items[0].notes = {{101, "<p>Added in Zotero</p>"}};
            child = 101;
        } else if (change == "file") {
            items[0].attachments = {
                    zoteroTestAttachment(11, "AAAA1111", "new.pdf", zoteroTestPdf("new"))};
            child = 11;
        } else {
            // Added on another computer before the last item seen here.
            ZoteroTestItem synced = zoteroSyncItem(2, "Synced from elsewhere", {2},
                                                   QStringLiteral("2019-06-01 10:00:00"));
            // Its dateAdded of 2019 lies before the last sync time of 2020-01-01, so this time
            // alone can show that the item is new here.
            synced.clientDateModified = later;
            items.append(synced);
        }
        fixture.write(collections, items);
        // Notes and attachments are rows of the items table with ids and times of their own. The
        // change is recorded on the child's row, while the parent's times stay put, so the pass
        // has to get from the child to its parent.
        if (child)
            QVERIFY(fixture.database->exec("UPDATE items SET dateAdded = ?, clientDateModified = ? "
                                           "WHERE itemID = ?",
                                           {later, later, child}));
        // The count covers new documents: the synced item gives 1, and a change to a document
        // already linked gives 0.
        QCOMPARE(fixture.pass(), change == "synced" ? 1 : 0);

        if (change == "collection") {
            QCOMPARE(zoteroSyncFolderNames(document),
                     (QStringList {"Zotero - A", "Zotero - B", zoteroSyncLibrary}));
        } else if (change == "note") {
            QVERIFY2(document->fieldValue<QString>(DocumentEnums::NoteField)
                             .contains("Added in Zotero"),
                     qPrintable(document->fieldValue<QString>(DocumentEnums::NoteField)));
        } else if (change == "file") {
            QCOMPARE(document->files().size(), 1);
        } else {
            const Document::Pointer synced = fixture.titled("Synced from elsewhere");
            QVERIFY(synced);
            QCOMPARE(zoteroSyncFolderNames(synced), (QStringList {"Zotero - B", zoteroSyncLibrary}));
            QCOMPARE(fixture.linkedTitles(),
                     (QStringList {"Quiet lakes of the north", "Synced from elsewhere"}));
            // Read once: the next pass finds it linked.
            QCOMPARE(fixture.pass(), 0);
            QCOMPARE(fixture.libraryDocuments().size(), 2);
        }
    }

    // A document the user removed here stays removed while Zotero leaves its
    // item alone.
    void removedDocumentDoesNotComeBack()
    {
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north"),
                           zoteroSyncItem(2, "Marigold paths of the south")});
        QCOMPARE(fixture.enable(), 2);
        Group::removeFromParentGroup({fixture.titled("Marigold paths of the south")});
        QCOMPARE(fixture.libraryDocuments().size(), 1);
        // Its link went with it: only the times tell the item was seen.
        QCOMPARE(fixture.linkedTitles(), QStringList {"Quiet lakes of the north"});
        // Two passes, as the first might move a time that the second compares with and so bring
        // the item back.
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(fixture.pass(), 0);
        QCOMPARE(fixture.libraryDocuments().size(), 1);
    }

    // Zotero 6 and later write notes as HTML in a division of their own.
    void notesAreStoredAsTheImportStoresThem()
    {
        ZoteroSyncFixture fixture;
        ZoteroTestItem item = zoteroSyncItem(1, "Quiet lakes of the north");
        item.notes = {{101, "<div data-schema-version=\"8\"><p>First <strong>bold</strong> and "
                            "<em>slanted</em></p>\n<p>Second</p></div>"}};
        fixture.write({}, {item});
        QCOMPARE(fixture.enable(), 1);
        // The expected text comes from a plain import of the same file, so the test requires the
        // sync to agree with the import without spelling out the converted note.
        ZoteroImportPlugin plugin;
        const QList<Document::Pointer> imported = importFileThroughJob(&plugin, fixture.path);
        QCOMPARE(imported.size(), 1);
        const QString importedNote = imported.first()->fieldValue<QString>(DocumentEnums::NoteField);
        // Rules out that the two agree merely because both passed the HTML through unconverted.
        QVERIFY2(!importedNote.contains("strong") && !importedNote.contains("data-schema"),
                 qPrintable(importedNote));
        const Document::Pointer document = fixture.titled("Quiet lakes of the north");
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::NoteField), importedNote);

        // The same conversion for a note changed later.
        item.notes = {{101, "<div data-schema-version=\"8\"><p>Now <strong>changed</strong></p>"
                            "</div>"}};
        item.dateModified = zoteroSyncLaterModification();
        fixture.write({}, {item});
        QCOMPARE(fixture.pass(), 0);
        const QList<Document::Pointer> again = importFileThroughJob(&plugin, fixture.path);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::NoteField),
                 again.first()->fieldValue<QString>(DocumentEnums::NoteField));
        // Rules out that the two notes agree because neither took up the change.
        QVERIFY(document->fieldValue<QString>(DocumentEnums::NoteField).contains("changed"));
    }

    // Zotero 7 keeps its database in write-ahead-log mode: a change reaches
    // the log and leaves zotero.sqlite as it was until a checkpoint.
    void writeToTheLogStartsAPass()
    {
        ZoteroSyncFixture fixture;
        fixture.write({}, {zoteroSyncItem(1, "Quiet lakes of the north")});
        QVERIFY(fixture.database->exec("PRAGMA journal_mode = WAL", {}));
        // Turns automatic checkpoints off, so the update below stays in the log. The database
        // object has to stay open as well, since closing the last connection would run a
        // checkpoint.
        QVERIFY(fixture.database->exec("PRAGMA wal_autocheckpoint = 0", {}));
        QCOMPARE(fixture.enable(), 1);
        QTest::qWait(300);
        // Whatever the mode switch started ends first.
        fixture.now += 60000;
        QTest::qWait(300);
        // Waits only if a pass is running, as there would otherwise be no signal to wait for. The
        // event loop does not turn between the check and the wait, so the end cannot slip through
        // in between.
        if (fixture.sync->isSyncing())
            QVERIFY(QSignalSpy(fixture.sync.data(), &ZoteroSync::syncFinished)
                            .wait(TestTime::scaled(20000)));

        // Compared after the update to make sure that the change went to the log alone; otherwise
        // an ordinary write to the main file could start the pass and the test would prove
        // nothing.
        const QByteArray mainBefore = ZoteroSyncTesting::fileBytes(fixture.path);
        QSignalSpy fileChanged(fixture.watcher(), &QFileSystemWatcher::fileChanged);
        QSignalSpy folderChanged(fixture.watcher(), &QFileSystemWatcher::directoryChanged);
        QSignalSpy started(fixture.sync.data(), &ZoteroSync::syncStarted);
        QVERIFY(fixture.database->exec(
                QStringLiteral("UPDATE items SET clientDateModified = ? WHERE itemID = 1"),
                {zoteroSyncLaterModification()}));
        QCOMPARE(ZoteroSyncTesting::fileBytes(fixture.path), mainBefore);
        // Either notice will do, since a write to the log may be reported for a watched file or
        // for the folder around it.
        QTRY_VERIFY_WITH_TIMEOUT(!fileChanged.isEmpty() || !folderChanged.isEmpty(),
                                 TestTime::scaled(5000));
        QTest::qWait(50);
        // Covers both delays a pass can leave behind in these tests, 5 and 10 seconds.
        fixture.now += 10000;
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, TestTime::scaled(5000));
        QVERIFY(QSignalSpy(fixture.sync.data(), &ZoteroSync::syncFinished)
                        .wait(TestTime::scaled(20000)));
    }

    // Opening a FIFO for reading blocks until a writer opens the other end. An import that simply
    // opened this attachment would never return, and the pass would never end.
    void fifoAttachmentDoesNotHoldThePass()
    {
        ZoteroSyncFixture fixture;
        ZoteroTestItem item = zoteroSyncItem(1, "Quiet lakes of the north");
        // Given no contents, so that the name is free: mkfifo fails when something already stands
        // at the path.
        item.attachments = {zoteroTestAttachment(11, "AAAA1111", "fifo.pdf")};
        fixture.write({}, {item});
        const QString fifo = fixture.database->storageFolder() + "/AAAA1111/fifo.pdf";
        QVERIFY(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Should a read wait on the FIFO, a writer that comes and goes lets
        // it end, so that a failure does not hang the tests.
        struct Release
        {
            QString path;
            ~Release()
            {
                // Runs on each way out of the test, also when a failed check returns early, and
                // before the fixture and its sync are destroyed, since it is declared after them.
                // With O_NONBLOCK the open fails at once if nobody is reading, so the helper
                // cannot block itself; if a reader is waiting, the open releases it and the close
                // gives it the end of the file.
                const int descriptor
                        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (descriptor >= 0)
                    ::close(descriptor);
            }
        } release {fifo};
        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(fixture.enable(), 1);
        // A blocked pass would use up the 20 seconds of enable() and give -1. This tighter limit
        // also catches a read that gets free, but late.
        QVERIFY(timer.elapsed() < TestTime::scaled(10000));
        QVERIFY(fixture.titled("Quiet lakes of the north")->files().isEmpty());
        // The attachment is left out of the document, and the log has to name its path so that the
        // user can find out why.
        QVERIFY2(log.text().contains(fifo), qPrintable(log.text()));
    }
};

CORVANTA_TEST_CLASS(ZoteroSyncTimingTest)
CORVANTA_TEST_CLASS(ZoteroSyncPassTest)
CORVANTA_TEST_CLASS(ZoteroSyncCancelTest)
CORVANTA_TEST_CLASS(ZoteroSyncChangesTest)

#include "tst_ZoteroSync.moc"
