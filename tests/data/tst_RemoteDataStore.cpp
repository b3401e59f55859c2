#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "data/DataCleaner.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentMapper.h"
#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/LibraryGroup.h"
#include "data/MergeDataMapper.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(RemoteEnums::RemoteStatusType)

namespace {

// A synced library file in a temporary folder, opened through the real
// loader as the program opens the signed-in account's library.
class SyncedLibrary
{
public:
    SyncedLibrary()
    {
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    }
    ~SyncedLibrary() { close(); }

    RemoteDataStore *open()
    {
        close();
        store.reset(new RemoteDataStore(m_dir.path(), m_account));
        return store.data();
    }
    void close()
    {
        store.reset();
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // A connection of its own, after the store's writes are committed.
    SqliteDatabase::Pointer connection() const
    {
        if (store)
            store->commitAutoTransaction();
        return LocalDatabaseHandler::loadDatabase(m_dir.path(), m_account,
                                                  m_account.newDatabaseKey(),
                                                  DatabaseLoaderImpl::schemaPaths(), nullptr);
    }
    QVariant one(const QString &sql) const
    {
        return SqliteUtils::queryResultOneData(connection(), sql);
    }
    bool exec(const QString &sql) const { return SqliteUtils::exec(connection(), sql); }

    Document::Pointer add(const QString &title, int groupId = 0)
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        store->groupFromId(groupId)->addDocuments({document});
        return document;
    }
    Document::Pointer addSynced(const QString &title, const QString &uuid)
    {
        const Document::Pointer document = add(title);
        store->linkLocalServerDocumentIds(store->idFromDocument(document), uuid, false);
        return document;
    }
    Document::Pointer byTitle(const QString &title) const
    {
        const QVariant id = one(
                QStringLiteral("SELECT id FROM Documents WHERE %1 = '%2'")
                        .arg(DocumentMapper::fieldColumnName(DocumentEnums::TitleField), title));
        return store->documentFromId(id.toInt());
    }
    // The values of one column, in order, joined with ",".
    QString list(const QString &sql) const
    {
        return one(QStringLiteral("SELECT group_concat(value) FROM (%1)").arg(sql)).toString();
    }
    Folder *folder(const QString &name) const
    {
        for (Folder *folder : store->allFolders()) {
            if (folder->name() == name)
                return folder;
        }
        return nullptr;
    }

    QScopedPointer<RemoteDataStore> store;

private:
    QTemporaryDir m_dir;
    Account m_account;
};

} // namespace

class RemoteDataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void newLibraryGetsTheTwoFixedGroups()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        QVERIFY(store->isOpen());
        QCOMPARE(library.list(QStringLiteral("SELECT id AS value FROM Groups ORDER BY id")),
                 QStringLiteral("-1,0"));
        QVERIFY(qobject_cast<LibraryGroup *>(store->groupFromId(0)));
        QVERIFY(qobject_cast<ExternalLibraryGroup *>(store->groupFromId(-1)));
        QCOMPARE(store->groups().size(), 2);
        QCOMPARE(store->groupFromRemoteUuid(QString()), store->groupFromId(0));
        QCOMPARE(store->groupFromRemoteUuid(RemoteDataStore::ExternalGroupUuid),
                 store->groupFromId(-1));
    }

    // A library that lost group rows gets back exactly what is missing, and
    // keeps its documents: only a library this load created is emptied.
    void missingGroupRows_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("nothing missing") << QString();
        QTest::newRow("no external library row")
                << QStringLiteral("DELETE FROM Groups WHERE id = -1");
        QTest::newRow("no group row") << QStringLiteral("DELETE FROM Groups");
    }

    void missingGroupRows()
    {
        QFETCH(QString, damage);
        SyncedLibrary library;
        library.open();
        library.add(QStringLiteral("Kept"));
        QVERIFY(library.exec(QStringLiteral("UPDATE Groups SET name = 'Mine' WHERE id = 0")));
        library.close();
        if (!damage.isEmpty())
            QVERIFY(library.exec(damage));

        RemoteDataStore *store = library.open();
        QCOMPARE(library.list(QStringLiteral("SELECT id AS value FROM Groups ORDER BY id")),
                 QStringLiteral("-1,0"));
        // The personal library's row is rewritten only when it was gone.
        QCOMPARE(library.one(QStringLiteral("SELECT name FROM Groups WHERE id = 0")).toString(),
                 damage == QLatin1String("DELETE FROM Groups") ? QString()
                                                               : QStringLiteral("Mine"));
        const Document::Pointer kept = library.byTitle(QStringLiteral("Kept"));
        QVERIFY(kept);
        QCOMPARE(kept->group(), store->groupFromId(0));
        QCOMPARE(store->documentStatus(store->idFromDocument(kept)), RemoteEnums::ObjectCreated);
    }

    void unreadableGroupsLeaveTheLibraryClosedAndWhole()
    {
        SyncedLibrary library;
        library.open();
        library.add(QStringLiteral("One"));
        library.add(QStringLiteral("Two"));
        library.close();
        QVERIFY(library.exec(QStringLiteral("ALTER TABLE Groups RENAME TO GroupsAway")));

        RemoteDataStore *store = library.open();
        QVERIFY(!store->isOpen());
        QCOMPARE(store->openError().code, int(DatabaseLoader::OpenError::OpenFailedError));
        QVERIFY(store->groupFromId(0));
        library.close();
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM Documents")).toInt(), 2);
        QVERIFY(!SqliteUtils::containsTable(library.connection(), QStringLiteral("Groups")));

        QVERIFY(library.exec(QStringLiteral("ALTER TABLE GroupsAway RENAME TO Groups")));
        store = library.open();
        QVERIFY(store->isOpen());
        QCOMPARE(store->groupFromId(0)->documents().size(), 2);
    }

    // The sync state read at open from the rows of RemoteDocuments.
    void syncRowsAtOpen_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<int>("groupId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("removalSent");
        QTest::addColumn<QString>("logged");

        QTest::newRow("created") << QString() << 0 << "ObjectCreated" << true << true << false
                                 << false << QString();
        QTest::newRow("unchanged")
                << "u1" << 0 << "ObjectUnchanged" << true << false << false << false << QString();
        QTest::newRow("modified") << "u1" << 0 << "ObjectModified" << true << false << true << false
                                  << QString();
        QTest::newRow("modified without uuid")
                << QString() << 0 << "ObjectModified" << true << false << false << false
                << "ASSERT: (!m_localToRemoteUuidMap.value(syncData.localId).isEmpty())";
        QTest::newRow("removed") << "u1" << 0 << "ObjectRemoved" << false << false << false << true
                                 << QString();
        QTest::newRow("removed without uuid")
                << QString() << 0 << "ObjectRemoved" << false << false << false << false
                << "ASSERT: (!syncData.remoteUuid.isEmpty())";
        QTest::newRow("unknown group") << "u1" << 42 << "ObjectUnchanged" << false << false << false
                                       << false << "ASSERT: (group)";
    }

    void syncRowsAtOpen()
    {
        QFETCH(QString, uuid);
        QFETCH(int, groupId);
        QFETCH(QString, status);
        QFETCH(bool, inGroup);
        QFETCH(bool, added);
        QFETCH(bool, modified);
        QFETCH(bool, removalSent);
        QFETCH(QString, logged);

        SyncedLibrary library;
        library.open();
        const int id = library.store->idFromDocument(library.add(QStringLiteral("Doc")));
        library.close();
        QVERIFY(library.exec(QStringLiteral("DELETE FROM RemoteDocuments")));
        QVERIFY(library.exec(QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, "
                                            "groupId, status, inTrash) VALUES (%1, %2, %3, "
                                            "'%4', 0)")
                                     .arg(id)
                                     .arg(uuid.isEmpty() ? QStringLiteral("NULL")
                                                         : QStringLiteral("'%1'").arg(uuid))
                                     .arg(groupId)
                                     .arg(status)));

        LogCapture log;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = store->documentFromId(id);
        QVERIFY(document);
        QCOMPARE(document->group() == store->groupFromId(0), inGroup);
        QCOMPARE(store->addedDocumentIds().contains(id), added);
        QCOMPARE(store->modifiedDocumentIds().contains(id), modified);
        QCOMPARE(store->removedDocumentUuids().contains(uuid), removalSent);
        if (!logged.isEmpty())
            QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
        if (status != QLatin1String("ObjectRemoved") && groupId == 0)
            QCOMPARE(store->remoteUuidFromDocument(document), uuid);
    }

    // What a change to a field of a document records for the next upload.
    void changeTracking_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<RemoteEnums::RemoteStatusType>("status");
        QTest::addColumn<bool>("baseRecorded");

        QTest::newRow("title") << true << false << int(DocumentEnums::TitleField)
                               << QVariant(QStringLiteral("New")) << RemoteEnums::ObjectModified
                               << true;
        QTest::newRow("citation key")
                << true << false << int(DocumentEnums::CitationField)
                << QVariant(QStringLiteral("key")) << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("trash") << true << false << int(DocumentEnums::DeletionPendingField)
                               << QVariant(true) << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("modified time") << true << false << int(DocumentEnums::ModifiedField)
                                       << QVariant(QDateTime::currentDateTimeUtc().addDays(1))
                                       << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("files") << true << false << int(DocumentEnums::FilesField)
                               << QVariant::fromValue(QList<DocumentFile> {
                                          DocumentFile(QStringLiteral("h"), QUrl())})
                               << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("from the server")
                << true << true << int(DocumentEnums::TitleField) << QVariant(QStringLiteral("New"))
                << RemoteEnums::ObjectUnchanged << false;
        QTest::newRow("never uploaded")
                << false << false << int(DocumentEnums::TitleField)
                << QVariant(QStringLiteral("New")) << RemoteEnums::ObjectCreated << false;
    }

    void changeTracking()
    {
        QFETCH(bool, synced);
        QFETCH(bool, fromServer);
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(RemoteEnums::RemoteStatusType, status);
        QFETCH(bool, baseRecorded);

        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = synced
                ? library.addSynced(QStringLiteral("Old"), QStringLiteral("u1"))
                : library.add(QStringLiteral("Old"));
        const int id = store->idFromDocument(document);
        const QVariant before = document->fieldValue<QVariant>(DocumentEnums::Field(field));
        {
            QScopedPointer<RemoteDataStore::ApplyingServerChanges> server(
                    fromServer ? new RemoteDataStore::ApplyingServerChanges(store) : nullptr);
            document->setFieldValue(DocumentEnums::Field(field), value);
        }
        QCOMPARE(store->documentStatus(id), status);
        QCOMPARE(store->modifiedDocumentIds().contains(id), status == RemoteEnums::ObjectModified);
        QCOMPARE(store->addedDocumentIds().contains(id), status == RemoteEnums::ObjectCreated);
        QCOMPARE(library.one(QStringLiteral("SELECT status FROM RemoteDocuments WHERE documentId "
                                            "= %1")
                                     .arg(id))
                         .toString(),
                 DocumentMapper::statusName(status));
        const MergeDataMapper::FieldValues base = store->mergeDataMapper()->fetchBaseValues(id);
        QCOMPARE(base.size(), baseRecorded ? 1 : 0);
        if (baseRecorded && field == DocumentEnums::TitleField)
            QCOMPARE(base.first().second, before);
    }

    void firstBaseValueIsKept()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document
                = library.addSynced(QStringLiteral("First"), QStringLiteral("u1"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Second"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Third"));
        const MergeDataMapper::FieldValues base
                = store->mergeDataMapper()->fetchBaseValues(store->idFromDocument(document));
        QCOMPARE(base.size(), 1);
        QCOMPARE(base.first().second.toString(), QStringLiteral("First"));
        QCOMPARE(store->documentStatus(store->idFromDocument(document)),
                 RemoteEnums::ObjectModified);
    }

    void zoteroWebImportsAreNeverSent()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Imported"));
        document->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::ZoteroApiImporter));
        store->groupFromId(0)->addDocuments({document});
        const int id = store->idFromDocument(document);
        QCOMPARE(store->documentStatus(id), RemoteEnums::ObjectUnchanged);
        QVERIFY(store->addedDocumentIds().contains(id));
        store->linkLocalServerDocumentIds(id, QStringLiteral("z1"), false);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited"));
        QVERIFY(!store->modifiedDocumentIds().contains(id));
        store->groupFromId(0)->removeDocuments({document});
        QVERIFY(store->removedDocumentUuids().isEmpty());
    }

    void removals_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("never uploaded") << false;
        QTest::newRow("synced") << true;
    }

    void removals()
    {
        QFETCH(bool, synced);
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = synced
                ? library.addSynced(QStringLiteral("Gone"), QStringLiteral("u-gone"))
                : library.add(QStringLiteral("Gone"));
        const int id = store->idFromDocument(document);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited"));
        store->groupFromId(0)->removeDocuments({document});
        QVERIFY(!store->documentFromId(id));
        QVERIFY(!store->addedDocumentIds().contains(id));
        QVERIFY(!store->modifiedDocumentIds().contains(id));
        QVERIFY(store->mergeDataMapper()->fetchBaseValues(id).isEmpty());
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments")).toInt(),
                 synced ? 1 : 0);
        if (synced) {
            QVERIFY(library.one(QStringLiteral("SELECT documentId FROM RemoteDocuments")).isNull());
            QCOMPARE(library.one(QStringLiteral("SELECT status FROM RemoteDocuments")).toString(),
                     QStringLiteral("ObjectRemoved"));
            QCOMPARE(store->removedDocumentUuids(), QSet<QString> {QStringLiteral("u-gone")});
        }
        store = library.open();
        QCOMPARE(store->removedDocumentUuids().contains(QStringLiteral("u-gone")), synced);
    }

    // A group that has no server identity yet still records its documents:
    // without a sync row the next repair would delete them.
    void groupWithoutServerIdentityKeepsItsDocuments()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        Group *group = store->groupFromId(0);
        group->setRemoteUuid(RemoteGroup::UnsetGroupUuid);
        const int id = store->idFromDocument(library.add(QStringLiteral("Waiting")));
        QCOMPARE(store->documentStatus(id), RemoteEnums::ObjectCreated);
        QVERIFY(store->addedDocumentIds().contains(id));
        QCOMPARE(library.one(QStringLiteral("SELECT groupId FROM RemoteDocuments WHERE "
                                            "documentId = %1 AND status = 'ObjectCreated'")
                                     .arg(id)),
                 QVariant(0));
        QVERIFY(!store->createRemoteDocument(id).groupIsValid());
        group->setRemoteUuid(QString());
        QVERIFY(store->createRemoteDocument(id).groupIsValid());

        DataCleaner::markForRepair(library.connection());
        store = library.open();
        QVERIFY(store->documentFromId(id));
        QVERIFY(store->addedDocumentIds().contains(id));
    }
};

CORVANTA_TEST_CLASS(RemoteDataStoreTest)
#include "tst_RemoteDataStore.moc"
