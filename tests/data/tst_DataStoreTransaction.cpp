#include "common/TestRegistry.h"

#include "data/FakeDataStore.h"

#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Counts the transactions opened on it, and on which thread.
class TransactionCountingStore : public FakeDataStore
{
public:
    void startTransaction() override
    {
        ++started;
        if (QThread::currentThread() != thread())
            ++startedElsewhere;
        FakeDataStore::startTransaction();
    }

    void endTransaction() override
    {
        ++ended;
        FakeDataStore::endTransaction();
    }

    std::atomic<int> started {0};
    std::atomic<int> startedElsewhere {0};
    std::atomic<int> ended {0};
};

} // namespace

// A store's transactions belong to its thread: a change made on a worker
// (an import, a sync) must not open or nest in one the store's thread holds.
class DataStoreTransactionTest : public QObject
{
    Q_OBJECT

private slots:
    void transactionsOpenOnlyOnTheStoresThread()
    {
        TransactionCountingStore store;
        {
            const DataStore::Transaction own(DataStore::onOwnThread(&store));
            QCOMPARE(store.started.load(), 1);
            QThread *worker = QThread::create([&store] {
                const DataStore::Transaction elsewhere(DataStore::onOwnThread(&store));
            });
            worker->start();
            QVERIFY(worker->wait(TestTime::scaled(10000)));
            delete worker;
            QCOMPARE(store.started.load(), 1);
            QCOMPARE(store.ended.load(), 0);
        }
        QCOMPARE(store.ended.load(), 1);
        QCOMPARE(store.startedElsewhere.load(), 0);
    }
};

CORVANTA_TEST_CLASS(DataStoreTransactionTest)

#include "tst_DataStoreTransaction.moc"
