/*
 * Checks how OrganizerThread queues organising jobs per document, gathers their results and
 * commits them to the records. A job whose documents are free goes to the task thread, while one
 * that overlaps a busy document waits in pendingJobs. Results arrive through updateDocumentFiles
 * and are held until the update timer fires; that commit frees the documents for the next waiting
 * job. The tests run the event loop through the QTRY macros and qWait, since results and commits
 * need it, and only waitForFinished is expected to commit without it.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "organizer/OrganizerTestLibrary.h"

#include "organizer/OrganizerThread.h"
#include "shared/eventloop/UpdateTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

// Holds the organiser's task thread until it is cancelled or released.
class OrganizerThreadGateJob : public WorkerJob
{
public:
    // Runs on the task thread and looks at its flags every 5 ms, so a cancel ends it within about
    // that time. It emits finished in either case, so the thread can go on to its next job.
    void run() override
    {
        started = true;
        while (!isCanceled() && !released)
            QThread::msleep(5);
        emit finished();
    }

    // Atomic because run sets it on the task thread while the test reads it from its own. Once
    // true, jobs queued later stay behind this one.
    std::atomic<bool> started {false};
    std::atomic<bool> released {false};
};

class OrganizerThreadTest : public QObject
{
    Q_OBJECT

    static QString uuidOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    static QString pathOf(const Document::Pointer &document)
    {
        return document->files().value(0).localFilePath();
    }

    // Hands the thread a result as a job on the task thread would.
    static void deliver(OrganizerThread &thread, const QString &uuid,
                        const OrganizerJob::FilePathUpdate &update)
    {
        // The slot is found by name, so the type names in Q_ARG must match its signature. When the
        // thread object lives in the calling thread, the call is direct and its effect is visible
        // as soon as this helper returns. An update lists the file's hash, its old path and its
        // new path.
        QMetaObject::invokeMethod(&thread, "updateDocumentFiles", Q_ARG(QString, uuid),
                                  Q_ARG(QList<OrganizerJob::FilePathUpdate>,
                                        QList<OrganizerJob::FilePathUpdate> {update}));
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void oneRunningOneWaitingPerDocument()
    {
        OrganizerTestLibrary test;
        const QString source = test.write(test.user("paper.pdf"), "content");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));
        OrganizerThread thread(&test.organizer);

        // Three equal requests in a row: the first takes the document, the second waits for it,
        // and the third adds nothing to the waiting one.
        const auto first = thread.enqueue({document}, OrganizerJob::Organize, {});
        const auto second = thread.enqueue({document}, OrganizerJob::Organize, {});
        const auto third = thread.enqueue({document}, OrganizerJob::Organize, {});

        QVERIFY(first && second && third);
        QCOMPARE(first->documentUuids(), QStringList {uuidOf(document)});
        QCOMPARE(thread.pendingJobs().size(), 1);
        QCOMPARE(thread.pendingJobs().first().job, second);
        // The third request is accepted, so its job is not null, but it holds no documents because
        // the waiting second job already covers the only one.
        QVERIFY(third->documentUuids().isEmpty());

        // The waiting job starts only once the first one's results were
        // committed, at least the quiet time after they arrived.
        QElapsedTimer sinceArrival;
        int pendingAtArrival = -1;
        connect(first.data(), &OrganizerJob::documentFilesChanged, this, [&] {
            sinceArrival.start();
            pendingAtArrival = thread.pendingJobs().size();
        });
        // The value -1 means that no commit has been seen yet.
        qint64 committedAfter = -1;
        int pendingAfterCommit = -1;
        connect(thread.updateTimer(), &UpdateTimer::update, this, [&] {
            // Only the first commit is recorded. A later one, such as the second job's, would
            // otherwise overwrite the figures.
            if (committedAfter < 0) {
                committedAfter = sinceArrival.elapsed();
                pendingAfterCommit = thread.pendingJobs().size();
            }
        });
        // Starts with one blank entry, so that the list can only become empty through the second
        // job's own signal, not by never having been set.
        QList<OrganizerJob::FilePathUpdate> secondUpdates {{QString(), QString(), QString()}};
        connect(second.data(), &OrganizerJob::documentFilesChanged, this,
                [&](const QString &, const QList<OrganizerJob::FilePathUpdate> &files) {
                    secondUpdates = files;
                });

        QTRY_COMPARE(pathOf(document), test.organised("paper.pdf"));
        // The arrival of results does not release the waiting job, which still counts as pending
        // here; the commit does, and brings the count to 0.
        QCOMPARE(pendingAtArrival, 1);
        // Only a lower bound is checked, so a slow machine that commits later does not fail the
        // test.
        QVERIFY2(committedAfter >= 190, qPrintable(QString::number(committedAfter)));
        QCOMPARE(pendingAfterCommit, 0);
        // Its snapshot was taken after the commit: the file was in place.
        QTRY_VERIFY(secondUpdates.isEmpty());
    }

    void overlappingJobWaitsForItsBusyDocument()
    {
        OrganizerTestLibrary test;
        const Document::Pointer a = test.addWithUserFile("A", 2010, "a.pdf", "a");
        const Document::Pointer b = test.addWithUserFile("B", 2011, "b.pdf", "b");
        OrganizerThread thread(&test.organizer);

        thread.enqueue({a}, OrganizerJob::Organize, {});
        // The whole job waits although b is free; it is not split into a part that could run now
        // and a part that must wait.
        const auto both = thread.enqueue({a, b}, OrganizerJob::Organize, {});
        QCOMPARE(thread.pendingJobs().size(), 1);
        QCOMPARE(thread.pendingJobs().first().documents, (QList<Document::Pointer> {a, b}));

        // Archive and delete jobs never wait.
        const QString archived = test.write(test.organised("old.pdf"), "old");
        const auto archive = thread.enqueueArchiveJob(archived, test.organizer.archiveDir());
        const QString deleted = test.write(test.organised("gone.pdf"), "gone");
        const auto remove = thread.enqueueDeleteJob(deleted);
        QCOMPARE(thread.pendingJobs().size(), 1);
        QString aPathWhenArchived;
        // The queued connection runs the lambda on the test's thread, where the record may be
        // read. It notes where a pointed when the archive job ended; the string stays empty until
        // then, which is what the polling below relies on.
        connect(
                archive.data(), &WorkerJob::finished, this, [&] { aPathWhenArchived = pathOf(a); },
                Qt::QueuedConnection);
        QTRY_VERIFY(!QFileInfo::exists(deleted));
        QTRY_VERIFY(!aPathWhenArchived.isEmpty());
        QVERIFY(QFileInfo::exists(test.organizer.archiveDir() + "/old.pdf"));
        // ...and did not wait for the first job's commit either.
        QCOMPARE(aPathWhenArchived, test.user("a.pdf"));
        QVERIFY(remove);

        // Counted on this thread: a spy would be filled on the job's.
        int bothDone = 0;
        connect(
                both.data(), &WorkerJob::finished, this, [&] { ++bothDone; },
                Qt::QueuedConnection);
        QTRY_COMPARE(pathOf(b), test.organised("b.pdf"));
        QCOMPARE(pathOf(a), test.organised("a.pdf"));
        // Being held back must not make the job run twice: exactly one finish is counted.
        QTRY_COMPARE(bothDone, 1);
    }

    void commitsReachTheLibrary()
    {
        LogCapture log;
        OrganizerTestLibrary test;
        test.organizer.setCopyToCollectionEnabled(false);
        const QString source = test.write(test.user("paper.pdf"), "content");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));
        const QString hash = document->files().first().hash();
        OrganizerThread thread(&test.organizer);
        thread.setDataStore(test.library.store.data());

        // The record changes under the job: the update is applied anyway.
        const QString moved = test.write(test.user("moved.pdf"), "content");
        const auto job = thread.enqueue({document}, OrganizerJob::Organize, {});
        // Runs when the results arrive, within the quiet time before the commit. By then the
        // record points at moved.pdf while the update still expects paper.pdf as the old path,
        // which is the mismatch the log has to report.
        connect(job.data(), &OrganizerJob::documentFilesChanged, this,
                [&] { document->setFiles({test.attachment(moved)}); });

        QTRY_COMPARE(pathOf(document), test.organised("paper.pdf"));
        QVERIFY(log.text().contains(
                QLatin1String("Committing file organizer update, expected old file path")));
        QVERIFY(log.text().contains(moved));
        // Reads the database row as well, since the document object alone would not show that the
        // change was stored. The column holds a URL, hence the conversion before comparing.
        const QString stored
                = test.library
                          .one(QStringLiteral("SELECT localUrl FROM Files WHERE hash = '%1'")
                                       .arg(hash))
                          .toString();
        QCOMPARE(QUrl(stored).toLocalFile(), test.organised("paper.pdf"));

        // Results for a document that is not registered are dropped.
        deliver(thread, uuidOf(document), {hash, test.organised("paper.pdf"), source});
        // The update is turned away on arrival, so the timer is not even started. Had it been
        // accepted, the record would have gone back to the source path, which the wait and the
        // last comparison rule out.
        QVERIFY(!thread.updateTimer()->isUpdatePending());
        QTest::qWait(300);
        QCOMPARE(pathOf(document), test.organised("paper.pdf"));
    }

    void removedDocumentLeavesWaitingJobs()
    {
        OrganizerTestLibrary test;
        test.organizer.setCopyToCollectionEnabled(false);
        const Document::Pointer a = test.addWithUserFile("A", 2010, "a.pdf", "a");
        const Document::Pointer b = test.addWithUserFile("B", 2011, "b.pdf", "b");
        OrganizerThread thread(&test.organizer);
        thread.enqueue({a}, OrganizerJob::Organize, {});
        const auto waiting = thread.enqueue({a, b}, OrganizerJob::Organize, {});
        QCOMPARE(thread.pendingJobs().size(), 1);

        // The first job still has a when its record is removed, and the second waits because of
        // it. The removal must take a out of the waiting job and leave b there.
        test.library->groupFromId(0)->removeDocuments({a});

        // value(0) yields an empty entry if the queue is empty, so a wrongly dropped job shows up
        // as a failed comparison and not as a crash.
        QCOMPARE(thread.pendingJobs().value(0).documents, QList<Document::Pointer> {b});
        QTRY_COMPARE(pathOf(b), test.organised("b.pdf"));
        QVERIFY(waiting);
        // The removed record's results were dropped.
        QTest::qWait(300);
        QCOMPARE(pathOf(a), test.user("a.pdf"));
    }

    void burstIsCommittedWithinTheMaximumDelay()
    {
        OrganizerTestLibrary test;
        const Document::Pointer document = test.addWithUserFile("A", 2010, "a.pdf", "a");
        const QString hash = document->files().first().hash();
        OrganizerThread thread(&test.organizer);
        // A real job is needed to register the document, because results for an unregistered one
        // are dropped and the deliveries below would have no effect.
        const auto job = thread.enqueue({document}, OrganizerJob::Organize, {});
        QElapsedTimer sinceFirst;
        connect(job.data(), &OrganizerJob::documentFilesChanged, this, [&] { sinceFirst.start(); });
        QTRY_VERIFY(sinceFirst.isValid());

        // Updates keep arriving every 100 ms: only the maximum delay ends it.
        qint64 committedAfter = -1;
        connect(thread.updateTimer(), &UpdateTimer::update, this,
                [&] { committedAfter = sinceFirst.elapsed(); });
        // Ends at the first commit. The time limit keeps the test from looping forever if no
        // commit comes.
        while (committedAfter < 0 && sinceFirst.elapsed() < 5000 + TestTime::scaled(3000)) {
            // The same update each time, so repeating it does not change the outcome; only its
            // arrival matters, as it restarts the quiet time.
            deliver(thread, uuidOf(document), {hash, test.user("a.pdf"), test.organised("a.pdf")});
            QTest::qWait(100);
        }
        // The lower bound shows that the deliveries really held the commit back, the upper one
        // that they could not do so forever. Only the upper margin is scaled, as a slow machine
        // can only make the commit late.
        QVERIFY2(committedAfter >= 4500 && committedAfter <= 5000 + TestTime::scaled(1000),
                 qPrintable(QString::number(committedAfter)));
        QCOMPARE(pathOf(document), test.organised("a.pdf"));
    }

    void waitForFinishedStopsAndCommits()
    {
        OrganizerTestLibrary test;
        test.organizer.setCopyToCollectionEnabled(false);
        const Document::Pointer done = test.addWithUserFile("Done", 2010, "done.pdf", "d");
        const Document::Pointer a = test.addWithUserFile("A", 2010, "a.pdf", "a");
        const Document::Pointer late = test.addWithUserFile("Late", 2010, "late.pdf", "l");
        OrganizerThread thread(&test.organizer);
        // A long quiet time keeps the first results uncommitted meanwhile.
        thread.updateTimer()->setMinimumDelay(2000);

        // Results that arrived but wait for the quiet time.
        thread.enqueue({done}, OrganizerJob::Organize, {});
        // A pending update proves that the results have arrived but are not committed yet, the
        // state waitForFinished has to resolve.
        QTRY_VERIFY(thread.updateTimer()->isUpdatePending());

        OrganizerThreadGateJob *gate = new OrganizerThreadGateJob;
        thread.enqueueJob(WorkerJob::Pointer(gate));
        // The gate must be running before the next jobs are queued, so that they are sure to be
        // held behind it.
        QTRY_VERIFY(gate->started);
        // This job has the document but cannot begin while the gate holds the thread. The one
        // after it stays in the waiting queue, so the stop meets both kinds.
        const auto running = thread.enqueue({a}, OrganizerJob::Organize, {});
        const auto waiting = thread.enqueue({a}, OrganizerJob::Organize, {});
        QSignalSpy runningUpdates(running.data(), &OrganizerJob::documentFilesChanged);
        QSignalSpy runningCanceled(running.data(), &OrganizerJob::organisationCanceled);
        QSignalSpy waitingFinished(waiting.data(), &WorkerJob::finished);
        // A request made while stopping is refused.
        OrganizerJob::Pointer whileStopping(OrganizerJob::create(&test.organizer));
        bool askedWhileStopping = false;
        connect(running.data(), &OrganizerJob::organisationCanceled, this, [&] {
            askedWhileStopping = true;
            whileStopping = thread.enqueue({late}, OrganizerJob::Organize, {});
        });

        thread.waitForFinished();

        // Compared without polling: waitForFinished must itself commit the held results instead of
        // leaving them to the 2000 ms quiet time.
        QCOMPARE(pathOf(done), test.organised("done.pdf"));
        // The job behind the gate reports a cancellation and no results, and the waiting one never
        // runs, so it does not emit finished either. The file of a therefore stays where it was.
        QCOMPARE(runningUpdates.count(), 0);
        QCOMPARE(runningCanceled.count(), 1);
        QCOMPARE(waitingFinished.count(), 0);
        QCOMPARE(pathOf(a), test.user("a.pdf"));
        QVERIFY(!QFileInfo::exists(test.organised("a.pdf")));
        QVERIFY(askedWhileStopping);
        QVERIFY(!whileStopping);

        // Accepted again afterwards.
        const auto again = thread.enqueue({a}, OrganizerJob::Organize, {});
        QVERIFY(again);
        // A job that lists a shows that the stop cleared the earlier claims on the document; with
        // a leftover waiting entry, this job would come back empty.
        QCOMPARE(again->documentUuids(), QStringList {uuidOf(a)});
        QTRY_COMPARE(pathOf(a), test.organised("a.pdf"));
    }
};

CORVANTA_TEST_CLASS(OrganizerThreadTest)

#include "tst_OrganizerThread.moc"
