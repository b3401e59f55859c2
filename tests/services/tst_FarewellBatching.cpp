/*
 * Checks how objects to be exported are cut into batches of at most 30, how the batches depend on
 * each other, and how these dependencies become the wait lists of jobs. The first four tests drive
 * a maker directly, with a job type that only records its objects, so nothing but the arranging
 * takes place. The last two push a FarewellWorkCompactorJob and run it once, then read the jobs it
 * left in the plan and in the scheduler. Each test declares its notifier before the scheduler that
 * is given the notifier's address, so the notifier outlives it.
 */
#include "common/TestRegistry.h"

#include "services/farewell/AbstractFarewellJob.h"
#include "services/farewell/CreateJobHelper.h"
#include "services/farewell/FarewellCreateCollectionsJob.h"
#include "services/farewell/FarewellCreateFileJob.h"
#include "services/farewell/FarewellCreateItemsJob.h"
#include "services/farewell/FarewellJobScheduler.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/FarewellWorkCompactorJob.h"
#include "services/farewell/MincedMeatMaker.h"
#include "services/farewell/ObjectCreationBatch.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroCollection.h"
#include "services/farewell/ZoteroItem.h"

#include <QSignalSpy>
#include <QtTest>

#include <iostream>
#include <sstream>

namespace {

// A create job of the test's own: counts the objects it was given and
// never runs.
template<typename ObjectT>
class BatchRecordingJob : public AbstractFarewellJob
{
public:
    // Takes the same arguments as the real create jobs, a plan and a set of objects, but drops the
    // plan. The set is copied while the objects are shared, so tests can compare them by identity.
    BatchRecordingJob(std::shared_ptr<WorkPlan>, const std::set<std::shared_ptr<ObjectT>> &objects)
        : objects(objects)
    { }
    std::string name() const override { return "BatchRecordingJob"; }
    int priority() const override { return 2; }
    // Not reached in these tests: those that use this job never call runOne().
    bool run() override { return false; }

    std::set<std::shared_ptr<ObjectT>> objects;
};

// Only the job type is the test's own; batch and helper are the real ones. The 30 is the most
// objects a batch takes, so 65 objects without parents give 30, 30 and 5.
template<typename ObjectT>
using BatchRecordingMaker = MincedMeatMaker<ObjectT, BatchRecordingJob<ObjectT>, 30,
                                            ObjectCreationBatch, CreateJobHelper>;

// What the batching writes to standard output while it runs.
class FarewellStandardOutput
{
public:
    // rdbuf() with an argument returns the buffer used before, so one call both redirects
    // std::cout and remembers where it went. The redirection holds for the whole process until
    // this object is destroyed.
    FarewellStandardOutput()
        : m_previous(std::cout.rdbuf(m_text.rdbuf()))
    { }
    // The destructor's body runs before the members are destroyed, so std::cout has its old buffer
    // back before m_text is gone. Otherwise the next output would go to a dead buffer.
    ~FarewellStandardOutput() { std::cout.rdbuf(m_previous); }
    QString text() const { return QString::fromStdString(m_text.str()); }

private:
    // Must stay above m_previous: members are built in the order of declaration, and the
    // initialiser of m_previous already uses this stream's buffer.
    std::ostringstream m_text;
    std::streambuf *m_previous;
};

// Keeps the order of the batches, so that a test also sees which batch was left partly filled.
std::vector<std::size_t> farewellBatchSizes(const BatchRecordingMaker<ZoteroItem> &maker)
{
    std::vector<std::size_t> sizes;
    for (const auto &batch : maker.batches())
        sizes.push_back(batch->objects().size());
    return sizes;
}

// An empty Document pointer is enough, because the tests tell items apart by their shared_ptr and
// not by what they hold.
std::shared_ptr<ZoteroItem> farewellDocumentItem(const QString &title)
{
    return std::make_shared<ZoteroItem>(Document::Pointer(),
                                        QVariantMap {{QStringLiteral("title"), title}});
}

} // namespace

// How the export cuts collections and items into batches of 30 and which
// create job waits for which.
class FarewellBatchingTest : public QObject
{
    Q_OBJECT

private slots:
    void parentlessObjectsFillBatchesOf30()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        auto plan = std::make_shared<WorkPlan>();
        std::set<std::shared_ptr<ZoteroItem>> items;
        for (int index = 0; index < 65; ++index)
            items.insert(farewellDocumentItem(QString::number(index)));
        BatchRecordingMaker<ZoteroItem> maker(&scheduler, plan);
        FarewellStandardOutput output;
        QVERIFY(maker.arrange(items));
        QCOMPARE(farewellBatchSizes(maker), (std::vector<std::size_t> {30, 30, 5}));
        for (std::size_t index = 0; index < 3; ++index) {
            // Batch numbers start at 0 and match the position in the list.
            QCOMPARE(maker.batches()[index]->number(), index);
            QVERIFY(maker.batches()[index]->dependencies().empty());
        }
        // No batch depends on another, so every job is ready at once.
        QCOMPARE(scheduler.readyJobs().size(), std::size_t(3));
        QVERIFY(scheduler.waitingJobs().empty());
        // Every object is in exactly one job.
        std::set<std::shared_ptr<ZoteroItem>> inJobs;
        for (const auto &pair : maker.helper().pairs())
            inJobs.insert(pair.second->objects.begin(), pair.second->objects.end());
        // Inserting into a set would hide an object held by two jobs, but the batch sizes above
        // already add up to 65. Together with this equality they leave no room for a duplicate or
        // a lost item.
        QVERIFY(inJobs == items);
        QVERIFY(output.text().contains(QStringLiteral("2. batch [Depends on ]:\n\n")));
    }

    void subCollectionsGoAfterTheirRoot()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        auto plan = std::make_shared<WorkPlan>();
        const auto root = std::make_shared<ZoteroCollection>(nullptr);
        // With the 40 children added below, the set holds 41 collections.
        std::set<std::shared_ptr<ZoteroCollection>> collections {root};
        for (int index = 0; index < 40; ++index)
            collections.insert(root->createChild(nullptr));
        BatchRecordingMaker<ZoteroCollection> maker(&scheduler, plan);
        FarewellStandardOutput output;
        QVERIFY(maker.arrange(collections));

        const auto &batches = maker.batches();
        QCOMPARE(batches.size(), std::size_t(3));
        QVERIFY(batches[0]->objects() == std::set<std::shared_ptr<ZoteroCollection>> {root});
        // A child is posted with its parent's key, which exists only after the parent's job has
        // run. So the root stays alone in batch 0 although 29 places are free; children 1 to 30
        // fill batch 1 and the remaining 10 go to batch 2.
        QCOMPARE(batches[1]->objects().size(), std::size_t(30));
        QCOMPARE(batches[2]->objects().size(), std::size_t(10));
        for (std::size_t index : {1, 2}) {
            QCOMPARE(batches[index]->dependencies().size(), std::size_t(1));
            QCOMPARE(batches[index]->dependencies().front(), batches[0]);
        }
        // One line per sub-collection placed, though the dependency is kept once.
        const QString text = output.text();
        QCOMPARE(text.count(QStringLiteral("1 shall depend on 0\n")), 30);
        QCOMPARE(text.count(QStringLiteral("2 shall depend on 0\n")), 10);
        QVERIFY(text.contains(QStringLiteral("1. batch [Depends on 0 ]:\n\n")));

        // The jobs of batches 1 and 2 wait for the root's job.
        const auto &pairs = maker.helper().pairs();
        QCOMPARE(pairs.size(), std::size_t(3));
        QCOMPARE(pairs[0].second->state(), FarewellJobState::Ready);
        for (std::size_t index : {1, 2}) {
            QCOMPARE(pairs[index].second->state(), FarewellJobState::Waiting);
            // Thirty children refer to the same root, yet the job waits for it once, just as the
            // batch keeps the dependency once.
            QCOMPARE(pairs[index].second->waitList().size(), std::size_t(1));
            QCOMPARE(pairs[index].second->waitList().front(),
                     std::static_pointer_cast<AbstractFarewellJob>(pairs[0].second));
        }
    }

    void childBeforeItsParentWaitsForALaterPass()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        const auto root = std::make_shared<ZoteroCollection>(nullptr);
        const auto child = root->createChild(nullptr);
        const auto grandChild = child->createChild(nullptr);
        BatchRecordingMaker<ZoteroCollection> maker(&scheduler, std::make_shared<WorkPlan>());
        FarewellStandardOutput output;

        // A named variable, so the test can see afterwards whether tryToPlace() kept the pointer.
        std::shared_ptr<ZoteroCollection> entry = grandChild;
        // The parent of the grandchild is in no batch yet, so there is nothing it could depend on.
        QVERIFY(!maker.tryToPlace(entry));
        QCOMPARE(entry, grandChild); // left for the next pass
        QVERIFY(maker.batches().empty());

        // Whatever order the set has, the chain lands in batches 0, 1 and 2.
        QVERIFY(maker.arrange({grandChild, child, root}));
        // The set orders its entries by address, so the order written in the braces has no effect.
        // Each level has to wait for the one above, which gives one batch per level. The same
        // maker is used again, so the failed attempt must have left nothing behind.
        QCOMPARE(maker.batches().size(), std::size_t(3));
        QVERIFY(maker.batches()[0]->containsObject(root));
        QVERIFY(maker.batches()[1]->containsObject(child));
        QVERIFY(maker.batches()[2]->containsObject(grandChild));
        // The dependency goes to the direct parent's batch, not to the root's.
        QCOMPARE(maker.batches()[2]->dependencies().front(), maker.batches()[1]);
    }

    void unplaceableOrEmptySets()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        FarewellStandardOutput output;
        {
            // Nothing to create makes no batch and no job.
            BatchRecordingMaker<ZoteroItem> maker(&scheduler, std::make_shared<WorkPlan>());
            // An empty set counts as arranged, not as a failure.
            QVERIFY(maker.arrange({}));
            QVERIFY(maker.batches().empty());
        }
        {
            // A note whose document is not in the set can never be placed.
            const auto document = farewellDocumentItem(QStringLiteral("away"));
            // The document stays alive in its local variable: the note has a real parent that is
            // merely absent from the set.
            const auto note = document->createChild();
            note->setAsNote();
            BatchRecordingMaker<ZoteroItem> maker(&scheduler, std::make_shared<WorkPlan>());
            QVERIFY(!maker.arrange({note, farewellDocumentItem(QStringLiteral("here"))}));
            // The failure is for the whole set. The item "here" has no parent and could be placed,
            // yet it gets no job either.
            QVERIFY(maker.helper().pairs().empty());
        }
        // Both makers share this scheduler, so the check covers the empty set as well as the
        // failed one.
        QVERIFY(scheduler.allJobs().empty());
    }

    void compactorThatCannotArrangeSaysSo()
    {
        FarewellNotifierInternal notifier;
        QSignalSpy errors(&notifier, &FarewellNotifier::error);
        FarewellJobScheduler::Internal scheduler(&notifier);
        auto plan = std::make_shared<WorkPlan>();
        const auto root = std::make_shared<ZoteroCollection>(nullptr);
        // The collections alone can be arranged, so the failure has to come from the items.
        plan->allCollections = {root};
        // A note whose document the plan does not hold.
        const auto document = farewellDocumentItem(QStringLiteral("elsewhere"));
        const auto note = document->createChild();
        note->setAsNote();
        plan->allItems = {note};
        const auto compactor = std::make_shared<FarewellWorkCompactorJob>(plan);
        scheduler.push(compactor);
        FarewellStandardOutput output;
        // runOne() passes on the failure of the compactor, the only job pushed.
        QVERIFY(!scheduler.runOne());
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.at(0).at(0).toString().contains(QStringLiteral("could not arrange")));
        QVERIFY(plan->itemJobs.empty());
    }

    void createJobsWaitForWhatTheyReferTo()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        auto plan = std::make_shared<WorkPlan>();
        const auto root = std::make_shared<ZoteroCollection>(nullptr);
        const auto folder = root->createChild(nullptr);
        plan->rootCollection = root;
        plan->allCollections = {root, folder};
        // This document is in two collections and the next in one of them: three references, but
        // only two collection jobs to wait for.
        const auto inBoth = farewellDocumentItem(QStringLiteral("in both"));
        inBoth->addToCollection(root);
        inBoth->addToCollection(folder);
        const auto inRoot = farewellDocumentItem(QStringLiteral("in root"));
        inRoot->addToCollection(root);
        const auto file = inBoth->createChild();
        file->setAsFile();
        const auto note = inRoot->createChild();
        note->setAsNote();
        plan->allItems = {inBoth, inRoot, file, note};
        // The file is in allItems as well, since it needs two jobs: one creates its item, the
        // other uploads its contents.
        plan->fileItems = {file};

        const auto compactor = std::make_shared<FarewellWorkCompactorJob>(plan);
        scheduler.push(compactor);
        FarewellStandardOutput output;
        // Runs the compactor alone. The jobs it makes stay in the scheduler, where their state and
        // wait lists can be read.
        QVERIFY(scheduler.runOne());
        QCOMPARE(compactor->state(), FarewellJobState::Done);

        // Collections: the root's batch, then the folder's.
        QCOMPARE(plan->collectionJobs.size(), std::size_t(2));
        QVERIFY(plan->collectionJobs[0]->willCreate(root));
        QVERIFY(plan->collectionJobs[1]->willCreate(folder));
        // Identity, not equality, decides.
        QVERIFY(!plan->collectionJobs[0]->willCreate(std::make_shared<ZoteroCollection>(nullptr)));

        // Items: the documents first, waiting for each collection job once;
        // their note and file after them.
        QCOMPARE(plan->itemJobs.size(), std::size_t(2));
        const auto &documents = plan->itemJobs[0];
        const auto &children = plan->itemJobs[1];
        // All four items would fit into one batch of 30, but the note and the file need the keys
        // of their documents, so they go into a second one.
        QCOMPARE(documents->getItems().size(), std::size_t(2));
        const std::vector<std::shared_ptr<AbstractFarewellJob>> collectionWaits {
                plan->collectionJobs[0], plan->collectionJobs[1]};
        // Compares whole vectors, so the order counts too: the root's job first, then the
        // folder's, and neither of them twice.
        QVERIFY(documents->waitList() == collectionWaits);
        // The children do not wait for the collection jobs themselves; they get that wait through
        // the documents' job.
        QCOMPARE(children->waitList().size(), std::size_t(1));
        QCOMPARE(children->waitList().front(),
                 std::static_pointer_cast<AbstractFarewellJob>(documents));

        // One file job, waiting only for the batch that creates its item.
        std::vector<std::shared_ptr<AbstractFarewellJob>> fileJobs;
        // The scheduler holds jobs of several kinds, so the file jobs are picked out by name.
        for (const auto &job : scheduler.allJobs()) {
            if (job->name() == "FarewellCreateFileJob")
                fileJobs.push_back(job);
        }
        QCOMPARE(fileJobs.size(), std::size_t(1));
        QCOMPARE(fileJobs.front()->waitList().size(), std::size_t(1));
        QCOMPARE(fileJobs.front()->waitList().front(),
                 std::static_pointer_cast<AbstractFarewellJob>(children));

        // Only the root's collection job may run next.
        QCOMPARE(scheduler.readyJobs().size(), std::size_t(1));
        QCOMPARE(scheduler.readyJobs().front(),
                 std::static_pointer_cast<AbstractFarewellJob>(plan->collectionJobs[0]));
    }
};

CORVANTA_TEST_CLASS(FarewellBatchingTest)
#include "tst_FarewellBatching.moc"
