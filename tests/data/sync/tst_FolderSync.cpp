#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "data/sync/ScriptedSync.h"
#include "data/sync/FreshGroupServices.h"
#include "data/sync/StepReportDriver.h"
#include "data/sync/SyncedLibrary.h"

#include "data/sync/LeavingOutSteps.h"

#include "data/DataCleaner.h"
#include "data/DocumentFolderMapper.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/ModifyFoldersSyncActionImpl.h"
#include "data/sync/SyncAction.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "network/NetworkAccess.h"
#include "services/database/IDatabaseService.h"
#include "services/features/FeatureService.h"
#include "services/groups/GroupService.h"
#include "services/profile/ProfileService.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace {

// The store's own connection, for reading what reached the file.
using SyncedLibrary::LibraryFile;

// ---- What a kill leaves on disk ---------------------------------------------

// The library file and its write-ahead log as they stand; the index of the
// log is left out, as it is rebuilt from the log.
void copyLibraryFiles(const QString &from, const QString &to)
{
    const QDir source(from);
    QDir target(to);
    for (const QString &name : target.entryList(QDir::Files))
        target.remove(name);
    for (const QString &name : source.entryList(QDir::Files)) {
        if (!name.endsWith(QLatin1String("-shm")))
            QFile::copy(source.filePath(name), target.filePath(name));
    }
}

// A copy of the library after each commit of the store's connection, as a
// kill right after that commit would leave it.
class CommitSnapshots
{
public:
    CommitSnapshots(RemoteDataStore *store, const QString &libraryDir)
        : m_handle(LibraryFile::database(store)->sqliteDatabaseHandle())
        , m_libraryDir(libraryDir)
    {
        sqlite3_wal_hook(m_handle, &CommitSnapshots::committed, this);
    }
    ~CommitSnapshots() { stop(); }

    // Back to the connection's own checkpoints.
    void stop()
    {
        if (m_handle)
            sqlite3_wal_autocheckpoint(m_handle, 1000);
        m_handle = nullptr;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> snapshots;
    // Runs at each commit, after the copy.
    std::function<void()> onCommit;

private:
    static int committed(void *self, sqlite3 *, const char *, int)
    {
        auto *commits = static_cast<CommitSnapshots *>(self);
        commits->snapshots.push_back(std::make_unique<QTemporaryDir>());
        copyLibraryFiles(commits->m_libraryDir, commits->snapshots.back()->path());
        if (commits->onCommit)
            commits->onCommit();
        return SQLITE_OK;
    }

    sqlite3 *m_handle;
    QString m_libraryDir;
};

// A synced library file and the web service, with the folder steps of the
// personal library built by the program's factory and run one at a time.
struct FolderLibrary
{
    FolderLibrary()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        open();
    }
    ~FolderLibrary() { close(); }

    // The store's own sync runs the steps of `syncSteps` when given.
    void open(const QSharedPointer<SyncActionFactory> &syncSteps = {})
    {
        close();
        store.reset(new RemoteDataStore(dir.path(), account, nullptr, {}, syncSteps));
        factory.setParameters(store->syncTokenMapper(), nullptr, store.data(), store.data(), {},
                              store.data(), store.data(), {}, nullptr, store.data(), store.data());
    }
    void close()
    {
        store.reset();
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }
    // Opens the library as a kill left it in the copy.
    void reopenFrom(const QString &copy)
    {
        close();
        copyLibraryFiles(copy, dir.path());
        open();
    }

    // Runs one step and gives its reports; `during` runs right after the
    // step started, before any answer arrived.
    QStringList run(SynchronizeJob::Action action, const std::function<void()> &during = {})
    {
        StepReportDriver driver;
        SyncAction *step = factory.createSyncAction(action, &driver, QString());
        if (!step)
            return {"no step"};
        step->setInProgress(true);
        step->start();
        if (during)
            during();
        if (!driver.waitForReport())
            return {"no report"};
        return driver.reports;
    }
    // The folder and link steps of a sync, one after the other; their
    // reports in order.
    QStringList syncFoldersAndLinks()
    {
        QStringList reports;
        for (SynchronizeJob::Action step :
             {SynchronizeJob::GetFolders, SynchronizeJob::CreateRemoveAndModifyFolders,
              SynchronizeJob::RemoveDocumentsFromFolders, SynchronizeJob::PutDocumentsIntoFolders,
              SynchronizeJob::GetDocumentsInFolders})
            reports += run(step);
        return reports;
    }
    QStringList download()
    {
        // One after the other: the operands of + may run in any order.
        QStringList reports = run(SynchronizeJob::GetFolders);
        reports += run(SynchronizeJob::GetDocumentsInFolders);
        return reports;
    }

    Group *personal() const { return store->groupFromRemoteUuid(QString()); }
    FolderSyncMap *map() const { return store->folderSyncMap(); }
    int id(Folder *folder) const { return store->idFromFolder(folder); }
    RemoteEnums::RemoteStatusType status(Folder *folder) const { return map()->status(id(folder)); }

    Folder *add(const QString &name, Folder *parent = nullptr)
    {
        auto *folder = new Folder(name, nullptr, personal(), nullptr, false);
        personal()->addFolder(folder);
        if (parent)
            parent->addChild(folder);
        return folder;
    }
    // A folder known to both sides.
    Folder *addSynced(const QString &name, const QString &uuid, Folder *parent = nullptr)
    {
        QVariantMap record {{"id", uuid}, {"name", name}};
        if (parent)
            record.insert("parent_id", map()->serverUuid(id(parent)));
        service.putFolder(record);
        Folder *folder = add(name, parent);
        map()->createCommitted(id(folder), uuid, version(uuid));
        return folder;
    }
    quint64 version(const QString &uuid) const
    {
        return quint64(QDateTime::fromString(
                               service.folders().value(uuid).record.value("modified").toString(),
                               Qt::ISODateWithMs)
                               .toMSecsSinceEpoch());
    }

    Folder *named(const QString &name) const
    {
        Folder *found = nullptr;
        for (Folder *folder : personal()->allFolders()) {
            if (folder->name() == name) {
                if (found)
                    return nullptr; // twice is as wrong as never
                found = folder;
            }
        }
        return found;
    }
    Folder *byUuid(const QString &uuid) const { return store->folderFromRemoteUuid(uuid); }
    QString serverName(const QString &uuid) const
    {
        return service.folders().value(uuid).record.value("name").toString();
    }

    Document::Pointer addDocument(const QString &uuid)
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, uuid);
        personal()->addDocuments({document});
        store->linkLocalServerDocumentIds(store->idFromDocument(document), uuid, false);
        return document;
    }
    // The links of the folder as "<document uuid>:<status>", in uuid order.
    QStringList links(Folder *folder) const
    {
        store->commitAutoTransaction();
        QStringList result;
        SqlQuery query(LibraryFile::database(store.data()), nullptr);
        query.prepare("SELECT documentId, status FROM DocumentFolders WHERE folderId = :id");
        query.bindValue(":id", id(folder));
        query.exec();
        while (query.next())
            result.append(store->remoteUuidFromDocumentLocalId(query.value(0).toInt()) + ":"
                          + query.value(1).toString());
        result.sort();
        return result;
    }

    // A statement on the store's own connection, after its pending writes.
    void execute(const QString &sql) const
    {
        store->commitAutoTransaction();
        QVERIFY(SqliteUtils::exec(LibraryFile::database(store.data()), sql));
    }
    int count(const char *sql) const
    {
        store->commitAutoTransaction();
        return SqliteUtils::queryResultOneData(LibraryFile::database(store.data()),
                                               QString::fromLatin1(sql))
                .toInt();
    }
    // A full sync through the store's own sync manager; true when it
    // succeeded.
    bool sync()
    {
        QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
        store->sync(SyncManager::FullSync);
        if (finished.isEmpty() && !finished.wait(TestTime::scaled(60000)))
            return false;
        QTest::qWait(30);
        return store->syncManager()->syncSucceeded();
    }

    QTemporaryDir dir;
    Account account;
    StatefulWebService service;
    QScopedPointer<RemoteDataStore> store;
    DefaultSyncActionFactory factory;
};

QVariantMap folderRecord(const QString &id, const QString &name, const QString &parent = {})
{
    QVariantMap record {{"id", id}, {"name", name}};
    if (!parent.isEmpty())
        record.insert("parent_id", parent);
    return record;
}

QVariantMap body(const QString &call)
{
    return JsonUtils::parseObject(call.mid(call.indexOf('{')));
}

// Changes of a new folder "New" inside "p1", with the name and "parent_id"
// the server is to hold afterwards.
void folderChangeRows()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::newRow("renamed") << "rename"
                             << "Newer"
                             << "p1";
    QTest::newRow("moved to the top") << "top"
                                      << "New"
                                      << "root";
    QTest::newRow("moved elsewhere") << "other"
                                     << "New"
                                     << "o1";
}

void changeFolder(Folder *folder, const QString &change, Folder *other)
{
    if (change == "rename")
        folder->setName("Newer");
    else if (change == "top")
        folder->setParentFolder(nullptr);
    else if (change == "other" || change == "new")
        folder->setParentFolder(other);
    else
        folder->remove();
}

} // namespace

class FolderSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // ---- Download ---------------------------------------------------------

    void downloadPagesThroughTheGroupsFolders_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("markers");
        // The request layer leaves out the first page's empty marker.
        QTest::newRow("a full page") << 200 << QStringList {"<none>", "f200"};
        QTest::newRow("none") << 0 << QStringList {"<none>"};
    }

    void downloadPagesThroughTheGroupsFolders()
    {
        QFETCH(int, count);
        QFETCH(QStringList, markers);
        FolderLibrary l;
        for (int i = 1; i <= count; ++i)
            l.service.putFolder(folderRecord(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')),
                                             QStringLiteral("Folder %1").arg(i)));
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.service.folderListingMarkers, markers);
        QCOMPARE(l.personal()->allFolders().size(), count);
        if (count) {
            QCOMPARE(l.byUuid("f077")->name(), QStringLiteral("Folder 77"));
            QCOMPARE(l.status(l.byUuid("f077")), RemoteEnums::ObjectUnchanged);
        }
    }

    void downloadTakesTheVersionFromTheNewestTime_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<qint64>("version");
        QTest::newRow("modified") << "2024-01-01T00:00:00.000Z"
                                  << "2024-02-01T00:00:00.000Z" << qint64(1706745600000);
        QTest::newRow("created only") << "2024-01-01T00:00:00.000Z"
                                      << "" << qint64(1704067200000);
        QTest::newRow("neither") << ""
                                 << "" << qint64(0);
    }

    void downloadTakesTheVersionFromTheNewestTime()
    {
        QFETCH(QString, created);
        QFETCH(QString, modified);
        QFETCH(qint64, version);
        FolderLibrary l;
        l.service.putFolder(
                {{"id", "f1"}, {"name", "A"}, {"created", created}, {"modified", modified}});
        QCOMPARE(l.download(), (QStringList {"done", "done"}));
        QCOMPARE(l.map()->clientVersion(l.id(l.byUuid("f1"))), quint64(version));
    }

    void listingFailures_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("report");
        QTest::newRow("folders gone") << int(SynchronizeJob::GetFolders) << 404 << "restart:";
        QTest::newRow("folders failing") << int(SynchronizeJob::GetFolders) << 500 << "failed";
        QTest::newRow("folder documents failing")
                << int(SynchronizeJob::GetDocumentsInFolders) << 404 << "failed";
    }

    void listingFailures()
    {
        QFETCH(int, action);
        QFETCH(int, status);
        QFETCH(QString, report);
        FolderLibrary l;
        l.addSynced("Folder", "f1");
        l.service.changeFolder("f1", {});
        if (action == SynchronizeJob::GetDocumentsInFolders) {
            QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
            l.service.fault(StatefulWebService::folderDocumentsPath("f1"), 1,
                            ApiTestEnvironment::json(status, QVariantMap()));
        } else {
            l.service.fault(StatefulWebService::foldersPath(), 1,
                            ApiTestEnvironment::json(status, QVariantMap()));
        }
        const QStringList reports = l.run(SynchronizeJob::Action(action));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).startsWith(report), qPrintable(reports.at(0)));
        // Nothing was taken over: the folder is as it was.
        QCOMPARE(l.named("Folder"), l.byUuid("f1"));
    }

    // The service answers the second request with the first page again:
    // the step fails with a clear error instead of taking the page twice
    // (or asking for ever), and the folder is left as it was.
    void repeatedPageFailsTheListing_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("folders") << int(SynchronizeJob::GetFolders);
        QTest::newRow("folder documents") << int(SynchronizeJob::GetDocumentsInFolders);
    }

    void repeatedPageFailsTheListing()
    {
        QFETCH(int, action);
        FolderLibrary l;
        l.addSynced("Folder", "f1");
        l.service.putFolder({{"id", "f1"}, {"name", "Folder"}}, {"d1"});
        QByteArray path = StatefulWebService::foldersPath();
        QVariantList firstPage {QVariantMap {{"id", "f1"},
                                             {"name", "Folder"},
                                             {"client_data", QString()},
                                             {"created", "2026-01-01T00:00:00.000Z"},
                                             {"modified", "2026-01-01T00:00:00.000Z"}}};
        if (action == SynchronizeJob::GetDocumentsInFolders) {
            QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
            path = StatefulWebService::folderDocumentsPath("f1");
            firstPage = {QVariantMap {{"id", "d1"}}};
        }
        l.service.fault(path, 2, ApiTestEnvironment::json(200, firstPage));
        const QStringList reports = l.run(SynchronizeJob::Action(action));
        QCOMPARE(reports, QStringList {"failed"});
        QCOMPARE(l.service.api.server.requestsTo(path).size(), 2);
        QCOMPARE(l.named("Folder"), l.byUuid("f1"));
    }

    void unchangedVersionLeavesTheFolderAlone()
    {
        FolderLibrary l;
        Folder *parent = l.addSynced("Parent", "p1");
        Folder *folder = l.addSynced("Mine", "f1");
        const QString modified
                = l.service.folders().value("f1").record.value("modified").toString();
        l.service.changeFolder("f1",
                               {{"name", "Theirs"},
                                {"parent_id", "p1"},
                                {"client_data", "{\"sync_files\":\"nosync\"}"},
                                {"modified", modified}});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(folder->name(), QStringLiteral("Mine"));
        QCOMPARE(folder->parentFolder(), static_cast<Folder *>(nullptr));
        QVERIFY(folder->syncPolicy() != SyncedFilter::SyncNoFiles);
        QVERIFY(l.store->foldersPendingUpdate().isEmpty());

        // With a new time every change comes in.
        l.service.changeFolder("f1", {});
        QCOMPARE(l.download(), (QStringList {"done", "done"}));
        QCOMPARE(folder->name(), QStringLiteral("Theirs"));
        QCOMPARE(folder->parentFolder(), parent);
        QCOMPARE(folder->syncPolicy(), SyncedFilter::SyncNoFiles);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.map()->clientVersion(l.id(folder)), l.version("f1"));
    }

    void newFoldersComeInParentsFirst()
    {
        FolderLibrary l;
        // Listed in id order: the child before its parent.
        l.service.putFolder(folderRecord("a-child", "Child", "b-parent"));
        l.service.putFolder({{"id", "b-parent"},
                             {"name", "Parent"},
                             {"client_data", "{\"sync_files\":\"nosync\"}"}});
        l.service.putFolder({{"id", "c-plain"}, {"name", "Plain"}, {"client_data", ""}});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        Folder *parent = l.byUuid("b-parent");
        QVERIFY(parent);
        QCOMPARE(l.byUuid("a-child")->parentFolder(), parent);
        QCOMPARE(parent->syncPolicy(), SyncedFilter::SyncNoFiles);
        QCOMPARE(l.byUuid("c-plain")->syncPolicy(), SyncedFilter::SyncAllFiles);
        for (const char *uuid : {"a-child", "b-parent", "c-plain"})
            QCOMPARE(l.status(l.byUuid(uuid)), RemoteEnums::ObjectUnchanged);
        // Taking them over is no local change.
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QVERIFY(l.service.folderCalls.isEmpty());
    }

    // Levels: top-level folders first, then their children; folders no
    // listed parent leads to make up a last level, so the building ends.
    void buildFolderTree_data()
    {
        QTest::addColumn<QStringList>("folders"); // "uuid<parent"
        QTest::addColumn<QString>("levels");
        QTest::newRow("flat") << QStringList {"a<", "b<"} << "b a";
        QTest::newRow("child listed first") << QStringList {"c<p", "p<"} << "p | c";
        QTest::newRow("three deep") << QStringList {"g<c", "c<p", "p<"} << "p | c | g";
        QTest::newRow("unknown parent") << QStringList {"a<", "x<gone"} << "a | x";
        QTest::newRow("cycle") << QStringList {"a<", "c1<c2", "c2<c1"} << "a | c1 c2";
        QTest::newRow("nothing") << QStringList {} << "";
    }

    void buildFolderTree()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, levels);
        QList<RemoteFolder> input;
        for (const QString &entry : folders) {
            RemoteFolder folder;
            folder.remoteUuid = entry.section('<', 0, 0);
            folder.parentRemoteUuid = entry.section('<', 1);
            input.append(folder);
        }
        QStringList out;
        for (const QList<RemoteFolder> &level : RemoteDataStore::buildFolderTree(input)) {
            QStringList uuids;
            for (const RemoteFolder &folder : level)
                uuids.append(folder.remoteUuid);
            out.append(uuids.join(' '));
        }
        QCOMPARE(out.join(" | "), levels);
    }

    void foldersWithoutListedParentDoNotStopTheDownload()
    {
        FolderLibrary l;
        l.service.putFolder(folderRecord("a", "Kept"));
        l.service.putFolder(folderRecord("c1", "Loop one", "c2"));
        l.service.putFolder(folderRecord("c2", "Loop two", "c1"));
        l.service.putFolder(folderRecord("x", "Orphan", "gone"));
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QVERIFY(l.named("Kept"));
        for (const char *name : {"Loop one", "Loop two", "Orphan"})
            QVERIFY2(!l.named(name), name);
    }

    void folderDeletedLocallyIsNotCreatedAgain()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Gone", "f1");
        folder->remove();
        QVERIFY(l.map()->isRemoved("f1"));
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QVERIFY(!l.named("Gone"));
        // The deletion is sent next.
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QCOMPARE(l.service.folderCalls, QStringList {"DELETE f1"});
        QVERIFY(!l.map()->isRemoved("f1"));
        QVERIFY(l.service.folders().isEmpty());
    }

    void foldersGoneFromTheServerGoLocally()
    {
        FolderLibrary l;
        Folder *kept = l.addSynced("Kept", "f1");
        l.addSynced("Gone", "f2");
        Folder *created = l.add("Not sent yet");
        l.service.deleteFolder("f2");
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QVERIFY(!l.named("Gone"));
        QVERIFY(!l.map()->isRemoved("f2"));
        QCOMPARE(l.named("Kept"), kept);
        QCOMPARE(l.named("Not sent yet"), created);
    }

    void knownFolderMovedIntoANewServerFolderStays()
    {
        FolderLibrary l;
        Folder *moved = l.addSynced("Moved", "f1");
        Folder *child = l.addSynced("Child", "f2", moved);
        l.service.putFolder(folderRecord("n1", "New parent"));
        l.service.changeFolder("f1", {{"parent_id", "n1"}});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.byUuid("f1"), moved);
        QCOMPARE(l.byUuid("f2"), child);
        QVERIFY(l.byUuid("n1"));
        QCOMPARE(moved->parentFolder(), l.byUuid("n1"));
        QCOMPARE(child->parentFolder(), moved);
        QCOMPARE(l.status(moved), RemoteEnums::ObjectUnchanged);
        QVERIFY(!l.map()->isRemoved("f1") && !l.map()->isRemoved("f2"));
    }

    void rootParentMeansTopLevel()
    {
        FolderLibrary l;
        Folder *moved = l.addSynced("Moved to the top", "t1");
        Folder *child = l.addSynced("Child", "t2", moved);
        const Document::Pointer document = l.addDocument("d1");
        document->addToFolder(child);
        l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(document), l.id(child));
        l.service.linkDocument("t2", "d1");
        // As the upload writes a top-level place, with a later change there.
        l.service.changeFolder("t1", {{"parent_id", "root"}, {"name", "Renamed"}});
        l.service.putFolder(folderRecord("n1", "New at the top", "root"));
        QCOMPARE(l.download(), (QStringList {"done", "done"}));
        QCOMPARE(l.byUuid("t1"), moved);
        QCOMPARE(moved->name(), QStringLiteral("Renamed"));
        QVERIFY(!moved->parentFolder());
        QCOMPARE(l.byUuid("t2"), child);
        QCOMPARE(child->parentFolder(), moved);
        QCOMPARE(l.links(child), QStringList {"d1:ObjectUnchanged"});
        QVERIFY(l.byUuid("n1") && !l.byUuid("n1")->parentFolder());
        QVERIFY(!l.map()->isRemoved("t1") && !l.map()->isRemoved("t2"));
    }

    void bothSidesChangedKeepsTheLocalName()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Old", "f1");
        folder->setName("Local");
        QCOMPARE(l.status(folder), RemoteEnums::ObjectModified);
        l.service.changeFolder("f1", {{"name", "Server"}});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(folder->name(), QStringLiteral("Local"));
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QCOMPARE(l.serverName("f1"), QStringLiteral("Local"));
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    // A creation that reached the server while its answer was lost: the
    // server's folder is the local one, under its name or the temporary one.
    void unconfirmedCreationIsRecognised_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("own name") << "Reports" << QStringList();
        QTest::newRow("temporary name")
                << ".renaming Reports 1700000000000" << QStringList {"PATCH srv Reports"};
    }

    void unconfirmedCreationIsRecognised()
    {
        QFETCH(QString, serverName);
        QFETCH(QStringList, calls);
        FolderLibrary l;
        Folder *parent = l.addSynced("Parent", "p1");
        Folder *folder = l.add("Reports", parent);
        l.service.putFolder(folderRecord("srv", serverName, "p1"));
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.named("Reports"), folder);
        QCOMPARE(l.personal()->allFolders().size(), 2);
        QCOMPARE(l.map()->serverUuid(l.id(folder)), QStringLiteral("srv"));
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QStringList made;
        for (const QString &call : qAsConst(l.service.folderCalls))
            made.append(call.section(' ', 0, 1) + ' ' + body(call).value("name").toString());
        QCOMPARE(made, calls);
        QCOMPARE(l.service.folderIdsNamed("Reports"), QStringList {"srv"});
    }

    // A creation the server carried out while its answer was lost (a kill,
    // a server error, a cut connection), and a local change of the folder
    // after a restart, before the next sync: the server's folder is that
    // folder, never a second one, and the change reaches it. A deletion
    // reaches it only when no answer came at all: after a failure the
    // server's folder may as well be one made elsewhere, so it stays.
    void unconfirmedCreationChangedAfterwards_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        for (const char *answer : {"killed", "500", "cut"}) {
            const QString kind = QString::fromLatin1(answer);
            QTest::addRow("%s, renamed", answer) << kind << "rename"
                                                 << "Newer"
                                                 << "p1";
            QTest::addRow("%s, moved to the top", answer) << kind << "top"
                                                          << "New"
                                                          << "root";
            QTest::addRow("%s, moved elsewhere", answer) << kind << "other"
                                                         << "New"
                                                         << "o1";
            QTest::addRow("%s, deleted", answer) << kind << "delete"
                                                 << ""
                                                 << "";
            // Made at the top, moved into a folder not yet on the server:
            // neither has a parent uuid, yet the folder moved.
            QTest::addRow("%s, moved into a new folder", answer) << kind << "new"
                                                                 << "New"
                                                                 << "Fresh";
        }
    }

    void unconfirmedCreationChangedAfterwards()
    {
        QFETCH(QString, answer);
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        FolderLibrary l;
        l.addSynced("Old parent", "p1");
        l.addSynced("Other", "o1");
        Folder *folder = l.add("New", change == "new" ? nullptr : l.byUuid("p1"));
        // The server creates the folder; its answer does not arrive. A kill
        // leaves the library as it stood while the server worked.
        QTemporaryDir killed;
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *response) {
            if (request.method != "POST" || request.path() != StatefulWebService::foldersPath())
                return false;
            QVariantMap record = JsonUtils::parseObject(request.body);
            record.insert("id", "lost");
            l.service.putFolder(record);
            copyLibraryFiles(l.dir.path(), killed.path());
            if (answer == "cut") {
                *response = TestHttpServer::text(201, "{\"id\": \"lo", "application/json");
                response->contentLength = 1000;
            } else {
                *response = ApiTestEnvironment::json(500, QVariantMap());
            }
            return true;
        };
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"failed"});
        l.service.intercept = {};
        QVERIFY(l.service.folders().contains("lost"));
        if (answer == "killed")
            l.reopenFrom(killed.path());
        else
            l.open();
        folder = l.named("New");
        QVERIFY(folder);
        changeFolder(folder, change, change == "new" ? l.add("Fresh") : l.byUuid("o1"));

        // A sync downloads the folders before it uploads.
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        // The server holds the two old folders and, unless deleted after a
        // kill, this one once, as the library has it.
        if (change == "delete") {
            const int kept = answer == "killed" ? 2 : 3;
            QCOMPARE(l.service.folders().size(), kept);
            QCOMPARE(l.personal()->allFolders().size(), kept);
            QCOMPARE(l.byUuid("lost") != nullptr, answer != "killed");
            return;
        }
        const int held = change == "new" ? 4 : 3;
        QCOMPARE(l.service.folders().size(), held);
        QCOMPARE(l.personal()->allFolders().size(), held);
        folder = l.named(name);
        QVERIFY(folder);
        const QString uuid = l.map()->serverUuid(l.id(folder));
        QCOMPARE(l.service.folderIdsNamed(name), QStringList {uuid});
        // A parent made in this sync is named by the uuid it got.
        const QString parentUuid
                = change == "new" ? l.map()->serverUuid(l.id(l.named(parent))) : parent;
        QVERIFY(!parentUuid.isEmpty());
        QCOMPARE(l.service.folders().value(uuid).record.value("parent_id").toString(), parentUuid);
        if (change == "new")
            QCOMPARE(folder->parentFolder(), l.named(parent));
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    // A kill cut off a creation's answer; the server may or may not have
    // made the folder. Before the next listing another client makes a
    // folder of its own in the same group and files a document in it. Only
    // the server's copy of the lost creation may be taken for it: the other
    // folder and its link stay, whether the local folder was deleted since
    // or kept.
    void lostCreationTakesNoOtherFolderOfTheGroup_data()
    {
        QTest::addColumn<bool>("serverMadeIt");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("made on the server, deleted here") << true << true;
        QTest::newRow("never made, deleted here") << false << true;
        QTest::newRow("made on the server, kept here") << true << false;
        QTest::newRow("never made, kept here") << false << false;
    }

    void lostCreationTakesNoOtherFolderOfTheGroup()
    {
        QFETCH(bool, serverMadeIt);
        QFETCH(bool, deleted);
        FolderLibrary l;
        l.addSynced("Parent", "p1");
        l.addDocument("d1");
        l.add("New", l.byUuid("p1"));
        QTemporaryDir killed;
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *response) {
            if (request.method != "POST" || request.path() != StatefulWebService::foldersPath())
                return false;
            if (serverMadeIt) {
                QVariantMap record = JsonUtils::parseObject(request.body);
                record.insert("id", "lost");
                l.service.putFolder(record);
            }
            copyLibraryFiles(l.dir.path(), killed.path());
            *response = ApiTestEnvironment::json(500, QVariantMap());
            return true;
        };
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"failed"});
        l.service.intercept = {};
        l.reopenFrom(killed.path());
        Folder *folder = l.named("New");
        QVERIFY(folder);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectCreated);
        if (deleted)
            folder->remove();

        l.service.putFolder(folderRecord("elsewhere", "Another", "p1"), {"d1"});
        for (int sync = 1; sync <= 2; ++sync)
            QCOMPARE(l.syncFoldersAndLinks(), QStringList({"done", "done", "done", "done", "done"}));

        // The other client's folder, as it made it, on both sides.
        QVERIFY(l.service.folders().contains("elsewhere"));
        QCOMPARE(l.serverName("elsewhere"), QStringLiteral("Another"));
        QCOMPARE(l.service.folders().value("elsewhere").record.value("parent_id").toString(),
                 QStringLiteral("p1"));
        QCOMPARE(l.service.folders().value("elsewhere").documents, QStringList {"d1"});
        Folder *other = l.byUuid("elsewhere");
        QVERIFY(other);
        QCOMPARE(other, l.named("Another"));
        QCOMPARE(other->parentFolder(), l.byUuid("p1"));
        QCOMPARE(l.links(other), QStringList {"d1:ObjectUnchanged"});

        // The lost creation: gone from the server with the local folder,
        // else one server folder for it.
        if (deleted) {
            QVERIFY(!l.named("New"));
            QVERIFY(l.service.folderIdsNamed("New").isEmpty());
            QCOMPARE(l.service.folders().size(), 2);
            return;
        }
        folder = l.named("New");
        QVERIFY(folder);
        const QStringList served = l.service.folderIdsNamed("New");
        QCOMPARE(served.size(), 1);
        QCOMPARE(l.map()->serverUuid(l.id(folder)), served.first());
        if (serverMadeIt)
            QCOMPARE(served.first(), QStringLiteral("lost"));
        QCOMPARE(l.service.folders().size(), 3);
    }

    // A kill at any moment of a creation (before its request left, after
    // the server made the folder but before the answer came, after the
    // answer but before the library wrote it down), the folder then deleted
    // here or kept, and another client's folder of the same name and place:
    // that folder is never deleted nor taken for the lost creation, also
    // when the next sync is killed at any of its commits.
    void anotherClientsSameNamedFolderOutlivesEveryKill_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted here") << true;
        QTest::newRow("kept here") << false;
    }

    void anotherClientsSameNamedFolderOutlivesEveryKill()
    {
        QFETCH(bool, deleted);
        FolderLibrary l;
        l.addSynced("Parent", "p1");
        l.addDocument("d1");
        l.add("Shared name", l.byUuid("p1"));
        l.store->commitAutoTransaction();
        std::vector<std::unique_ptr<QTemporaryDir>> moments;
        moments.push_back(std::make_unique<QTemporaryDir>());
        copyLibraryFiles(l.dir.path(), moments.front()->path());

        // The creation's step, with the library file after each commit and
        // the commit count when the server made the folder.
        std::size_t madeAt = 0;
        QVariantMap made;
        std::unique_ptr<CommitSnapshots> commits(new CommitSnapshots(l.store.data(), l.dir.path()));
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *) {
            if (request.method == "POST" && request.path() == StatefulWebService::foldersPath()) {
                madeAt = commits->snapshots.size();
                made = JsonUtils::parseObject(request.body);
            }
            return false;
        };
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        l.service.intercept = {};
        commits->stop();
        QVERIFY(!made.isEmpty());
        const QString ownId = l.service.folderIdsNamed("Shared name").value(0);
        made = l.service.folders().value(ownId).record;
        for (auto &snapshot : commits->snapshots)
            moments.push_back(std::move(snapshot));
        commits.reset();

        for (std::size_t moment = 0; moment < moments.size(); ++moment) {
            // The server as it stood at that moment, and another client's
            // folder of the same name and place with a document in it.
            for (const QString &id : l.service.folders().keys()) {
                if (id != QLatin1String("p1"))
                    l.service.deleteFolder(id);
            }
            if (moment > madeAt)
                l.service.putFolder(made);
            l.service.putFolder(folderRecord("elsewhere", "Shared name", "p1"), {"d1"});
            l.reopenFrom(moments.at(moment)->path());
            Folder *own = l.named("Shared name");
            QVERIFY(own);
            // Before its request left, a kept folder takes one of its name
            // and place, as any folder never sent does.
            const bool unsent = l.status(own) == RemoteEnums::ObjectCreated
                    && l.map()->clientVersion(l.id(own)) == 0;
            if (deleted)
                own->remove();
            l.store->commitAutoTransaction();
            QTemporaryDir beforeSync;
            copyLibraryFiles(l.dir.path(), beforeSync.path());

            // The next sync, killed after each of its commits in turn (the
            // server as it stood then), then whole syncs.
            using ServerFolders = QMap<QString, WebServiceLibrary::StoredFolder>;
            std::vector<ServerFolders> served;
            commits.reset(new CommitSnapshots(l.store.data(), l.dir.path()));
            commits->onCommit = [&] { served.push_back(l.service.folders()); };
            QCOMPARE(l.syncFoldersAndLinks(),
                     QStringList({"done", "done", "done", "done", "done"}));
            commits->stop();
            std::vector<std::unique_ptr<QTemporaryDir>> syncMoments = std::move(commits->snapshots);
            commits.reset();
            for (std::size_t kill = 0; kill <= syncMoments.size(); ++kill) {
                const QString state = QStringLiteral("moment %1 of %2, next sync killed at %3 of %4")
                                              .arg(moment)
                                              .arg(moments.size())
                                              .arg(kill)
                                              .arg(syncMoments.size());
                if (kill < syncMoments.size()) {
                    for (const QString &id : l.service.folders().keys())
                        l.service.deleteFolder(id);
                    for (const auto &stored : served.at(kill))
                        l.service.putFolder(stored.record, stored.documents);
                    l.reopenFrom(syncMoments.at(kill)->path());
                }

                for (int sync = 1; sync <= 2; ++sync)
                    QVERIFY2(l.syncFoldersAndLinks()
                                     == QStringList({"done", "done", "done", "done", "done"}),
                             qPrintable(state));
                QVERIFY2(l.service.folders().contains("elsewhere"), qPrintable(state));
                QVERIFY2(l.service.folders().value("elsewhere").documents
                                 == QStringList {"d1"},
                         qPrintable(state));
                Folder *other = l.byUuid("elsewhere");
                QVERIFY2(other && other->parentFolder() == l.byUuid("p1"), qPrintable(state));
                // The library's own folder: once on the server while kept
                // (or the other one, taken before its request left), gone
                // from it when deleted.
                // (Its name on the server may still be the temporary one a
                // killed upload gave it: that is no concern here.)
                QStringList ownServed = l.service.folders().keys();
                ownServed.removeOne(QStringLiteral("elsewhere"));
                ownServed.removeOne(QStringLiteral("p1"));
                const bool separate = !deleted && !unsent;
                QStringList held;
                for (Folder *folder : l.personal()->allFolders())
                    held.append(folder->name() + QLatin1Char('=')
                                + l.map()->serverUuid(l.id(folder)));
                for (auto it = l.service.folders().cbegin(); it != l.service.folders().cend(); ++it)
                    held.append(QStringLiteral("server:") + it.key() + QLatin1Char('=')
                                + it->record.value("name").toString());
                QVERIFY2(ownServed.size() == (separate ? 1 : 0),
                         qPrintable(state + QStringLiteral(": ") + held.join(' ')));
                QVERIFY2(l.personal()->allFolders().size() == (separate ? 3 : 2),
                         qPrintable(state + QStringLiteral(": ") + held.join(' ')));
                if (separate)
                    QVERIFY2(l.byUuid(ownServed.value(0)), qPrintable(state));
            }
            if (moment + 1 < moments.size())
                l.reopenFrom(beforeSync.path());
        }
    }

    // The mark of a creation is in the library file by the time the request
    // leaves the program, so that a kill from then on cannot lose it: the
    // file as it stands when the network layer takes the request and when
    // the service receives it.
    void creationMarkIsOnDiskBeforeTheRequestLeaves_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("request leaving") << "leaving";
        QTest::newRow("request arriving") << "arriving";
    }

    void creationMarkIsOnDiskBeforeTheRequestLeaves()
    {
        QFETCH(QString, moment);
        FolderLibrary l;
        l.addSynced("Parent", "p1");
        l.add("New", l.byUuid("p1"));
        QTemporaryDir copy;
        int copies = 0;
        const auto takeCopy = [&] {
            copyLibraryFiles(l.dir.path(), copy.path());
            ++copies;
        };
        const QMetaObject::Connection leaving = QObject::connect(
                NetworkAccess::sharedNetworkAccess(), &NetworkAccess::urlRequested,
                [&](const QUrl &url) {
                    if (moment == "leaving" && url.path() == StatefulWebService::foldersPath())
                        takeCopy();
                });
        quint64 sentToken = 0;
        l.service.intercept
                = [&](const TestHttpServer::Request &request, TestHttpServer::Response *) {
                      if (request.method != "POST"
                          || request.path() != StatefulWebService::foldersPath())
                          return false;
                      if (moment == "arriving")
                          takeCopy();
                      // The creation carries the token the library keeps.
                      sentToken = JsonUtils::parseObject(JsonUtils::parseObject(request.body)
                                                                 .value("client_data")
                                                                 .toString())
                                          .value("dorazer_creation")
                                          .toString()
                                          .toULongLong();
                      return false; // the service makes the folder as usual
                  };
        const QStringList reports = l.run(SynchronizeJob::CreateRemoveAndModifyFolders);
        QObject::disconnect(leaving);
        l.service.intercept = {};
        QCOMPARE(reports, QStringList {"done"});
        QCOMPARE(copies, 1);

        l.reopenFrom(copy.path());
        Folder *folder = l.named("New");
        QVERIFY(folder);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectCreated);
        QVERIFY(sentToken != 0);
        QCOMPARE(l.map()->clientVersion(l.id(folder)), sentToken);
    }

    // A creation the server refused made nothing there: a folder of the
    // same name and place made elsewhere is not taken for it, neither while
    // the folder is here nor after it was deleted.
    void refusedCreationIsNotLookedForOnTheServer_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("kept") << false;
        QTest::newRow("deleted") << true;
    }

    void refusedCreationIsNotLookedForOnTheServer()
    {
        QFETCH(bool, deleted);
        FolderLibrary l;
        Folder *folder = l.add("Shared name");
        l.service.fault(StatefulWebService::foldersPath(), 1,
                        ApiTestEnvironment::json(400, QVariantMap()));
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"failed"});
        folder->setName("Renamed");
        if (deleted)
            folder->remove();
        l.service.putFolder(folderRecord("elsewhere", "Shared name"));
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QVERIFY(l.service.folders().contains("elsewhere"));
        QCOMPARE(l.byUuid("elsewhere"), l.named("Shared name"));
        QCOMPARE(l.service.folderIdsNamed("Renamed").size(), deleted ? 0 : 1);
    }

    // A creation that failed with a server error or a cut connection, then
    // the folder deleted here: a folder of the same name and place that
    // another client makes cannot be told from the lost creation, so it is
    // not deleted, and neither are its links.
    void failedCreationOfADeletedFolderLeavesAFolderMadeElsewhere_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("announcedLength");
        QTest::addColumn<QString>("deletion");
        QTest::newRow("500, deleted afterwards") << 500 << -1 << "after";
        QTest::newRow("503, deleted after a restart") << 503 << -1 << "restart";
        QTest::newRow("cut connection, deleted afterwards") << 201 << 1000 << "after";
        QTest::newRow("cut connection, deleted after a restart") << 201 << 1000 << "restart";
        QTest::newRow("500, deleted during the request") << 500 << -1 << "during";
        QTest::newRow("cut connection, deleted during the request") << 201 << 1000 << "during";
    }

    void failedCreationOfADeletedFolderLeavesAFolderMadeElsewhere()
    {
        QFETCH(int, status);
        QFETCH(int, announcedLength);
        QFETCH(QString, deletion);
        FolderLibrary l;
        l.addSynced("Parent", "p1");
        l.addDocument("d1");
        Folder *folder = l.add("Shared name", l.byUuid("p1"));
        TestHttpServer::Response failure
                = TestHttpServer::text(status, "{\"id\": \"x", "application/json");
        failure.contentLength = announcedLength;
        l.service.fault(StatefulWebService::foldersPath(), 1, failure);
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders,
                       [&] {
                           if (deletion == "during")
                               folder->remove();
                       }),
                 QStringList {"failed"});
        if (deletion == "restart") {
            l.open();
            folder = l.named("Shared name");
            QVERIFY(folder);
        }
        if (deletion != "during")
            folder->remove();
        QVERIFY(!l.named("Shared name"));

        // Another client makes the same folder and files a document in it.
        l.service.putFolder(folderRecord("elsewhere", "Shared name", "p1"), {"d1"});
        for (int sync = 1; sync <= 2; ++sync)
            QCOMPARE(l.syncFoldersAndLinks(), QStringList({"done", "done", "done", "done", "done"}));
        QVERIFY(l.service.folders().contains("elsewhere"));
        QCOMPARE(l.service.folders().value("elsewhere").documents, QStringList {"d1"});
        QCOMPARE(l.service.folderIdsNamed("Shared name"), QStringList {"elsewhere"});
        Folder *taken = l.byUuid("elsewhere");
        QVERIFY(taken);
        QCOMPARE(taken, l.named("Shared name"));
        QCOMPARE(taken->parentFolder(), l.byUuid("p1"));
        QCOMPARE(l.links(taken), QStringList {"d1:ObjectUnchanged"});
        QVERIFY(l.store->documentFromRemoteUuid("d1")->folders().contains(taken));
    }

    // ---- Upload -----------------------------------------------------------

    void uploadSendsParentsFirst()
    {
        FolderLibrary l;
        Folder *synced = l.addSynced("Synced", "s1");
        Folder *syncedChild = l.addSynced("Synced child", "s2", synced);
        Folder *parent = l.add("New parent");
        Folder *child = l.add("New child", parent);
        l.addSynced("Deleted", "d1")->remove();
        syncedChild->setName("Renamed child");
        synced->setName("Renamed");

        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        const QStringList calls = l.service.folderCalls;
        QCOMPARE(calls.size(), 5);
        // Top-level folders in list order, then sub-folders, the deletion last.
        QVERIFY2(calls.at(0).startsWith("PATCH s1 "), qPrintable(calls.join('\n')));
        QVERIFY(calls.at(1).startsWith("POST "));
        QVERIFY(calls.at(2).startsWith("PATCH s2 "));
        QVERIFY(calls.at(3).startsWith("POST "));
        QCOMPARE(calls.at(4), QStringLiteral("DELETE d1"));

        const QVariantMap modifiedTop = body(calls.at(0));
        QCOMPARE(modifiedTop.value("parent_id").toString(), QStringLiteral("root"));
        QCOMPARE(modifiedTop.value("name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(JsonUtils::parseObject(modifiedTop.value("client_data").toString()),
                 (QVariantMap {{"sync_files", "sync"}}));
        const QVariantMap createdTop = body(calls.at(1));
        QVERIFY(!createdTop.contains("parent_id"));
        QVERIFY(!createdTop.contains("id"));
        QCOMPARE(body(calls.at(2)).value("parent_id").toString(), QStringLiteral("s1"));
        const QString parentUuid = l.map()->serverUuid(l.id(parent));
        QVERIFY(!parentUuid.isEmpty());
        QCOMPARE(body(calls.at(3)).value("parent_id").toString(), parentUuid);

        for (Folder *folder : {synced, syncedChild, parent, child})
            QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.serverName(l.map()->serverUuid(l.id(child))), QStringLiteral("New child"));
        QVERIFY(!l.service.folders().contains("d1"));
        // Changed folders have their documents fetched again.
        QStringList pending = l.store->foldersPendingUpdate();
        pending.sort();
        QCOMPARE(pending, (QStringList {"s1", "s2"}));
    }

    void uploadAfterTheServerLostTheFolder()
    {
        FolderLibrary l;
        Folder *updated = l.addSynced("Updated", "u1");
        l.addSynced("Deleted", "d1")->remove();
        updated->setName("Updated again");
        l.service.deleteFolder("u1");
        l.service.deleteFolder("d1");
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QVERIFY(!l.map()->isRemoved("d1"));
        const QString uuid = l.map()->serverUuid(l.id(updated));
        QVERIFY(!uuid.isEmpty() && uuid != "u1");
        QCOMPARE(l.serverName(uuid), QStringLiteral("Updated again"));
        QCOMPARE(l.status(updated), RemoteEnums::ObjectUnchanged);
    }

    // The server once answered a change with "not found", and the creation
    // that followed failed: the folder waits for creation under its old uuid.
    // When a listing holds that uuid again, a move made in the meantime is
    // kept and goes out, instead of the server's place winning.
    void folderListedAgainAfterItsChangeWasNotFound_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("moved elsewhere") << "other";
        QTest::newRow("moved into a new folder") << "new";
        QTest::newRow("not moved") << "";
    }

    void folderListedAgainAfterItsChangeWasNotFound()
    {
        QFETCH(QString, change);
        FolderLibrary l;
        Folder *folder = l.addSynced("Moved", "m1");
        Folder *other = l.addSynced("Other", "o1");
        folder->setName("Renamed");
        l.service.fault(StatefulWebService::folderPath("m1"), 1,
                        ApiTestEnvironment::json(404, QVariantMap()));
        l.service.fault(StatefulWebService::foldersPath(), 1, TestHttpServer::text(500, "down"));
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"failed"});
        QCOMPARE(l.status(folder), RemoteEnums::ObjectCreated);

        Folder *parent = change == "other" ? other : change == "new" ? l.add("Fresh") : nullptr;
        if (parent)
            folder->setParentFolder(parent);
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.byUuid("m1"), folder);
        QCOMPARE(folder->parentFolder(), parent);
        QCOMPARE(folder->name(), QStringLiteral("Renamed"));
        QCOMPARE(l.status(folder), RemoteEnums::ObjectModified);

        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        const QString parentUuid = parent ? l.map()->serverUuid(l.id(parent)) : "root";
        QVERIFY(!parentUuid.isEmpty());
        QCOMPARE(l.serverName("m1"), QStringLiteral("Renamed"));
        QCOMPARE(l.service.folders().value("m1").record.value("parent_id").toString(), parentUuid);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.service.folderIdsNamed("Renamed"), QStringList {"m1"});
    }

    void uploadMovesFoldersOutBeforeDeletingTheirOldParent()
    {
        FolderLibrary l;
        Folder *old = l.addSynced("Old parent", "p1");
        Folder *moved = l.addSynced("Moved", "m1", old);
        Folder *child = l.addSynced("Child", "c1", moved);
        Folder *other = l.addSynced("Other", "o1");
        moved->setParentFolder(other);
        // Nearer the top than the moved folder: a deletion sent first would
        // take the moved folder and its child along on the server.
        old->remove();
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        const QStringList calls = l.service.folderCalls;
        QCOMPARE(calls.size(), 2);
        QVERIFY2(calls.at(0).startsWith("PATCH m1 "), qPrintable(calls.join('\n')));
        QCOMPARE(calls.at(1), QStringLiteral("DELETE p1"));
        QVERIFY(!l.service.folders().contains("p1"));
        QCOMPARE(l.service.folders().value("m1").record.value("parent_id").toString(),
                 QStringLiteral("o1"));
        QCOMPARE(l.service.folders().value("c1").record.value("parent_id").toString(),
                 QStringLiteral("m1"));
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.byUuid("m1"), moved);
        QCOMPARE(l.byUuid("c1"), child);
        QCOMPARE(moved->parentFolder(), other);
        QCOMPARE(child->parentFolder(), moved);
    }

    void renameDuringTheUploadGoesOutToo()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Old", "f1");
        folder->setName("Sent");
        // Renamed again while the first rename is on its way.
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders,
                       [folder] { folder->setName("Newest"); }),
                 QStringList {"done"});
        QCOMPARE(l.serverName("f1"), QStringLiteral("Newest"));
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    // The server holds a new folder as its creation described it: a change
    // made while the creation was on its way must follow, or a later
    // deletion of its old parent takes it along on the server.
    void changeDuringTheCreationGoesOutToo_data() { folderChangeRows(); }

    void changeDuringTheCreationGoesOutToo()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        FolderLibrary l;
        Folder *old = l.addSynced("Old parent", "p1");
        Folder *other = l.addSynced("Other", "o1");
        Folder *folder = l.add("New", old);
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders,
                       [&] { changeFolder(folder, change, other); }),
                 QStringList {"done"});
        const QString uuid = l.map()->serverUuid(l.id(folder));
        QCOMPARE(l.service.folderIdsNamed(name), QStringList {uuid});
        QCOMPARE(l.service.folders().value(uuid).record.value("parent_id").toString(), parent);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);

        // The old parent's deletion leaves the folder where it is now.
        old->remove();
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QCOMPARE(l.service.folders().contains(uuid), change != "rename");
    }

    // Moved into a folder that is not on the server yet while its own
    // creation or change was on its way: the record sent then and now both
    // say "top level", yet the move is still to go out.
    void moveIntoANewFolderDuringTheUploadGoesOutToo_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("created") << false;
        QTest::newRow("changed") << true;
    }

    void moveIntoANewFolderDuringTheUploadGoesOutToo()
    {
        QFETCH(bool, synced);
        FolderLibrary l;
        Folder *folder = synced ? l.addSynced("Moved", "m1") : l.add("Moved");
        if (synced)
            folder->setName("Renamed");
        // Listed after the moved folder: its creation comes second.
        Folder *target = l.add("Target");
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders,
                       [&] { folder->setParentFolder(target); }),
                 QStringList {"done"});
        const QString uuid = l.map()->serverUuid(l.id(folder));
        const QString targetUuid = l.map()->serverUuid(l.id(target));
        QVERIFY(!targetUuid.isEmpty());
        QCOMPARE(l.service.folders().value(uuid).record.value("parent_id").toString(), targetUuid);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    // A folder inside one that does not go out in this step waits for it:
    // with no uuid for its parent, it would land at the top on the server.
    void folderInsideAParentNotOnTheServerWaitsForIt_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("created") << false;
        QTest::newRow("changed") << true;
    }

    void folderInsideAParentNotOnTheServerWaitsForIt()
    {
        QFETCH(bool, synced);
        FolderLibrary l;
        Folder *parent = l.add("Parent");
        Folder *folder = synced ? l.addSynced("Moved", "m1") : l.add("Moved");
        folder->setParentFolder(parent);
        // The parent is held back (as if its own turn had not come).
        const int parentId = l.id(parent);
        const int groupId = l.map()->groupIdFromFolder(parentId);
        l.map()->markAsCreated(parentId, groupId, true);
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QCOMPARE(l.service.folderCalls, QStringList());
        QCOMPARE(l.status(folder),
                 synced ? RemoteEnums::ObjectModified : RemoteEnums::ObjectCreated);

        // Once the parent goes out, the folder follows into it.
        l.map()->markAsCreated(parentId, groupId, false);
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        const QString parentUuid = l.map()->serverUuid(parentId);
        const QString uuid = l.map()->serverUuid(l.id(folder));
        QVERIFY(!parentUuid.isEmpty());
        QCOMPARE(l.service.folders().value(uuid).record.value("parent_id").toString(), parentUuid);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    // The documents of a changed folder are listed after the folder step:
    // a change made in between stays to go out, and a later listing of the
    // folders, after the server's folder changed again, does not undo it.
    void changeAfterTheFolderStepSurvivesTheDocumentListing_data() { folderChangeRows(); }

    void changeAfterTheFolderStepSurvivesTheDocumentListing()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        FolderLibrary l;
        Folder *old = l.addSynced("Old parent", "p1");
        Folder *other = l.addSynced("Other", "o1");
        Folder *folder = l.addSynced("New", "n1", old);
        // Changed on the server: its documents are to be listed again.
        l.service.changeFolder("n1", {});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.store->foldersPendingUpdate(), QStringList {"n1"});
        changeFolder(folder, change, other);
        QCOMPARE(l.run(SynchronizeJob::GetDocumentsInFolders), QStringList {"done"});
        QCOMPARE(l.status(folder), RemoteEnums::ObjectModified);

        // Links made elsewhere change the server's folder.
        l.service.changeFolder("n1", {});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QCOMPARE(folder->name(), name);
        QCOMPARE(l.serverName("n1"), name);
        QCOMPARE(l.service.folders().value("n1").record.value("parent_id").toString(), parent);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    void uploadFailureFailsTheStep()
    {
        FolderLibrary l;
        Folder *folder = l.add("New");
        l.service.fault(StatefulWebService::foldersPath(), 1, TestHttpServer::text(500, "down"));
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"failed"});
        QCOMPARE(l.status(folder), RemoteEnums::ObjectCreated);
    }

    void nameClashWithALocalSiblingMakesTheNameUnique()
    {
        FolderLibrary l;
        l.addSynced("Draft", "f1");
        Folder *folder = l.add("Other");
        folder->setName("Draft"); // a plain rename does not look at siblings
        QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        QVERIFY(folder->name() != QLatin1String("Draft"));
        // Refused under the sibling's name, then sent under the unique one.
        QCOMPARE(l.service.folderCalls.size(), 2);
        QCOMPARE(body(l.service.folderCalls.at(0)).value("name").toString(),
                 QStringLiteral("Draft"));
        QCOMPARE(body(l.service.folderCalls.at(1)).value("name").toString(), folder->name());
        QCOMPARE(l.service.folderIdsNamed("Draft"), QStringList {"f1"});
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
    }

    // A name only the server holds: the folder goes out under a temporary
    // name and gets its own back in the same run, or after a failure, a
    // restart or a reopened library.
    void nameTakenOnTheServerIsResolved_data()
    {
        QTest::addColumn<int>("patchFault");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QString>("report");
        QTest::newRow("same run") << 0 << false << "done";
        QTest::newRow("after a failure") << 500 << false << "failed";
        QTest::newRow("after reopening") << 500 << true << "failed";
        // A second conflict of the same folder restarts the sync.
        QTest::newRow("after a restart")
                << 409 << false << "restart:Folder create or update failed due to conflict: ";
    }

    void nameTakenOnTheServerIsResolved()
    {
        QFETCH(int, patchFault);
        QFETCH(bool, reopen);
        QFETCH(QString, report);
        FolderLibrary l;
        Folder *folder = l.add("Conflict");
        l.service.fault(StatefulWebService::foldersPath(), 1,
                        ApiTestEnvironment::json(409, QVariantMap()));
        if (patchFault) {
            // The temporary creation is the second request; its name goes
            // back by an update of the new folder, which fails.
            l.service.fault(StatefulWebService::folderPath("srv-0001"), 1,
                            ApiTestEnvironment::json(patchFault, QVariantMap()));
        }
        const QStringList reports = l.run(SynchronizeJob::CreateRemoveAndModifyFolders);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).startsWith(report), qPrintable(reports.at(0)));
        QCOMPARE(folder->name(), QStringLiteral("Conflict"));
        QVERIFY(l.service.folderCalls.value(0).contains(".renaming Conflict "));
        QVERIFY(ModifyFoldersSyncActionImpl::isTemporaryNameOf(
                body(l.service.folderCalls.value(0)).value("name").toString(), "Conflict"));
        QCOMPARE(l.map()->serverUuid(l.id(folder)), QStringLiteral("srv-0001"));
        if (patchFault) {
            QCOMPARE(l.status(folder), RemoteEnums::ObjectModified);
            if (reopen) {
                l.open();
                folder = l.byUuid("srv-0001");
                QCOMPARE(folder->name(), QStringLiteral("Conflict"));
            }
            QCOMPARE(l.run(SynchronizeJob::CreateRemoveAndModifyFolders), QStringList {"done"});
        }
        QCOMPARE(l.serverName("srv-0001"), QStringLiteral("Conflict"));
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.service.folders().size(), 1);
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<bool>("temporary");
        const QString longName(200, QLatin1Char('n'));
        QTest::newRow("built") << "Reports"
                               << ModifyFoldersSyncActionImpl::temporaryName("Reports", 17) << true;
        QTest::newRow("long name, cut")
                << longName << ModifyFoldersSyncActionImpl::temporaryName(longName, 5) << true;
        QTest::newRow("no time") << "Reports"
                                 << ".renaming Reports " << false;
        QTest::newRow("not a time") << "Reports"
                                    << ".renaming Reports x1" << false;
        QTest::newRow("other name") << "Report"
                                    << ".renaming Reports 1" << false;
        QTest::newRow("the name itself") << "Reports"
                                         << "Reports" << false;
    }

    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, serverName);
        QFETCH(bool, temporary);
        QCOMPARE(ModifyFoldersSyncActionImpl::isTemporaryNameOf(serverName, name), temporary);
        if (temporary)
            QVERIFY(serverName.size() <= 10 + 150 + 1 + 13);
        QCOMPARE(ModifyFoldersSyncActionImpl::temporaryName("Reports", 17),
                 QStringLiteral(".renaming Reports 17"));
    }

    void secondConflictRestartsTheSync()
    {
        FolderLibrary l;
        l.add("Taken");
        l.service.fault(StatefulWebService::foldersPath(), 1,
                        ApiTestEnvironment::json(409, QVariantMap()));
        l.service.fault(StatefulWebService::foldersPath(), 2,
                        ApiTestEnvironment::json(409, QVariantMap()));
        const QStringList reports = l.run(SynchronizeJob::CreateRemoveAndModifyFolders);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).startsWith("restart:")
                         && reports.at(0).contains(
                                 "Folder create or update failed due to conflict: "),
                 qPrintable(reports.join('\n')));
        QCOMPARE(l.named("Taken")->name(), QStringLiteral("Taken"));
        QCOMPARE(l.status(l.named("Taken")), RemoteEnums::ObjectCreated);
    }

    void creationConfirmedForADeletedFolderIsUndone()
    {
        FolderLibrary l;
        Folder *folder = l.add("Short-lived");
        Folder *next = l.add("Next");
        const QStringList reports
                = l.run(SynchronizeJob::CreateRemoveAndModifyFolders, [&] { folder->remove(); });
        QCOMPARE(reports, QStringList {"done"});
        QCOMPARE(l.status(next), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.service.folderIdsNamed("Short-lived"), QStringList());
        QCOMPARE(l.service.folderIdsNamed("Next").size(), 1);
    }

    // The store's own sync runs the folder steps for every group.
    void groupsAndFoldersSyncCarriesTheFoldersOfEachGroup()
    {
        const FreshGroupServices::Scope services;
        FolderLibrary l;
        l.service.groups = {StatefulWebService::groupRecord("g1", "Lab", "self-1")};
        l.service.putFolder({{"id", "gf1"}, {"name", "Lab folder"}, {"group_id", "g1"}});
        l.service.putFolder(folderRecord("pf1", "Personal folder"));
        Folder *local = l.add("Local");
        QSignalSpy finished(l.store.data(), &RemoteDataStore::syncFinished);
        l.store->syncGroups();
        const bool ended = finished.wait(TestTime::scaled(60000));
        Group *lab = l.store->groupFromRemoteUuid("g1");
        const bool labHasItsFolder = lab && lab->allFolders().size() == 1
                && lab->allFolders().first()->name() == QLatin1String("Lab folder")
                && l.byUuid("gf1") == lab->allFolders().first();
        const QString localUuid = l.map()->serverUuid(l.id(local));
        const QString serverGroupOfLocal
                = l.service.folders().value(localUuid).record.value("group_id").toString();
        QVERIFY(ended);
        QVERIFY(labHasItsFolder);
        QVERIFY(l.named("Personal folder"));
        QCOMPARE(l.byUuid("pf1"), l.named("Personal folder"));
        QVERIFY(!localUuid.isEmpty());
        QCOMPARE(serverGroupOfLocal, QString());
        QCOMPARE(l.status(local), RemoteEnums::ObjectUnchanged);
    }

    // Folders made in a shared group the server does not know yet are
    // recorded with the group's local id, as its documents are: a repair
    // after an unclean exit keeps them, their sub-folders and links, and
    // they go out once the group has its server uuid.
    void foldersOfANewGroupSurviveARepairAndGoOutWithTheGroup()
    {
        const FreshGroupServices::Scope services;
        const QSharedPointer<SyncActionFactory> steps(new LeavingOutSteps(
                LeavingOutSteps::fileSteps() + LeavingOutSteps::annotationSteps()));
        FolderLibrary l;
        l.open(steps);
        auto *made = new SharedGroup("Lab", qobject_cast<LibraryGroup *>(l.personal()), nullptr,
                                     l.store.data());
        l.store->addSharedGroupForTests(made);
        const int groupId = l.store->idFromGroup(made);
        l.execute(QStringLiteral("UPDATE Groups SET remoteUuid = '%1', status = 'ObjectCreated' "
                                 "WHERE id = %2")
                          .arg(RemoteGroup::UnsetGroupUuid)
                          .arg(groupId));
        l.open(steps);
        Group *lab = l.store->groupFromId(groupId);
        QVERIFY(lab);
        QVERIFY(!lab->hasValidRemoteUuid());

        const auto addTo = [lab](const QString &name, Folder *parent) {
            auto *folder = new Folder(name, nullptr, lab, nullptr, false);
            lab->addFolder(folder);
            if (parent)
                parent->addChild(folder);
            return folder;
        };
        // What a kill after any commit would leave.
        CommitSnapshots commits(l.store.data(), l.dir.path());
        Folder *outer = addTo("Outer", nullptr);
        Folder *inner = addTo("Inner", outer);
        addTo("Dropped", outer)->remove();
        QList<Document::Pointer> documents;
        for (const char *title : {"In outer", "In inner"}) {
            documents.append(Document::create());
            documents.last()->setFieldValue(DocumentEnums::TitleField, QString(title));
        }
        lab->addDocuments(documents);
        outer->addDocument(documents.at(0));
        inner->addDocument(documents.at(1));
        commits.stop();
        QVERIFY(!commits.snapshots.empty());
        QCOMPARE(l.status(outer), RemoteEnums::ObjectCreated);
        QCOMPARE(l.map()->groupIdFromFolder(l.id(inner)), groupId);

        // An unclean exit: the next load repairs the library (unless an
        // earlier test's failed repair still blocks repairs in the process).
        Settings::global()->remove(Settings::General_RepairDatabaseFailed);
        DataCleaner::markForRepair(LibraryFile::database(l.store.data()));
        const int runsBefore = l.count("SELECT COUNT(*) FROM RunsSinceLastCleanup");
        l.open(steps);
        QVERIFY(l.count("SELECT COUNT(*) FROM RunsSinceLastCleanup") < runsBefore);
        lab = l.store->groupFromId(groupId);
        QVERIFY(lab);
        const auto namedIn = [lab](const QString &name) -> Folder * {
            for (Folder *folder : lab->allFolders())
                if (folder->name() == name)
                    return folder;
            return nullptr;
        };
        outer = namedIn("Outer");
        inner = namedIn("Inner");
        QVERIFY(outer);
        QVERIFY(inner);
        QCOMPARE(lab->allFolders().size(), 2);
        QCOMPARE(inner->parentFolder(), outer);
        QCOMPARE(l.status(inner), RemoteEnums::ObjectCreated);
        // Each document of the group with the folders it is filed in.
        QStringList filed;
        QHash<QString, Document::Pointer> byTitle;
        for (const Document::Pointer &document : lab->documents()) {
            byTitle.insert(document->fieldValue<QString>(DocumentEnums::TitleField), document);
            QStringList names;
            for (Folder *folder : document->folders())
                names.append(folder->name());
            names.sort();
            filed.append(document->fieldValue<QString>(DocumentEnums::TitleField) + ": "
                         + names.join(QLatin1Char(',')));
        }
        filed.sort();
        QCOMPARE(filed, (QStringList {"In inner: Inner", "In outer: Outer"}));
        QCOMPARE(l.count("SELECT COUNT(*) FROM DocumentFolders WHERE status = 'ObjectCreated'"), 2);

        // A sync while the group has no server identity sends nothing of it.
        QVERIFY(l.sync());
        QVERIFY(l.service.folders().isEmpty());
        QCOMPARE(l.status(outer), RemoteEnums::ObjectCreated);

        // The group gets its server uuid.
        l.service.groups = {StatefulWebService::groupRecord("g-new", "Lab", "self-1")};
        l.store->insertGroup("g-new", groupId, lab);
        l.store->saveRemoteGroup(l.store->remoteGroupFromGroup(lab));
        QVERIFY(l.sync());
        const QStringList outerIds = l.service.folderIdsNamed("Outer");
        const QStringList innerIds = l.service.folderIdsNamed("Inner");
        QCOMPARE(outerIds.size(), 1);
        QCOMPARE(innerIds.size(), 1);
        QCOMPARE(l.service.folders().size(), 2);
        const StatefulWebService::StoredFolder serverOuter
                = l.service.folders().value(outerIds.first());
        const StatefulWebService::StoredFolder serverInner
                = l.service.folders().value(innerIds.first());
        QCOMPARE(serverOuter.record.value("group_id").toString(), QStringLiteral("g-new"));
        QCOMPARE(serverInner.record.value("group_id").toString(), QStringLiteral("g-new"));
        QCOMPARE(serverInner.record.value("parent_id").toString(), outerIds.first());
        QCOMPARE(l.map()->serverUuid(l.id(outer)), outerIds.first());
        QCOMPARE(l.status(inner), RemoteEnums::ObjectUnchanged);
        const QString inOuter = l.store->remoteUuidFromDocument(byTitle.value("In outer"));
        const QString inInner = l.store->remoteUuidFromDocument(byTitle.value("In inner"));
        QVERIFY(!inOuter.isEmpty());
        QCOMPARE(l.service.documents().value(inOuter).record.value("group_id").toString(),
                 QStringLiteral("g-new"));
        QCOMPARE(serverOuter.documents, QStringList {inOuter});
        QCOMPARE(serverInner.documents, QStringList {inInner});

        // No commit ever held a folder without its sync row.
        for (const auto &snapshot : commits.snapshots) {
            l.reopenFrom(snapshot->path());
            QCOMPARE(l.count("SELECT COUNT(*) FROM Folders WHERE id NOT IN "
                             "(SELECT folderId FROM RemoteFolders)"),
                     0);
        }
    }

    // ---- Local changes ----------------------------------------------------

    void localChangesOfFolders_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rename") << "rename";
        QTest::newRow("move") << "move";
        QTest::newRow("sync setting") << "policy";
    }

    void localChangesOfFolders()
    {
        QFETCH(QString, change);
        FolderLibrary l;
        Folder *target = l.addSynced("Target", "t1");
        Folder *synced = l.addSynced("Synced", "s1");
        Folder *created = l.add("Created");
        Folder *applied = l.addSynced("Applied", "a1");
        const auto apply = [&](Folder *folder) {
            if (change == "rename")
                folder->setName(folder->name() + " 2");
            else if (change == "move")
                target->addChild(folder);
            else
                folder->setSyncPolicy(SyncedFilter::SyncNoFiles);
        };
        apply(synced);
        apply(created);
        {
            RemoteDataStore::ApplyingServerChanges applying(l.store.data());
            apply(applied);
        }
        QCOMPARE(l.status(synced), RemoteEnums::ObjectModified);
        QCOMPARE(l.status(created), RemoteEnums::ObjectCreated);
        QCOMPARE(l.status(applied), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.status(target), RemoteEnums::ObjectUnchanged);
        // Recorded in the file too.
        l.open();
        QCOMPARE(l.map()->status(l.id(l.byUuid("s1"))), RemoteEnums::ObjectModified);
        QCOMPARE(l.map()->status(l.id(l.byUuid("a1"))), RemoteEnums::ObjectUnchanged);
    }

    void localChangesAskForAPushSync()
    {
        Settings::global()->setValue(Settings::Feature_PushSync, true);
        QSharedPointer<ScriptedFactory> steps(new ScriptedFactory);
        FolderLibrary l;
        l.open(steps);
        Folder *folder = l.addSynced("Synced", "s1");
        {
            RemoteDataStore::ApplyingServerChanges applying(l.store.data());
            folder->setName("From the server");
        }
        QTest::qWait(3000);
        const bool quietWhileApplying = steps->log.isEmpty();
        folder->setName("Mine");
        const bool pushed = TestTime::waitFor([&] { return !steps->log.isEmpty(); }, 15000);
        Settings::global()->remove(Settings::Feature_PushSync);
        QVERIFY(quietWhileApplying);
        QVERIFY(pushed);
        // A push has no groups step.
        QVERIFY(!steps->log.contains(QString::number(int(SynchronizeJob::GetGroups))));
    }

    // ---- Document-folder links --------------------------------------------

    void linksFromTheServer()
    {
        FolderLibrary l;
        Folder *big = l.addSynced("Big", "f-big");
        Folder *empty = l.addSynced("Empty", "f-empty");
        QStringList uuids;
        // 197 and three more make one full page.
        for (int i = 1; i <= 197; ++i) {
            const QString uuid = QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'));
            l.addDocument(uuid);
            uuids.append(uuid);
        }
        // A link the server lost goes locally; one the user made and one the
        // user removed stay for the upload.
        const Document::Pointer lost = l.addDocument("e-lost");
        const Document::Pointer made = l.addDocument("e-made");
        const Document::Pointer removed = l.addDocument("e-removed");
        const Document::Pointer pending = l.addDocument("e-pending");
        pending->setFieldValue(DocumentEnums::DeletionPendingField, true);
        lost->addToFolder(empty);
        l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(lost), l.id(empty));
        made->addToFolder(big);
        removed->addToFolder(big);
        l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(removed), l.id(big));
        removed->removeFromFolder(big);
        l.service.putFolder(folderRecord("f-big", "Big"),
                            uuids + QStringList {"e-made", "e-removed", "e-pending"});
        l.service.changeFolder("f-empty", {});

        QCOMPARE(l.download(), (QStringList {"done", "done"}));
        QCOMPARE(l.service.folderDocumentListings.value("f-big"), 2);
        QCOMPARE(l.service.folderDocumentListings.value("f-empty"), 1);
        QCOMPARE(l.links(empty), QStringList());
        QVERIFY(!lost->folders().contains(empty));
        const QStringList bigLinks = l.links(big);
        QCOMPARE(bigLinks.size(), 200);
        QVERIFY(bigLinks.contains("d077:ObjectUnchanged"));
        QVERIFY(bigLinks.contains("e-made:ObjectUnchanged"));
        QVERIFY(bigLinks.contains("e-removed:ObjectRemoved"));
        QVERIFY(bigLinks.contains("e-pending:ObjectUnchanged"));
        QVERIFY(pending->folders().contains(big));
        QCOMPARE(pending->fieldValue<bool>(DocumentEnums::DeletionPendingField), true);
        QCOMPARE(l.map()->clientVersion(l.id(big)), l.version("f-big"));
        QVERIFY(l.store->foldersPendingUpdate().isEmpty());

        // The link the user made is on the server already: nothing to send.
        QVERIFY(l.store->documentFoldersToCreate(QString()).isEmpty());
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders), QStringList {"done"});
        QCOMPARE(l.run(SynchronizeJob::RemoveDocumentsFromFolders), QStringList {"done"});
        QVERIFY(!l.service.folders().value("f-big").documents.contains("e-removed"));
        QVERIFY(!l.links(big).contains("e-removed:ObjectRemoved"));
        QCOMPARE(l.service.folders().value("f-big").documents.size(), 199);
    }

    void linkRemovedOnTheServerLeavesTheSubFolders()
    {
        FolderLibrary l;
        Folder *parent = l.addSynced("Parent", "p1");
        Folder *child = l.addSynced("Child", "c1", parent);
        const Document::Pointer document = l.addDocument("d1");
        for (Folder *folder : {parent, child}) {
            document->addToFolder(folder);
            l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(document),
                                                    l.id(folder));
        }
        l.service.linkDocument("c1", "d1");
        l.service.changeFolder("p1", {});
        QCOMPARE(l.download(), (QStringList {"done", "done"}));
        QCOMPARE(l.links(parent), QStringList());
        QCOMPARE(l.links(child), QStringList {"d1:ObjectUnchanged"});
        QVERIFY(document->folders().contains(child));
        QCOMPARE(l.run(SynchronizeJob::RemoveDocumentsFromFolders), QStringList {"done"});
        QCOMPARE(l.service.folders().value("c1").documents, QStringList {"d1"});
    }

    void linksToTheServer()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        const Document::Pointer fresh = l.addDocument("d-fresh");
        const Document::Pointer already = l.addDocument("d-already");
        const Document::Pointer gone = l.addDocument("d-gone");
        l.service.linkDocument("f1", "d-already");
        l.service.linkDocument("f1", "d-gone");
        gone->addToFolder(folder);
        l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(gone), l.id(folder));
        gone->removeFromFolder(folder);
        fresh->addToFolder(folder);
        already->addToFolder(folder);
        // Links wait while their document or folder is not on the server.
        const Document::Pointer unsent = Document::create();
        l.personal()->addDocuments({unsent});
        unsent->addToFolder(folder);
        Folder *newFolder = l.add("New");
        already->addToFolder(newFolder);

        QCOMPARE(l.run(SynchronizeJob::RemoveDocumentsFromFolders), QStringList {"done"});
        // The server holding the link already (409) counts as sent.
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders), QStringList {"done"});
        QCOMPARE(l.service.folders().value("f1").documents, (QStringList {"d-already", "d-fresh"}));
        QCOMPARE(l.links(folder),
                 (QStringList {":ObjectCreated", "d-already:ObjectUnchanged",
                               "d-fresh:ObjectUnchanged"}));
        QCOMPARE(l.links(newFolder), QStringList {"d-already:ObjectCreated"});
        QVERIFY(l.store->documentFoldersToCreate(QString()).isEmpty());
        QVERIFY(l.store->documentFoldersToRemove(QString()).isEmpty());
    }

    void linkTheServerNoLongerHoldsIsTakenAway()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        const Document::Pointer document = l.addDocument("d1");
        document->addToFolder(folder);
        l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(document), l.id(folder));
        document->removeFromFolder(folder);
        // The server answers 404: its link went with an earlier, cut-off call.
        QCOMPARE(l.run(SynchronizeJob::RemoveDocumentsFromFolders), QStringList {"done"});
        QCOMPARE(l.links(folder), QStringList());
        QVERIFY(l.store->documentFoldersToRemove(QString()).isEmpty());
    }

    // Taken away while its putting was on its way, or put back while its
    // removal was: the answer must not settle the newer change, or a reopen
    // would bring the link back (or lose it) while the server keeps the old.
    void linkChangedDuringItsRequestStaysToBeSent()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        const Document::Pointer document = l.addDocument("d1");
        document->addToFolder(folder);
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders,
                       [&] { document->removeFromFolder(folder); }),
                 QStringList {"done"});
        QCOMPARE(l.links(folder), QStringList {"d1:ObjectRemoved"});
        QCOMPARE(l.run(SynchronizeJob::RemoveDocumentsFromFolders), QStringList {"done"});
        QVERIFY(l.service.folders().value("f1").documents.isEmpty());
        QCOMPARE(l.links(folder), QStringList());

        document->addToFolder(folder);
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders), QStringList {"done"});
        document->removeFromFolder(folder);
        QCOMPARE(l.run(SynchronizeJob::RemoveDocumentsFromFolders,
                       [&] { document->addToFolder(folder); }),
                 QStringList {"done"});
        QCOMPARE(l.links(folder), QStringList {"d1:ObjectCreated"});
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders), QStringList {"done"});
        QCOMPARE(l.service.folders().value("f1").documents, QStringList {"d1"});
        QCOMPARE(l.links(folder), QStringList {"d1:ObjectUnchanged"});
    }

    void linkWhoseFolderGoesDuringTheStepWaits()
    {
        FolderLibrary l;
        Folder *kept = l.addSynced("Kept", "f1");
        Folder *deleted = l.addSynced("Deleted", "f2");
        const Document::Pointer first = l.addDocument("d1");
        const Document::Pointer second = l.addDocument("d2");
        first->addToFolder(kept);
        second->addToFolder(deleted);
        // The folder goes while the first link is on its way: no request may
        // name a folder without its server id.
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders, [&] { deleted->remove(); }),
                 QStringList {"done"});
        QCOMPARE(l.service.folders().value("f1").documents, QStringList {"d1"});
        QVERIFY(l.service.folders().value("f2").documents.isEmpty());
        QCOMPARE(l.links(kept), QStringList {"d1:ObjectUnchanged"});
    }

    void linksOfGroupsThatMayNotSyncStay_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("frozen") << true;
        QTest::newRow("read-only") << false;
    }

    void linksOfGroupsThatMayNotSyncStay()
    {
        QFETCH(bool, frozen);
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        l.addDocument("d1")->addToFolder(folder);
        if (frozen)
            l.personal()->setFrozen(true);
        else
            l.personal()->setPermissions(Group::ReadOnly);
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders), QStringList {"done"});
        QVERIFY(l.service.folders().value("f1").documents.isEmpty());
        QCOMPARE(l.links(folder), QStringList {"d1:ObjectCreated"});
    }

    void linkFailuresOtherThanConflictFailTheStep()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        l.addDocument("d1")->addToFolder(folder);
        l.service.fault(StatefulWebService::folderDocumentsPath("f1"), 1,
                        ApiTestEnvironment::json(404, QVariantMap()));
        QCOMPARE(l.run(SynchronizeJob::PutDocumentsIntoFolders), QStringList {"failed"});
        QCOMPARE(l.links(folder), QStringList {"d1:ObjectCreated"});
    }

    void unknownListedDocumentRefusesTheFolder()
    {
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        l.addDocument("d1");
        const Document::Pointer kept = l.addDocument("d2");
        kept->addToFolder(folder);
        l.store->markDocumentFolderAsUnmodified(l.store->idFromDocument(kept), l.id(folder));
        const quint64 before = l.map()->clientVersion(l.id(folder));
        l.service.putFolder(folderRecord("f1", "Folder"), {"d1", "d-unknown"});
        QCOMPARE(l.run(SynchronizeJob::GetFolders), QStringList {"done"});
        QCOMPARE(
                l.run(SynchronizeJob::GetDocumentsInFolders),
                QStringList {"restart:failed to save document/folder relationships for folder f1"});
        QCOMPARE(l.links(folder), QStringList {"d2:ObjectUnchanged"});
        QCOMPARE(l.map()->clientVersion(l.id(folder)), before);
    }

    // ---- Changes stopped by a kill ------------------------------------------
    // A trashed document put into a folder leaves the trash with the link: a
    // program stopped after any commit of the change finds it either still
    // in the trash and outside the folder, or in the folder and out of the
    // trash, never out of the trash alone.
    void trashedDocumentLeavesTheTrashTogetherWithTheLink_data()
    {
        QTest::addColumn<bool>("throughTheFolder");
        QTest::newRow("document added to the folder") << true;
        QTest::newRow("folder accepting the document") << false;
    }

    void trashedDocumentLeavesTheTrashTogetherWithTheLink()
    {
        QFETCH(bool, throughTheFolder);
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        const Document::Pointer document = l.addDocument("d1");
        l.personal()->stopAccepting({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        const int folderId = l.id(folder);
        CommitSnapshots commits(l.store.data(), l.dir.path());
        if (throughTheFolder)
            folder->addDocument(document);
        else
            folder->accept({document});
        commits.stop();
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(document->folders().contains(folder));
        QVERIFY(!commits.snapshots.empty());

        for (const auto &snapshot : commits.snapshots) {
            l.reopenFrom(snapshot->path());
            const Document::Pointer found = l.store->documentFromUuid(uuid);
            QVERIFY(found);
            const bool trashed = found->fieldValue<bool>(DocumentEnums::DeletionPendingField);
            QStringList in;
            for (Folder *held : found->folders())
                in.append(QString::number(l.store->idFromFolder(held)));
            QCOMPARE(in, trashed ? QStringList() : QStringList {QString::number(folderId)});
        }
    }

    // A rename or move of a synced folder reaches the file with its mark as
    // a change to send: after any commit of it the folder is either as it
    // was or changed and still to be sent, never changed and taken as sent.
    void syncedFolderChangeReachesTheFileWithItsMark_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("renamed") << true;
        QTest::newRow("moved") << false;
    }

    void syncedFolderChangeReachesTheFileWithItsMark()
    {
        QFETCH(bool, rename);
        FolderLibrary l;
        Folder *folder = l.addSynced("Folder", "f1");
        Folder *other = l.addSynced("Other", "o1");
        const int id = l.id(folder);
        const int otherId = l.id(other);
        QCOMPARE(l.status(folder), RemoteEnums::ObjectUnchanged);
        CommitSnapshots commits(l.store.data(), l.dir.path());
        if (rename)
            folder->setName("Renamed");
        else
            folder->setParentFolder(other);
        commits.stop();
        QCOMPARE(l.status(folder), RemoteEnums::ObjectModified);
        QVERIFY(!commits.snapshots.empty());

        for (const auto &snapshot : commits.snapshots) {
            l.reopenFrom(snapshot->path());
            Folder *found = l.store->folderFromId(id);
            QVERIFY(found);
            const bool changed
                    = rename ? found->name() == "Renamed" : l.id(found->parentFolder()) == otherId;
            QCOMPARE(l.status(found),
                     changed ? RemoteEnums::ObjectModified : RemoteEnums::ObjectUnchanged);
        }
    }
};

CORVANTA_TEST_CLASS(FolderSyncTest)
#include "tst_FolderSync.moc"
