/*
 * Checks how groups, folders and favourites cope with documents changed on other threads. A
 * worker's change does not touch the filters directly: it is handed over and takes effect when the
 * filters' thread processes events or runs FilterCallQueue. The tests check this by recording the
 * thread of each call, comparing counts before and after the hand-over, and deleting groups while
 * a worker still changes their documents. The rest check that a document lets go of its group on
 * leaving it.
 */
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/FavouritesFilter.h"
#include "data/FilterCallQueue.h"
#include "data/Folder.h"
#include "data/Group.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <set>
#include <thread>

namespace {

// A group that writes down the thread of every change it hears, and counts
// calls that reach it after its destruction began.
class ThreadRecordingGroup : public Group
{
public:
    ThreadRecordingGroup()
        : Group(QStringLiteral("G"), nullptr, nullptr, false)
    {
        // A new group may take the address of one destroyed before.
        std::lock_guard<std::mutex> locker(s_mutex);
        s_destroyed.erase(this);
    }
    ~ThreadRecordingGroup() override
    {
        // Runs before the base class is torn down, so the address is marked while the group is
        // still whole.
        std::lock_guard<std::mutex> locker(s_mutex);
        s_destroyed.insert(this);
    }

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override
    {
        {
            // The lock covers just the lookup and is released before Group handles the change, so
            // it is not held while that code runs.
            std::lock_guard<std::mutex> locker(s_mutex);
            if (s_destroyed.count(this))
                ++s_callsAfterDestruction;
        }
        threads.append(QThread::currentThread());
        Group::onDocumentModified(document, field, value);
    }

    // Only ever touched on the group's own thread when calls are handed over.
    QList<QThread *> threads;

    // Shared by all these groups and so outliving them; the set holds addresses for comparison
    // alone. The test resets and reads the counter without the lock, at times when no worker runs.
    static std::mutex s_mutex;
    static std::set<const void *> s_destroyed;
    static int s_callsAfterDestruction;
};

std::mutex ThreadRecordingGroup::s_mutex;
std::set<const void *> ThreadRecordingGroup::s_destroyed;
int ThreadRecordingGroup::s_callsAfterDestruction = 0;

QList<Document::Pointer> threadTestDocuments(int count)
{
    QList<Document::Pointer> documents;
    for (int i = 0; i < count; ++i)
        documents.append(Document::create());
    return documents;
}

// Runs what the worker threads handed over until nothing is left.
void drainHandedOverCalls()
{
    // One pass may leave calls behind, so it repeats until runPending() reports none; the bound
    // ends the loop even if calls keep coming.
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::processEvents();
        if (FilterCallQueue::runPending() == 0)
            return;
    }
}

} // namespace

class FilterThreadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Folder *>>("QList<Folder*>");
    }

    void workerChangesAreCountedOnTheFiltersThreadInOneBatch()
    {
        ThreadRecordingGroup group;
        auto *favourites = new FavouritesFilter(&group);
        group.addChildFilter(favourites);
        const QList<Document::Pointer> documents = threadTestDocuments(100);
        group.addDocuments(documents);
        QCOMPARE(group.unreadCount(), 100);
        QSignalSpy favouritesChanged(favourites, &Filter::countChanged);
        QSignalSpy groupChanged(&group, &Filter::countChanged);

        // Sends 150 changes: 100 to the favourite field and 50 to the read field, on the even
        // indexes 0 to 98.
        std::thread worker([&documents] {
            for (int i = 0; i < documents.size(); ++i) {
                documents[i]->setFieldValue(DocumentEnums::FavouriteField, true);
                if (i % 2 == 0)
                    documents[i]->setFieldValue(DocumentEnums::ReadField, true);
            }
        });
        worker.join();

        // Nothing of the tree changed on the worker.
        QVERIFY(group.threads.isEmpty());
        // The worker is done but no events were processed since, so the old counts still stand.
        QCOMPARE(favourites->count(), 0);
        QCOMPARE(group.unreadCount(), 100);

        QCoreApplication::processEvents();
        // A single pass of events is enough for all 150 calls: 100 favourites, of which the 50
        // with odd indexes are unread.
        QCOMPARE(favourites->count(), 100);
        QCOMPARE(favourites->unreadCount(), 50);
        QCOMPARE(group.unreadCount(), 50);
        QCOMPARE(group.threads.size(), 150);
        QVERIFY(std::all_of(group.threads.begin(), group.threads.end(),
                            [](QThread *thread) { return thread == QThread::currentThread(); }));
        // Everything the worker sent is re-counted once.
        QCOMPARE(favouritesChanged.count(), 1);
        QCOMPARE(groupChanged.count(), 1);

        // Changes on the filter's own thread are still counted at once.
        documents[1]->setFieldValue(DocumentEnums::FavouriteField, false);
        // No events are processed in between, so 100 drops to 99 within setFieldValue() itself.
        QCOMPARE(favourites->count(), 99);
    }

    void workerFolderChangesKeepTheirOrder()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        auto *folder = new Folder(QStringLiteral("F"), &group, &group, nullptr, false);
        const Document::Pointer removed = Document::create();
        const Document::Pointer joining = Document::create();
        group.addDocument(removed);
        // Attached after the first record went in, so the one signal expected below is that of the
        // joining record.
        QSignalSpy added(&group, &Filter::documentsAdded);

        std::thread worker([&] {
            // Filing and unfiling alternate before the removal, so calls applied in a different
            // order could leave the record in the folder or the group.
            removed->addToFolder(folder);
            removed->removeFromFolder(folder);
            removed->addToFolder(folder);
            removed->remove();
            // A record new to the library joins the folder's group.
            joining->addToFolder(folder);
        });
        worker.join();
        QCOMPARE(folder->count(), 0);
        drainHandedOverCalls();

        // The removal came last: the folder's own call-back, sent before it,
        // must not bring the record back.
        QVERIFY(!group.documents().contains(removed));
        QCOMPARE(removed->group(), nullptr);
        QVERIFY(group.documents().contains(joining));
        QCOMPARE(joining->group(), &group);
        QCOMPARE(group.count(), 1);
        QCOMPARE(folder->count(), 1);
        QVERIFY(folder->accepts(joining));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).value<QList<Document::Pointer>>(),
                 QList<Document::Pointer> {joining});
    }

    void filterDestroyedWhileAWorkerNotifiesIsNeverCalledAgain()
    {
        const QList<Document::Pointer> documents = threadTestDocuments(20);
        ThreadRecordingGroup::s_callsAfterDestruction = 0;
        for (int round = 0; round < 30; ++round) {
            auto *group = new ThreadRecordingGroup;
            auto *favourites = new FavouritesFilter(group);
            group->addChildFilter(favourites);
            group->addDocuments(documents);
            std::atomic<bool> stop {false};
            std::atomic<int> changes {0};
            std::thread worker([&] {
                for (int i = 0; !stop; ++i) {
                    const Document::Pointer &document = documents[i % documents.size()];
                    // The 20 records are out of step with the 3: record 0 gets true at 0, false at
                    // 20 and 40 and true again at 60, so the values keep changing.
                    document->setFieldValue(DocumentEnums::FavouriteField, i % 3 == 0);
                    ++changes;
                }
            });
            // Waits for 50, 100 and up to 250 changes depending on the round, so the group is
            // deleted after differing amounts of work.
            while (changes < 50 * (round % 5 + 1))
                QThread::yieldCurrentThread();
            QCoreApplication::processEvents();
            delete group;
            // Makes sure the worker sets at least 50 more fields after the group is gone, the
            // stretch in which a late call would show.
            const int changesAtDeletion = changes;
            while (changes < changesAtDeletion + 50)
                QThread::yieldCurrentThread();
            stop = true;
            worker.join();
            // Left-over calls have to run now, before the next round may build a group at the same
            // address and take that address off the list of destroyed ones.
            drainHandedOverCalls();
            for (const Document::Pointer &document : documents)
                QCOMPARE(document->group(), nullptr);
        }
        QCOMPARE(ThreadRecordingGroup::s_callsAfterDestruction, 0);
    }

    // A record that left its group must not name it: the group may be
    // destroyed while the record lives on and is read on other threads.
    void documentThatLeftItsGroupNoLongerNamesIt()
    {
        const Document::Pointer document = Document::create();
        auto *group = new Group(QStringLiteral("G"), nullptr, nullptr, false);
        // Makes the document read-only through its group, so isReadOnly() shows whether the
        // document still goes by it.
        group->setPermissions(Group::ReadOnly);
        group->addDocument(document);
        QCOMPARE(document->group(), group);
        QVERIFY(document->isReadOnly());

        group->removeDocument(document);
        QCOMPARE(document->group(), nullptr);
        delete group;
        QVERIFY(!document->isReadOnly());

        // Coming back is an addition again, not a load of its own record.
        Group other(QStringLiteral("O"), nullptr, nullptr, false);
        other.addDocument(document);
        QSignalSpy added(&other, &Filter::documentsAdded);
        QSignalSpy loaded(&other, &Group::documentsLoaded);
        other.removeDocument(document);
        other.addDocument(document);
        QCOMPARE(added.count(), 1);
        QCOMPARE(loaded.count(), 0);
    }

    void groupReadOnWorkersWhileDocumentsLeaveAndGroupsDie()
    {
        const QList<Document::Pointer> documents = threadTestDocuments(50);
        std::atomic<bool> stop {false};
        std::vector<std::thread> readers;
        for (int t = 0; t < 2; ++t) {
            readers.emplace_back([&] {
                while (!stop) {
                    // The answer is dropped; what matters is that reading the group overlaps with
                    // its removal and deletion.
                    for (const Document::Pointer &document : documents)
                        document->readOnlyReason();
                }
            });
        }
        for (int round = 0; round < 200; ++round) {
            auto *group = new Group(QStringLiteral("G"), nullptr, nullptr, false);
            group->setPermissions(round % 2 ? Group::ReadOnly : Group::ReadWrite);
            group->addDocuments(documents);
            // Half of the records leave by removal and the other 25 by the group's deletion, and
            // both ways must clear the group.
            group->removeDocuments(documents.mid(0, 25));
            delete group;
        }
        stop = true;
        for (std::thread &reader : readers)
            reader.join();
        for (const Document::Pointer &document : documents)
            QCOMPARE(document->group(), nullptr);
    }
};

CORVANTA_TEST_CLASS(FilterThreadsTest)
#include "tst_FilterThreads.moc"
