/*
 * Drives a ZoteroApiSyncJob by hand, without any sync behind it, and checks what it reports. Each
 * test takes a new job with the same four steps from passJob(), sets an action and counts, then
 * reads the step number, the message or the emitted signals. Two of the tests are table driven: Qt
 * Test runs them once for each row of the function with the same name plus _data.
 */
#include "common/TestRegistry.h"

#include "data/ZoteroApiSyncJob.h"

#include <QSignalSpy>
#include <QtTest>

// The Zotero sync's progress as the job tracker reads it: the step among the
// pass's steps, and the text of the current step with its counts.
class ZoteroApiSyncJobTest : public QObject
{
    Q_OBJECT

    static ZoteroApiSyncJob::Pointer passJob()
    {
        // The order matters: a step's place in this list is the number completedSteps() is
        // expected to return, from 0 for GetCollections to 3 for GetFiles.
        return ZoteroApiSyncJob::create({ZoteroApiSyncJob::GetCollections,
                                         ZoteroApiSyncJob::GetItems, ZoteroApiSyncJob::CopyFiles,
                                         ZoteroApiSyncJob::GetFiles});
    }

private slots:
    void aStepIsItsPlaceAmongTheSteps_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("completed");
        QTest::newRow("first") << int(ZoteroApiSyncJob::GetCollections) << 0;
        QTest::newRow("items") << int(ZoteroApiSyncJob::GetItems) << 1;
        QTest::newRow("files") << int(ZoteroApiSyncJob::GetFiles) << 3;
        // Idle is not in the list given to create(), so no place is found and -1 is expected.
        QTest::newRow("not a step") << int(ZoteroApiSyncJob::Idle) << -1;
    }

    void aStepIsItsPlaceAmongTheSteps()
    {
        QFETCH(int, action);
        QFETCH(int, completed);
        const ZoteroApiSyncJob::Pointer job = passJob();
        QCOMPARE(job->priority(), -1);
        QSignalSpy progress(job.data(), &WorkerJob::progressChanged);
        // Counts are set before the action so that the test can see them outlive the change of
        // step. The spy is cleared afterwards, which leaves only the signals of setCurrentAction()
        // to be counted.
        job->setCurrentActionProgress(7, 9);
        progress.clear();

        job->setCurrentAction(ZoteroApiSyncJob::Action(action));
        QCOMPARE(job->completedSteps(), completed);
        QCOMPARE(job->totalSteps(), 4);
        // Once for the step, once more for the text.
        QCOMPARE(progress.size(), 2);
        // The counts stay: only the items and download steps set them.
        if (action == ZoteroApiSyncJob::GetItems)
            QVERIFY(job->progressMessage().startsWith(
                    QLatin1String("Downloading Zotero items (7 of 9")));
    }

    void textOfEachStep_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        // The counts 3 and 4 are there to show that the idle text ignores them.
        QTest::newRow("idle") << int(ZoteroApiSyncJob::Idle) << 3 << 4 << "Zotero Sync";
        QTest::newRow("collections") << int(ZoteroApiSyncJob::GetCollections) << 0 << 0
                                     << "Downloading Zotero collections";
        // 50 * 100 / 120 is 41.67, and the text must show 41, not the rounded 42.
        QTest::newRow("items, cut toward zero")
                << int(ZoteroApiSyncJob::GetItems) << 50 << 120
                << "Downloading Zotero items (50 of 120 items - 41% done)";
        QTest::newRow("copies") << int(ZoteroApiSyncJob::CopyFiles) << 1 << 2
                                << "Copying Zotero files into Corvanta folder";
        // A total of 0 must give 0%, with no division by it.
        QTest::newRow("files of none") << int(ZoteroApiSyncJob::GetFiles) << 0 << 0
                                       << "Downloading Zotero files (0 of 0 - 0% done)";
        QTest::newRow("files") << int(ZoteroApiSyncJob::GetFiles) << 3 << 3
                               << "Downloading Zotero files (3 of 3 - 100% done)";
        // The value 9 is cast to Action and matches none of the texts above, so the message is
        // empty.
        QTest::newRow("unknown") << 9 << 1 << 1 << QString();
    }

    void textOfEachStep()
    {
        QFETCH(int, action);
        QFETCH(int, completed);
        QFETCH(int, total);
        QFETCH(QString, text);
        const ZoteroApiSyncJob::Pointer job = passJob();
        job->setCurrentAction(ZoteroApiSyncJob::Action(action));
        job->setCurrentActionProgress(completed, total);
        QCOMPARE(job->progressMessage(), text);
    }

    void aPassStartsAndFinishesIdle()
    {
        const ZoteroApiSyncJob::Pointer job = passJob();
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->setCurrentAction(ZoteroApiSyncJob::GetFiles);
        job->setCurrentActionProgress(0, 5);
        // Each call adds to the completed count and leaves the total alone: 0 becomes 2 of 5,
        // which is 40%.
        job->incrementCurrentActionProgress(1);
        job->incrementCurrentActionProgress(1);
        QCOMPARE(job->progressMessage(),
                 QStringLiteral("Downloading Zotero files (2 of 5 - 40% done)"));

        // Ending the pass emits finished once and brings back the idle text, although the action
        // was GetFiles.
        job->syncFinished();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(job->progressMessage(), QStringLiteral("Zotero Sync"));

        // A cancelled pass stays cancelled into the next one.
        job->cancel();
        // Moves the job off Idle again, so that the Idle seen after syncStarts() is its doing and
        // not left over from syncFinished().
        job->setCurrentAction(ZoteroApiSyncJob::GetItems);
        job->syncStarts();
        QCOMPARE(job->currentAction(), ZoteroApiSyncJob::Idle);
        // Changing the action keeps the counts, so returning to a step that prints them shows that
        // the earlier 2 of 5 is gone.
        job->setCurrentAction(ZoteroApiSyncJob::GetItems);
        QCOMPARE(job->progressMessage(),
                 QStringLiteral("Downloading Zotero items (0 of 0 items - 0% done)"));
        QVERIFY(job->isCanceled());
    }
};

CORVANTA_TEST_CLASS(ZoteroApiSyncJobTest)

#include "tst_ZoteroApiSyncJob.moc"
