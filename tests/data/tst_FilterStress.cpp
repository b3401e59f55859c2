/*
 * Puts a large library under load from several threads and checks that its counts come out right.
 * Each worker thread changes, files and removes records of its own share, while the test's thread
 * processes events, reads the tree's counts, and builds and deletes folders and groups. After the
 * workers are joined and the handed-over calls are drained, the records left are worked out from
 * the workers' lists, and the counts are compared with a recount over them. No two threads set
 * fields of the same record.
 */
#include "common/TestRegistry.h"

#include "data/DeletedFilter.h"
#include "data/Document.h"
#include "data/FakeDataStore.h"
#include "data/FavouritesFilter.h"
#include "data/FilterCallQueue.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"

#include <QtTest>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

const int stressLibrarySize = 10000;
const int stressWorkerCount = 4;
const int stressOperationsPerWorker = 3000;
const int stressStableFolders = 8;
// A round takes 20 of these from an offset of at most 179, so a slice ends by the 199th record and
// is never cut short.
const int stressGuiDocuments = 200;
const int stressGuestDocuments = 400;

// The seed shifts the pattern of fields: with 0 the records 0, 5, 10 are unconfirmed and 0, 3, 6
// read; with 1 the first unconfirmed record is 4 and the first read one 2.
QList<Document::Pointer> stressDocuments(int count, int seed)
{
    QList<Document::Pointer> documents;
    documents.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::ConfirmedField, (i + seed) % 5 != 0);
        document->setFieldValue(DocumentEnums::ReadField, (i + seed) % 3 == 0);
        document->setFieldValue(DocumentEnums::AddedField, QDateTime::currentDateTime());
        documents.append(document);
    }
    return documents;
}

// Lists a node before its children. The pointers are bare, so the list is good only until a folder
// or group of the tree is deleted.
void collectTree(Filter *filter, QList<Filter *> *tree)
{
    tree->append(filter);
    for (Filter *child : filter->childFilters())
        collectTree(child, tree);
}

// Reads every node's counts, as the side bar does while it paints.
int readCounts(Filter *root)
{
    QList<Filter *> tree;
    collectTree(root, &tree);
    // A record adds to the sum once for each entry that counts it, and counts of -1 go in as well,
    // so the total is no number of records.
    int sum = 0;
    for (Filter *filter : qAsConst(tree))
        sum += filter->count() + filter->unreadCount();
    return sum;
}

// The counts of every node that shows them, against a count from scratch of
// the documents it accepts among those its observing root holds.
void verifyFreshRecount(Filter *root, const QSet<Document::Pointer> &universe)
{
    // Needs a quiet tree: it is called after the workers are joined and the queue is drained, or
    // the counts could lag behind the fields read here.
    QList<Filter *> tree;
    collectTree(root, &tree);
    for (Filter *filter : qAsConst(tree)) {
        if (filter->count() == -1 || qobject_cast<Group *>(filter))
            continue;
        int count = 0;
        int unread = 0;
        for (const Document::Pointer &document : universe) {
            if (!filter->accepts(document))
                continue;
            ++count;
            if (!document->fieldValue<bool>(DocumentEnums::ReadField))
                ++unread;
        }
        // Kept in a local because QVERIFY2 takes a plain char pointer, which must stay valid for
        // both checks.
        const QByteArray name = filter->objectName().toUtf8();
        QVERIFY2(filter->count() == count, name);
        QVERIFY2(filter->unreadCount() == unread, name);
    }
}

// One worker's share. There is no lock: while the thread runs it alone uses these lists, and the
// test reads them after join().
struct StressWorker
{
    QList<Document::Pointer> documents;
    QList<Document::Pointer> guests;
    QList<Document::Pointer> removed;
};

void runStressWorker(StressWorker *worker, const QList<Folder *> &folders, unsigned seed)
{
    std::minstd_rand random(seed);
    for (int operation = 0; operation < stressOperationsPerWorker; ++operation) {
        // Guards the modulo below against a size of zero once all records of the share are
        // removed.
        if (worker->documents.isEmpty())
            return;
        const int index = int(random() % unsigned(worker->documents.size()));
        const Document::Pointer document = worker->documents.at(index);
        switch (random() % 10) {
        case 0:
        case 1:
            document->setFieldValue(DocumentEnums::ReadField,
                                    !document->fieldValue<bool>(DocumentEnums::ReadField));
            break;
        case 2:
            document->setFieldValue(DocumentEnums::FavouriteField,
                                    !document->fieldValue<bool>(DocumentEnums::FavouriteField));
            break;
        case 3:
            document->setFieldValue(DocumentEnums::PrivacyField,
                                    QVariant::fromValue(random() % 2
                                                                ? DocumentEnums::PublishedDocument
                                                                : DocumentEnums::NormalDocument));
            break;
        case 4:
            document->setFieldValue(DocumentEnums::DeletionPendingField, random() % 4 == 0);
            break;
        case 5:
            document->addToFolder(folders.at(int(random() % unsigned(folders.size()))));
            break;
        case 6: {
            // The folders found here are stable ones, as the temporary folders take just the test
            // thread's own records, so none is deleted while the workers run.
            const QList<Folder *> in = document->folders();
            if (!in.isEmpty())
                document->removeFromFolder(in.first());
            break;
        }
        case 7:
            document->setFieldValue(DocumentEnums::ConfirmedField,
                                    !document->fieldValue<bool>(DocumentEnums::ConfirmedField));
            break;
        case 8: {
            const Document::Pointer guest
                    = worker->guests.at(int(random() % unsigned(worker->guests.size())));
            guest->setFieldValue(DocumentEnums::FavouriteField,
                                 !guest->fieldValue<bool>(DocumentEnums::FavouriteField));
            guest->setFieldValue(DocumentEnums::ReadField,
                                 !guest->fieldValue<bool>(DocumentEnums::ReadField));
            break;
        }
        default:
            // One operation in ten lands here and one in twenty of those removes, so 3000
            // operations give about 15 removals per worker.
            if (random() % 20 == 0) {
                // Asked to go; the worker leaves it alone from now on.
                document->remove();
                worker->removed.append(document);
                worker->documents.removeAt(index);
            }
            break;
        }
    }
}

} // namespace

class FilterStressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Folder *>>("QList<Folder*>");
    }

    // Four workers change, file and remove records of a large library while
    // this thread reads the counts, runs count batches and builds and tears
    // down folders and a group; at the end every count is what a count from
    // scratch gives.
    void workersChangeTheLibraryWhileTheTreeIsReadAndReshaped()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        DeletedFilter trash(nullptr);
        QList<Folder *> stableFolders;
        for (int i = 0; i < stressStableFolders; ++i)
            stableFolders.append(new Folder(QStringLiteral("Stable %1").arg(i), &library, &library,
                                            nullptr, false));

        const QList<Document::Pointer> libraryDocuments = stressDocuments(stressLibrarySize, 0);
        const QList<Document::Pointer> guiDocuments = stressDocuments(stressGuiDocuments, 1);
        const QList<Document::Pointer> guests = stressDocuments(stressGuestDocuments, 2);
        library.addDocuments(libraryDocuments + guiDocuments);
        trash.addGroup(&library);

        // Sized once and not resized, since the threads hold pointers to its elements.
        std::vector<StressWorker> workers(stressWorkerCount);
        // Deals the records out in turn, 2500 each, so that a record has one worker.
        for (int i = 0; i < libraryDocuments.size(); ++i)
            workers[size_t(i % stressWorkerCount)].documents.append(libraryDocuments[i]);
        for (int i = 0; i < guests.size(); ++i)
            workers[size_t(i % stressWorkerCount)].guests.append(guests[i]);

        // Starts at the full number before any thread runs, so the loop below cannot see zero too
        // early.
        std::atomic<int> running {stressWorkerCount};
        std::vector<std::thread> threads;
        for (int i = 0; i < stressWorkerCount; ++i) {
            threads.emplace_back([&, i] {
                // Seeds run from 1: minstd_rand treats 0 like 1, so counting from 0 would give two
                // workers the same draws.
                runStressWorker(&workers[size_t(i)], stableFolders, unsigned(i + 1));
                --running;
            });
        }

        int round = 0;
        int countsRead = 0;
        // At least ten rounds run even if the workers finish sooner, so the guests' group is built
        // in rounds 0 and 5 at the least.
        while (running > 0 || round < 10) {
            QCoreApplication::processEvents();
            countsRead += readCounts(&library) + readCounts(&trash);

            // A folder comes, takes some of this thread's records in one
            // batch, gives them back and goes.
            auto *temporary
                    = new Folder(QStringLiteral("Temporary"), &library, &library, nullptr, false);
            auto *below = new Folder(QStringLiteral("Below"), temporary, temporary, nullptr, false);
            const QList<Document::Pointer> filed = guiDocuments.mid((round * 17) % 180, 20);
            temporary->accept(filed.mid(0, 10));
            below->accept(filed.mid(10));
            countsRead += temporary->count() + below->count();
            temporary->stopAccepting(filed);
            // The child goes first, while the parent it hangs from still exists.
            Filter::removeAndDeleteFilter(below);
            Filter::removeAndDeleteFilter(temporary);

            // An explicit count batch over changes made here.
            library.beginCountBatch();
            for (const Document::Pointer &document : filed)
                document->setFieldValue(DocumentEnums::ReadField,
                                        !document->fieldValue<bool>(DocumentEnums::ReadField));
            library.endCountBatch();

            // A group of guests, followed by the trash, changed by the workers
            // while it lives.
            if (round % 5 == 0) {
                auto *group = new Group(QStringLiteral("Guests"), nullptr, nullptr, false);
                auto *favourites = new FavouritesFilter(group);
                group->addChildFilter(favourites);
                group->addDocuments(guests);
                trash.addGroup(group);
                QCoreApplication::processEvents();
                countsRead += favourites->count() + group->unreadCount();
                // The trash lets go of the group before it is deleted, so it is not left following
                // a dead one.
                trash.removeGroup(group);
                delete group;
            }
            ++round;
        }
        for (std::thread &thread : threads)
            thread.join();
        // Repeats until the queue reports that nothing was run; the bound of 1000 ends the loop
        // even if calls keep coming.
        for (int i = 0; i < 1000; ++i) {
            QCoreApplication::processEvents();
            if (FilterCallQueue::runPending() == 0)
                break;
        }
        QVERIFY(countsRead != 0);

        // The test's own 200 records are never removed, so they and what is left in the workers'
        // lists make up the whole library.
        QSet<Document::Pointer> expected(guiDocuments.begin(), guiDocuments.end());
        int removed = 0;
        for (const StressWorker &worker : workers) {
            for (const Document::Pointer &document : worker.documents)
                expected.insert(document);
            removed += worker.removed.size();
        }
        QVERIFY(removed > 0);
        QCOMPARE(library.documents(), expected);
        for (const Document::Pointer &guest : guests)
            QCOMPARE(guest->group(), nullptr);

        verifyFreshRecount(&library, expected);
        verifyFreshRecount(&trash, expected);
        // Entries that stayed empty would pass the recount too, so these must have ended up with
        // records in them.
        QVERIFY(library.myPublicationsFilter()->count() > 0);
        QVERIFY(library.favouritesFilter()->count() > 0);
        QVERIFY(stableFolders.first()->count() > 0);
    }
};

CORVANTA_TEST_CLASS(FilterStressTest)
#include "tst_FilterStress.moc"
