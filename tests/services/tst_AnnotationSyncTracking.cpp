/*
 * Checks how local annotation edits become sync records and when they ask for a push. The tests
 * build their own AnnotationSyncFixture, change annotations through it, then compare what the
 * engine holds with what the fixture reports. Calling reopen() in between shows which records
 * survive a restart. The service behind it all is one shared instance, so cleanup() has to quiet
 * it between tests.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "services/AnnotationSyncFixture.h"

#include <QtTest>

class AnnotationSyncTrackingTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AnnotationsService::instance()->cancel();
        QTest::qWait(50); // finished batches leave the service
    }

    void anAnnotationAddedAndDeletedBeforeASyncLeavesNothing()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note
                = fixture.addNote(QStringLiteral("brief"), QStringLiteral("B"), "short-lived");
        QCOMPARE(fixture.status(QStringLiteral("brief")), QStringLiteral("ObjectCreated"));
        // The server never heard of this note, so no removal has to be remembered: its record
        // vanishes instead of turning into ObjectRemoved, as it does for a synced note in
        // recordsSurviveARestart.
        note->unlink();
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("brief")));
        QVERIFY(fixture.status(QStringLiteral("brief")).isEmpty());
        QCOMPARE(fixture.noteRows(QStringLiteral("brief")), 0);
        QVERIFY(!fixture.fetch(QStringLiteral("brief")));
    }

    void localChangesAndWhatTheyAsk()
    {
        AnnotationSyncFixture fixture;
        // The count runs on through the next two steps: 0 after the add, 1 after the edit of
        // "fresh", 2 after the edit of "note-a".
        QSignalSpy pushes(fixture.engine, &AnnotationSyncEngine::requestPushSync);

        // A change to an annotation the server has not seen yet keeps it created.
        const Annotation::Pointer fresh
                = fixture.addNote(QStringLiteral("fresh"), QStringLiteral("B"), "first");
        QCOMPARE(pushes.count(), 0);
        AnnotationSyncFixture::edit(fresh, QStringLiteral("second"));
        QCOMPARE(fixture.status(QStringLiteral("fresh")), QStringLiteral("ObjectCreated"));
        QCOMPARE(pushes.count(), 1);

        // A change to a synced one marks it modified.
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("note-a")), "changed");
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectModified"));
        // A local edit leaves the revision as it was; only the status moves.
        QCOMPARE(fixture.revision(QStringLiteral("note-a")), quint64(1234));
        QCOMPARE(pushes.count(), 2);

        // Another user's annotation is logged, neither recorded nor pushed.
        const Annotation::Pointer theirs = AnnotationLibrary::note(
                QStringLiteral("theirs"), QStringLiteral("hash-1"), QStringLiteral("someone"));
        // Saving through the mapper puts the note in the database without onAnnotationCreated
        // being called here, and reopen() then loads it. The second spy is made after that, on the
        // engine the fixture then holds.
        fixture.mapper()->save(theirs, int(fixture.library.document("A")->id()));
        fixture.reopen();
        LogCapture log;
        QSignalSpy laterPushes(fixture.engine, &AnnotationSyncEngine::requestPushSync);
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("theirs")), "overwritten");
        QVERIFY(log.text().contains("attempted to modify an annotation owned by another user"));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("theirs")));
        QVERIFY(fixture.status(QStringLiteral("theirs")).isEmpty());
        QCOMPARE(laterPushes.count(), 0);
    }

    void recordsSurviveARestart()
    {
        AnnotationSyncFixture fixture;
        fixture.addNote(QStringLiteral("fresh"), QStringLiteral("B"), "new");
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("note-a")), "changed");
        fixture.reopen();

        QCOMPARE(fixture.engine->syncData(QStringLiteral("fresh")).status,
                 RemoteEnums::ObjectCreated);
        QCOMPARE(fixture.engine->syncData(QStringLiteral("note-a")).status,
                 RemoteEnums::ObjectModified);
        QCOMPARE(fixture.engine->syncData(QStringLiteral("note-a")).revision, quint64(1234));
        QCOMPARE(fixture.fetch(QStringLiteral("note-a"))->note(), QStringLiteral("changed"));

        fixture.fetch(QStringLiteral("note-a"))->unlink();
        fixture.reopen();
        QCOMPARE(fixture.engine->syncData(QStringLiteral("note-a")).status,
                 RemoteEnums::ObjectRemoved);
        // A synced annotation still counts as synced once it is removed locally, while "fresh",
        // still waiting to be created on the server, does not.
        QVERIFY(fixture.engine->isSynced(QStringLiteral("note-a")));
        QVERIFY(!fixture.engine->isSynced(QStringLiteral("fresh")));
    }

    void aRemovedDocumentTakesTheRecordsOfItsAnnotations()
    {
        AnnotationSyncFixture fixture;
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("note-a")), "changed");
        // The pending ObjectModified record must go with its document. The second check after
        // reopen() would catch a record dropped from memory but left in the database.
        fixture.library.store->removeDocument(fixture.library.document(QStringLiteral("A")));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("note-a")));
        QVERIFY(fixture.status(QStringLiteral("note-a")).isEmpty());
        fixture.reopen();
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("note-a")));
    }
};

CORVANTA_TEST_CLASS(AnnotationSyncTrackingTest)
#include "tst_AnnotationSyncTracking.moc"
