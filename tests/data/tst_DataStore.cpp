/*
 * Exercises what DataStore does by itself, apart from what a real store adds. A stub subclass
 * answers the lookups with empty values and hands out a list of groups that the test fills, so
 * searching by name, picking out the shared groups and reading settings run in the base code. The
 * transaction guard is tried on a fake store that counts the calls and passes them on.
 */
#include "common/TestRegistry.h"

#include "data/DataStore.h"
#include "data/FakeDataStore.h"
#include "data/Group.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Nothing but the base bodies of the operations a store may leave alone.
class BaseBehaviourDataStore : public DataStore
{
public:
    QList<Group *> groups() const override { return m_groups; }
    Folder *folderFromId(int) const override { return nullptr; }
    Group *groupFromId(int) const override { return nullptr; }
    int idFromFolder(Folder *) const override { return 0; }
    int idFromGroup(Group *) const override { return 0; }
    Filter *filterFromId(const FilterId &) const override { return nullptr; }
    Account account() const override { return Account(); }
    QStringList documentsFromContentHash(const QString &) const override { return {}; }
    Document::Pointer documentFromUuid(const QString &) override { return {}; }
    QStringList documentsModifiedSince(const QDateTime &, QueryFlags) override { return {}; }
    QString key() const override { return QStringLiteral("base"); }

    // Filled directly by the tests. The pointers are borrowed, as the groups live on the test's
    // stack, and their order is the one groups() reports.
    QList<Group *> m_groups;
};

// A group that counts how often it was asked to read its settings.
class SettingsReadingGroup : public SimpleGroup
{
public:
    using SimpleGroup::SimpleGroup;
    void readSettings() override { ++m_reads; }
    int m_reads = 0;
};

class CountingTransactionStore : public FakeDataStore
{
public:
    void startTransaction() override
    {
        ++m_starts;
        FakeDataStore::startTransaction();
    }
    void endTransaction() override
    {
        ++m_ends;
        FakeDataStore::endTransaction();
    }
    int m_starts = 0;
    int m_ends = 0;
};

} // namespace

class DataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void transactionBracketsItsScope()
    {
        CountingTransactionStore store;
        {
            // The guard lives only in the inner block, so its destructor has run before the checks
            // after the block: one start and no end inside, one end once it is left.
            DataStore::Transaction transaction(&store);
            QVERIFY(store.isInTransaction());
            QCOMPARE(store.m_starts, 1);
            QCOMPARE(store.m_ends, 0);
        }
        QVERIFY(!store.isInTransaction());
        QCOMPARE(store.m_ends, 1);

        // A null store: nothing to open or close.
        DataStore::Transaction none(nullptr);
    }

    void groupByName()
    {
        BaseBehaviourDataStore store;
        QCOMPARE(store.groupByName(QStringLiteral("Lab")), nullptr);

        SimpleGroup first;
        first.setName(QStringLiteral("Lab"));
        SimpleGroup second;
        second.setName(QStringLiteral("Lab"));
        SimpleGroup other;
        other.setName(QStringLiteral("lab"));
        // The near match stands first and the duplicate last: a search that ignored case would
        // return &other, and one that kept the last hit would return &second.
        store.m_groups = {&other, &first, &second};
        QCOMPARE(store.groupByName(QStringLiteral("Lab")), &first);
        QCOMPARE(store.groupByName(QStringLiteral("LAB")), nullptr);
    }

    void sharedGroupsOnly()
    {
        BaseBehaviourDataStore store;
        SimpleGroup library;
        store.m_groups = {&library};
        QVERIFY(store.sharedGroupsOnly().isEmpty());

        SharedGroup a(QStringLiteral("A"), nullptr, nullptr, &store);
        SharedGroup b(QStringLiteral("B"), nullptr, nullptr, &store);
        // The shared groups stand on both sides of the plain one and in reverse order of name, so
        // the expected {&b, &a} shows that the order of the list is kept and nothing is sorted.
        store.m_groups = {&b, &library, &a};
        QCOMPARE(store.sharedGroupsOnly(), (QList<SharedGroup *> {&b, &a}));
    }

    void readGroupsSettingsAsksEveryGroup()
    {
        BaseBehaviourDataStore store;
        SettingsReadingGroup a;
        SettingsReadingGroup b;
        store.m_groups = {&a, &b};
        store.readGroupsSettings();
        QCOMPARE(a.m_reads, 1);
        QCOMPARE(b.m_reads, 1);
    }

    void baseOperations()
    {
        BaseBehaviourDataStore store;
        SimpleGroup group;
        QSignalSpy added(&store, &DataStore::groupsAdded);
        // The base refuses the group and emits nothing; the spy has to exist before this call to
        // show that.
        QVERIFY(!store.addGroupForTests(&group));
        QCOMPARE(added.count(), 0);
        QVERIFY(store.listKnownFiles().isEmpty());
        // Brackets that the base leaves to the stores with a database.
        store.startTransaction();
        store.startModificationBatch();
        store.endModificationBatch();
        store.endTransaction();
    }

    void settingsAreNotImplementedInTheBase()
    {
        BaseBehaviourDataStore store;
        // The warning must be announced before the call that logs it. An announced message that
        // never arrives fails the test, so this also proves that the warning is given.
        QTest::ignoreMessage(
                QtWarningMsg,
                "virtual QVariant DataStore::readSetting(Settings::Key) is not implemented");
        QVERIFY(!store.readSetting(Settings::General_RecentlyAddedDays).isValid());
        QTest::ignoreMessage(QtWarningMsg,
                             "virtual void DataStore::writeSetting(Settings::Key, const QVariant "
                             "&) is not implemented");
        store.writeSetting(Settings::General_RecentlyAddedDays, 3);
    }
};

CORVANTA_TEST_CLASS(DataStoreTest)
#include "tst_DataStore.moc"
