/*
 * Drives the annotation sync engine one step at a time and checks what the test web service, the
 * engine's sync records, the database rows and the library hold afterwards. The fixture's run()
 * starts a step and waits for its end; start() leaves requests on their way, so a test can change
 * something before waitUntilDone(). The driver's event list covers the latest step only. reopen()
 * stands for a program restart: annotations are fetched again after it. Most scenarios follow one
 * note or highlight through creation, update, deletion or merge, with lost, late or refused
 * answers in between.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "services/AnnotationSyncFixture.h"
#include "services/RecordingSyncDriver.h"

#include "data/sync/StickyNoteConflictResolver.h"
#include "shared/settings/Settings.h"

#include <QtTest>

namespace {

// While it lives, creations reach the web service (or not) but their answer
// is lost: the client hears a failure, as after a cut connection.
class LostCreationAnswers
{
public:
    // The members are initialised in the order they are declared, so m_server is bound before its
    // handler is read from it.
    LostCreationAnswers(AnnotationSyncFixture *fixture, bool serverMakesThem)
        : m_server(fixture->environment.server)
        , m_serve(m_server.handler())
    {
        // A local copy lets the lambda hold the handler itself; naming the member in there would
        // capture this and tie the server's handler to the lifetime of this object.
        const TestHttpServer::Handler serve = m_serve;
        m_server.setHandler([serve, serverMakesThem](const TestHttpServer::Request &request) {
            // Downloads, changes and deletions go through untouched; only a POST below
            // /annotations/ loses its answer.
            if (request.method != "POST" || !request.path().startsWith("/annotations/"))
                return serve(request);
            // The result is dropped on purpose: the server's state changes, but the client is told
            // 500 either way.
            if (serverMakesThem)
                serve(request);
            // A 500 leaves open whether the annotation was made. A 404 would count as a clear
            // refusal, which the engine treats differently.
            return ApiTestEnvironment::json(500, QVariantMap());
        });
    }
    // Puts the earlier handler back, so tests keep the object in an inner block that ends before
    // the steps that need real answers.
    ~LostCreationAnswers() { m_server.setHandler(m_serve); }

private:
    // Belongs to the fixture, which therefore has to outlive this object.
    TestHttpServer &m_server;
    // Declared after m_server because it is initialised from it.
    const TestHttpServer::Handler m_serve;
};

// A new note "local-1" of the user's on document "A", elsewhere than the
// document's own note, which is made in the same second.
Annotation::Pointer addNoteElsewhere(AnnotationSyncFixture *fixture, const QString &text)
{
    // Page 2 at (50, 60). Tests move the note away from there later to check that it is still
    // recognised.
    const Annotation::Pointer note = PdfNote::create(
            PdfPoint(2, QPointF(50, 60)), QStringLiteral("hash-1"), QString(), QDateTime(),
            QDateTime(), QStringLiteral("local-1"), text, QColor(), Annotation::Linked);
    // Set before the note is added, so the library receives it as the user's own from the start.
    note->setProfileUuid(QStringLiteral("me"));
    fixture->annotations()->addAnnotation(fixture->library.document(QStringLiteral("A")), note);
    return note;
}

// Counts what the user would see. The document's list can still hold unlinked annotations whose
// deletion has yet to be sent, so its plain size would be too high.
int liveAnnotations(AnnotationSyncFixture &fixture, const Document::Pointer &document)
{
    int live = 0;
    for (const Annotation::Pointer &held : fixture.annotations()->annotationsForDocument(document))
        live += held->isUnlinked() ? 0 : 1;
    return live;
}

} // namespace

// The web service client is one shared instance, so cleanup() has to settle it between tests;
// everything else belongs to the fixture that each test makes for itself.
class AnnotationSyncTest : public QObject
{
    Q_OBJECT

private slots:
    // Requests a failed test left behind would otherwise be answered during the next one.
    void cleanup()
    {
        AnnotationsService::instance()->cancel();
        QTest::qWait(50); // finished batches leave the service
        // The setting is global and one data row turns it on, so it would carry over into later
        // tests.
        Settings::global()->remove(Settings::Feature_ColoredAnnotations);
    }

    // Local changes that cancel out or don't concern the server must not cause requests: each
    // upload step reports its end and nothing else.
    void withNothingPendingTheUploadStepsSendNothing()
    {
        AnnotationSyncFixture fixture;
        // Added and deleted before any sync; and a document removed with its
        // synced note.
        fixture.addNote(QStringLiteral("brief"), QStringLiteral("B"), "short-lived")->unlink();
        // Removing a document here is not the same as deleting its annotations: note-a has to stay
        // on the server, as checked at the end.
        fixture.library.store->removeDocument(fixture.library.document(QStringLiteral("A")));

        for (SynchronizeJob::Action step :
             {SynchronizeJob::UnlinkAnnotations, SynchronizeJob::CreateAnnotations,
              SynchronizeJob::UpdateAnnotations}) {
            QVERIFY(fixture.run(step));
            // The one event is the step's own end, which has to come even when there is nothing to
            // send; a sync waiting for it would hang.
            QCOMPARE(fixture.driver.events.size(), 1);
        }
        QCOMPARE(fixture.environment.server.requestCount(), 0);
        QVERIFY(fixture.server.annotations.existsOnServer(QStringLiteral("note-a")));
    }

    // The server gives a created annotation a uuid of its own. The library then has to rename its
    // note, rows and sync record together, without touching the text.
    void aCreationTakesTheServersUuidAndKeepsTheLocalContent()
    {
        AnnotationSyncFixture fixture;
        fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "my words");
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done CreateAnnotations"}));

        // Gives the server's uuid for a sent one, or the sent uuid itself if the server made
        // nothing from it. That is why the next check is needed.
        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        QVERIFY(serverUuid != QStringLiteral("local-1"));
        const RemoteAnnotation stored = fixture.server.annotations.getServerAnnotation(serverUuid);
        QCOMPARE(stored.groupUuid, QStringLiteral("g1"));
        QCOMPARE(stored.annotation->note(), QStringLiteral("my words"));

        // The old uuid has to be gone from the library, the note rows and the engine's records; a
        // leftover in one of them would show the note twice or send it again.
        QVERIFY(!fixture.fetch(QStringLiteral("local-1")));
        QCOMPARE(fixture.noteRows(QStringLiteral("local-1")), 0);
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("local-1")));
        const Annotation::Pointer renamed = fixture.fetch(serverUuid);
        QVERIFY(renamed);
        QCOMPARE(renamed->note(), QStringLiteral("my words"));
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectUnchanged"));
        // The record takes the revision from the answer, so the next download doesn't mistake the
        // user's own creation for a newer server version.
        QCOMPARE(fixture.revision(serverUuid), stored.revision);
        // The text both sides agree on is stored as well; later merges compare against it to tell
        // which side changed.
        QCOMPARE(fixture.mapper()->fetchLastSyncedNote(renamed).value(),
                 QStringLiteral("my words"));
    }

    // Highlights and notes keep their records in separate tables, so both kinds are covered; the
    // third row turns on the setting for coloured annotations.
    void aCreationKeepsTheChosenColour_data()
    {
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("colouredAnnotationsShown");
        QTest::newRow("highlight") << false << false;
        QTest::newRow("note") << true << false;
        QTest::newRow("highlight, coloured annotations shown") << false << true;
    }

    void aCreationKeepsTheChosenColour()
    {
        QFETCH(bool, note);
        QFETCH(bool, colouredAnnotationsShown);
        // Set before the fixture is made, so that the library and the engine work with it from the
        // beginning.
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations,
                                     colouredAnnotationsShown);
        AnnotationSyncFixture fixture;
        const QColor chosen(QStringLiteral("#aa2200"));
        Annotation::Pointer annotation = note
                ? AnnotationLibrary::note(QStringLiteral("local-1"))
                : AnnotationLibrary::highlight(QStringLiteral("local-1"));
        // Coloured before it is added, so the colour travels with the creation and isn't a later
        // change.
        annotation->setColor(chosen);
        fixture.annotations()->addAnnotation(fixture.library.document(QStringLiteral("A")),
                                             annotation);
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));

        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        // name() gives the form #rrggbb, so colours that differ only in how they are stored
        // compare as equal.
        QCOMPARE(fixture.server.annotations.getServerAnnotation(serverUuid)
                         .annotation->color(false)
                         .name(),
                 chosen.name());
        const Annotation::Pointer renamed = fixture.fetch(serverUuid);
        QVERIFY(renamed);
        QCOMPARE(renamed->color(false).name(), chosen.name());
        // The status is read from the table that belongs to the kind of annotation; looking in the
        // other one would find no row.
        QCOMPARE(fixture.status(serverUuid,
                                note ? QStringLiteral("RemoteFileNotes")
                                     : QStringLiteral("RemoteFileHighlights")),
                 QStringLiteral("ObjectUnchanged"));

        // And after the next start, as the library file holds it.
        fixture.reopen();
        QCOMPARE(fixture.fetch(serverUuid)->color(false).name(), chosen.name());
    }

    // The answer to a creation describes the text that was sent, not the text the note has by
    // then. Taking the answer as the note's state would lose the edit.
    void anEditWhileTheCreationIsOnItsWayIsSentNext()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note
                = fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "draft");
        // start() returns with the creation on its way carrying "draft"; the edit below comes
        // before the answer is handled.
        fixture.start(SynchronizeJob::CreateAnnotations);
        AnnotationSyncFixture::edit(note, QStringLiteral("final"));
        QVERIFY(fixture.waitUntilDone());

        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        QCOMPARE(fixture.server.annotations.getServerAnnotation(serverUuid).annotation->note(),
                 QStringLiteral("draft"));
        // Under its new uuid the record has to say modified. Unchanged would leave "final" in the
        // library and "draft" on the server for good.
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectModified"));
        QCOMPARE(fixture.fetch(serverUuid)->note(), QStringLiteral("final"));

        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done UpdateAnnotations"}));
        QCOMPARE(fixture.server.annotations.getServerAnnotation(serverUuid).annotation->note(),
                 QStringLiteral("final"));
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectUnchanged"));
    }

    // The same race for a change: the first text is confirmed by the server while the second is
    // already in the library.
    void anEditWhileTheUpdateIsOnItsWayIsSentNext()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note = fixture.fetch(QStringLiteral("note-a"));
        AnnotationSyncFixture::edit(note, QStringLiteral("first edit"));
        fixture.start(SynchronizeJob::UpdateAnnotations);
        AnnotationSyncFixture::edit(note, QStringLiteral("second edit"));
        QVERIFY(fixture.waitUntilDone());

        const RemoteAnnotation stored
                = fixture.server.annotations.getServerAnnotation(QStringLiteral("note-a"));
        QCOMPARE(stored.annotation->note(), QStringLiteral("first edit"));
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectModified"));
        // The revision moves on although the note stays modified, because the first edit did reach
        // the server. Keeping the old one would make the user's own change look like someone
        // else's.
        QCOMPARE(fixture.revision(QStringLiteral("note-a")), stored.revision);

        // The next download of the same revision does not overwrite it.
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(note->note(), QStringLiteral("second edit"));
        // The second edit goes out as an ordinary change on top of the revision just stored.
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.annotations.getServerAnnotation("note-a").annotation->note(),
                 QStringLiteral("second edit"));
    }

    // When the note is deleted, its creation can't be called back. The engine has to remember the
    // deletion until the answer tells which uuid to delete on the server.
    void aCreationAnsweredAfterALocalDeletionIsRemovedFromTheServer()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note
                = fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "gone soon");
        fixture.start(SynchronizeJob::CreateAnnotations);
        // Happens before the answer, when the server's uuid is still unknown here.
        note->unlink();
        QVERIFY(fixture.waitUntilDone());

        // The server's copy waits, as a deletion still to be sent, also
        // across a restart; the library shows nothing of it.
        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        QVERIFY(serverUuid != QStringLiteral("local-1"));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("local-1")));
        QCOMPARE(fixture.noteRows(QStringLiteral("local-1")), 0);
        fixture.reopen();
        // Read after the restart, so the pending deletion must have been stored in the library
        // file and not only kept in memory.
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectRemoved"));
        const Document::Pointer document = fixture.library.document(QStringLiteral("A"));
        // The document may still list the server's copy, but only as an unlinked annotation.
        for (const Annotation::Pointer &held :
             fixture.annotations()->annotationsForDocument(document))
            QVERIFY(held->uuid() != serverUuid || held->isUnlinked());

        // After the server confirms, the record and the rows go too; only then is nothing left
        // that could be sent.
        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done UnlinkAnnotations"}));
        QVERIFY(!fixture.server.annotations.existsOnServer(serverUuid));
        QVERIFY(!fixture.engine->hasSyncData(serverUuid));
        QCOMPARE(fixture.noteRows(serverUuid), 0);

        // The next download brings nothing back.
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QVERIFY(!fixture.fetch(serverUuid));
        QCOMPARE(fixture.noteRows(serverUuid), 0);
    }

    // The server holds a copy under a uuid that this library has not heard of. A plain merge would
    // add it as a second note, so the download has to recognise it as local-1.
    void aCreationWhoseAnswerWasLostIsTakenUpByTheNextDownload()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note
                = fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "my words");
        // The server made it, but the program ended before the answer came.
        RemoteAnnotation sent;
        // The copy is made directly on the test server, with the remote ids that document A and
        // its group have, so the engine gets no answer at all.
        sent.documentRemoteId = QStringLiteral("rdoc-a");
        sent.groupUuid = QStringLiteral("g1");
        sent.annotation = note;
        const QString serverUuid
                = fixture.server.annotations.createOnServer(sent).annotation->uuid();
        // Counted with the copy included; the number must be the same at the end.
        const int onServer = fixture.server.annotations.count();
        fixture.reopen();
        // Fetched again because the note from before the restart belongs to the library that was
        // closed.
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("local-1")),
                                    QStringLiteral("later words"));

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QVERIFY(!fixture.fetch(QStringLiteral("local-1")));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("local-1")));
        const Annotation::Pointer renamed = fixture.fetch(serverUuid);
        QVERIFY(renamed);
        // The server's copy says "my words", but the later local text is kept and the note becomes
        // modified under the server's uuid.
        QCOMPARE(renamed->note(), QStringLiteral("later words"));
        // note-a, highlight-a and the renamed note make 3; a fourth would be the server's copy
        // added beside the local one.
        QCOMPARE(fixture.annotations()
                         ->annotationsForDocument(fixture.library.document(QStringLiteral("A")))
                         .size(),
                 3);
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectModified"));

        // Not created twice; the later text follows as a change.
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.annotations.count(), onServer);
        QCOMPARE(fixture.server.annotations.getServerAnnotation(serverUuid).annotation->note(),
                 QStringLiteral("later words"));
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectUnchanged"));
    }

    // The same note exists twice on the server: one copy whose uuid the library learned and one it
    // has not heard of. The unknown one has to be removed, not merged as a new note.
    void aSecondCopyOfTheLibrarysOwnCreationIsRemovedFromTheServer()
    {
        AnnotationSyncFixture fixture;
        fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "my words");
        // The first creation reached the server but its answer did not come
        // back, and the creation was sent again before any download.
        RemoteAnnotation sent;
        sent.documentRemoteId = QStringLiteral("rdoc-a");
        sent.groupUuid = QStringLiteral("g1");
        sent.annotation = fixture.fetch(QStringLiteral("local-1"));
        // The uuid of the copy without an answer. The create step that follows gets its answer and
        // makes the copy that is kept.
        const QString stray = fixture.server.annotations.createOnServer(sent).annotation->uuid();
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QString kept;
        // Both server records carry the same sent uuid, so asking by that uuid can't tell them
        // apart; the loop takes the one that isn't the stray.
        for (const RemoteAnnotation &record : fixture.server.annotations.serverAnnotations()) {
            if (record.sentUuid == QStringLiteral("local-1") && record.annotation->uuid() != stray)
                kept = record.annotation->uuid();
        }
        QVERIFY(fixture.fetch(kept));

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        // The download doesn't delete on the server itself. It records the stray as a pending
        // deletion, and the unlink step sends it.
        QCOMPARE(fixture.status(stray), QStringLiteral("ObjectRemoved"));
        int live = 0;
        for (const Annotation::Pointer &held : fixture.annotations()->annotationsForDocument(
                     fixture.library.document(QStringLiteral("A"))))
            live += held->isUnlinked() ? 0 : 1;
        QCOMPARE(live, 3); // note-a, highlight-a and the created note, once

        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        QVERIFY(!fixture.server.annotations.existsOnServer(stray));
        // Exactly the stray goes; the copy the library is tied to stays with its text and needs no
        // upload.
        QVERIFY(fixture.server.annotations.existsOnServer(kept));
        QCOMPARE(fixture.fetch(kept)->note(), QStringLiteral("my words"));
        QCOMPARE(fixture.status(kept), QStringLiteral("ObjectUnchanged"));
    }

    // Creations whose answer was lost, then deleted or moved before the
    // next sync, across a restart.

    void aDeletedCreationWhoseAnswerWasLostIsSettledByTheNextDownload_data()
    {
        // After a 500 the engine can't know which of the two cases it is in; only the next listing
        // tells.
        QTest::addColumn<bool>("serverMadeIt");
        QTest::newRow("made on the server") << true;
        QTest::newRow("never made") << false;
    }

    // Dropping the record at the deletion would bring the note back with the next download if the
    // server did make it, so the outcome has to stay open until then.
    void aDeletedCreationWhoseAnswerWasLostIsSettledByTheNextDownload()
    {
        QFETCH(bool, serverMadeIt);
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note = addNoteElsewhere(&fixture, QStringLiteral("gone soon"));
        const Document::Pointer document = fixture.library.document(QStringLiteral("A"));
        // Taken before the creation, so the final comparison shows that no copy is left on the
        // server in either case.
        const int before = fixture.server.annotations.count();
        {
            // The answers are lost only inside this block; at its end the normal handler is back
            // for the later steps.
            const LostCreationAnswers lost(&fixture, serverMadeIt);
            QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        }
        QCOMPARE(fixture.driver.events,
                 QStringList({"failed CreateAnnotations 500", "done CreateAnnotations"}));
        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        // In the second row the server made nothing, so the uuid returned is still local-1.
        QCOMPARE(serverUuid != QStringLiteral("local-1"), serverMadeIt);

        // Deleted before the next sync, and the program starts again.
        note->unlink();
        fixture.reopen();
        // The note is out of the user's sight at once, also after the restart, although its
        // outcome is still open.
        QCOMPARE(liveAnnotations(fixture, document), 2); // note-a and highlight-a

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        // The listing settles it. A copy found there becomes a pending deletion under the server's
        // uuid; with none found, the record simply goes.
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("local-1")));
        QCOMPARE(fixture.noteRows(QStringLiteral("local-1")), 0);
        QCOMPARE(liveAnnotations(fixture, document), 2);
        if (serverMadeIt)
            QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectRemoved"));

        // Nothing is created again, the server's copy goes, and the next
        // download brings nothing back.
        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QCOMPARE(fixture.server.annotations.count(), before);
        // Holds for both rows: where nothing was made, serverUuid is local-1, which the server
        // doesn't know either.
        QVERIFY(!fixture.server.annotations.existsOnServer(serverUuid));
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(liveAnnotations(fixture, document), 2);
        QVERIFY(!fixture.engine->hasSyncData(serverUuid));
        QCOMPARE(fixture.noteRows(serverUuid), 0);
    }

    // After the move the server still has the old place of one highlight, so neither time nor
    // position alone pairs the copies correctly.
    void aCreationWhoseAnswerWasLostIsRecognisedAfterAMove()
    {
        AnnotationSyncFixture fixture;
        // Two highlights made in the same second on one page; one is moved
        // after both creations went out.
        const QDateTime made
                = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60, Qt::UTC);
        // Both lie on page 3 at the same height and size and share the creation time; only x
        // differs, 10 against 200.
        const auto highlightAt = [&made](const QString &uuid, qreal x) {
            return PdfHighlight::create({PdfRect(3, QRectF(x, 100, 50, 12))},
                                        QStringLiteral("hash-1"), QString(), made,
                                        Annotation::Linked, uuid, QColor());
        };
        const Document::Pointer document = fixture.library.document(QStringLiteral("A"));
        const Annotation::Pointer moved = highlightAt(QStringLiteral("moved"), 10);
        fixture.annotations()->addAnnotation(document, moved);
        fixture.annotations()->addAnnotation(document, highlightAt(QStringLiteral("still"), 200));
        {
            const LostCreationAnswers lost(&fixture, true);
            QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        }
        const int onServer = fixture.server.annotations.count();
        // From x = 10 to x = 300. The server's copies are at 10 and 200, the library's highlights
        // now at 300 and 200.
        moved->setRegion({PdfRect(3, QRectF(300, 100, 50, 12))});
        fixture.reopen();

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        const QString movedOnServer = fixture.server.annotations.updatedUuid("moved");
        const QString stillOnServer = fixture.server.annotations.updatedUuid("still");
        QVERIFY(!fixture.fetch(QStringLiteral("moved")));
        QVERIFY(!fixture.fetch(QStringLiteral("still")));
        QVERIFY(fixture.fetch(movedOnServer));
        QVERIFY(fixture.fetch(stillOnServer));
        // A wrong pairing would show here: the uuid made for "moved" would then belong to the
        // highlight at 200.
        QCOMPARE(fixture.fetch(movedOnServer)->region().value(0).rect().x(), 300.0);
        QCOMPARE(fixture.fetch(stillOnServer)->region().value(0).rect().x(), 200.0);
        // note-a, highlight-a and the two new ones; unrecognised copies would raise the number to
        // 5 or 6.
        QCOMPARE(liveAnnotations(fixture, document), 4);

        // Not created twice; the move follows as a change.
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.annotations.count(), onServer);
        // Reading both regions from the server shows that the move went to the right copy and left
        // the other at 200.
        QCOMPARE(fixture.server.annotations.getServerAnnotation(movedOnServer)
                         .annotation->region()
                         .value(0)
                         .rect()
                         .x(),
                 300.0);
        QCOMPARE(fixture.server.annotations.getServerAnnotation(stillOnServer)
                         .annotation->region()
                         .value(0)
                         .rect()
                         .x(),
                 200.0);
    }

    // An answer that comes after its step has ended has no step to belong to, so it can't complete
    // the creation. The note then has to wait for a listing, as after a lost answer.
    void aCreationAnsweredAfterItsStepEndedIsTakenUpByTheNextListing()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note = addNoteElsewhere(&fixture, QStringLiteral("my words"));
        const Document::Pointer document = fixture.library.document(QStringLiteral("A"));
        // Gives the unlink step below a deletion to send, so that it has real work while the
        // creation is still open.
        fixture.fetch(QStringLiteral("note-a"))->unlink();
        // Another run's step starts while the creation is on its way, as
        // after a run that stopped early: the creation's answer comes late.
        fixture.start(SynchronizeJob::CreateAnnotations);
        // Starts without waiting for the create step; waitUntilDone() then waits for this later
        // one.
        fixture.start(SynchronizeJob::UnlinkAnnotations);
        QVERIFY(fixture.waitUntilDone());
        // Waits until the server has made the note. The short wait after it lets the late answer
        // reach the client before the note is moved.
        QTRY_COMPARE(fixture.server.annotations.updatedUuid("local-1") != "local-1", true);
        QTest::qWait(50);
        note->setPosition(PdfPoint(2, QPointF(250, 60)));

        // Not sent again: the next listing takes up the server's copy.
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        // One POST in all: the creation went out once, and this run must not repeat it while its
        // outcome is open.
        QCOMPARE(fixture.server.requests("POST").size(), 1);
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        QVERIFY(!fixture.fetch(QStringLiteral("local-1")));
        // The server's copy is still at x = 50, where the note was made. The local place, 250,
        // wins and is sent as a change.
        QCOMPARE(fixture.fetch(serverUuid)->position().point().x(), 250.0);
        QCOMPARE(liveAnnotations(fixture, document), 2); // highlight-a and the note
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.annotations.getServerAnnotation(serverUuid)
                         .annotation->position()
                         .point()
                         .x(),
                 250.0);
    }

    // The opposite risk to creating twice: a creation that the server really didn't make must not
    // wait forever.
    void aCreationTheServerNeverMadeIsSentAgainAfterAListing()
    {
        AnnotationSyncFixture fixture;
        fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "my words");
        {
            const LostCreationAnswers lost(&fixture, false);
            QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        }
        fixture.reopen();
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        // Still the POST from before the restart. Without a listing in between, sending again
        // could make a second copy, so the step ends without a request.
        QCOMPARE(fixture.server.requests("POST").size(), 1);

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        // The listing brought no copy, which settles that nothing was made. The note still counts
        // as created here, and the next step may send it.
        QCOMPARE(fixture.status(QStringLiteral("local-1")), QStringLiteral("ObjectCreated"));
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done CreateAnnotations"}));
        const QString serverUuid = fixture.server.annotations.updatedUuid("local-1");
        QVERIFY(serverUuid != QStringLiteral("local-1"));
        QCOMPARE(fixture.fetch(serverUuid)->note(), QStringLiteral("my words"));
        QCOMPARE(fixture.status(serverUuid), QStringLiteral("ObjectUnchanged"));
    }

    // A 404 is a clear answer, unlike a 500: sending the same creation again would only be refused
    // again. The user's note must stay all the same, and only a change by the user allows another
    // try.
    void aCreationRefusedForGoodIsKeptAndNotSentAgain()
    {
        // Made before the fixture, so it also catches what is logged while the fixture is set up
        // and taken down.
        const LogCapture log;
        AnnotationSyncFixture fixture;
        // Document "A" was deleted on the server.
        fixture.server.documentHeld
                = [](const QString &document) { return document != QLatin1String("rdoc-a"); };
        fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "my words");
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QCOMPARE(fixture.driver.events,
                 QStringList({"failed CreateAnnotations 404", "done CreateAnnotations"}));

        // Not sent after the next download, nor after a restart and another.
        for (int run = 0; run < 2; ++run) {
            // Unlike after a lost answer, a download does not make this creation ready to be sent
            // again.
            QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
            QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
            QCOMPARE(fixture.driver.events, QStringList({"done CreateAnnotations"}));
            // The second round starts after a restart, so the refusal has to be stored and not
            // just remembered.
            fixture.reopen();
        }
        QCOMPARE(fixture.server.requests("POST").size(), 1);
        const Annotation::Pointer kept = fixture.fetch(QStringLiteral("local-1"));
        QVERIFY(kept);
        QVERIFY(!kept->isUnlinked());
        QCOMPARE(kept->note(), QStringLiteral("my words"));
        QCOMPARE(fixture.status(QStringLiteral("local-1")), QStringLiteral("ObjectCreated"));
        // Logged when the refusal came in, not once more for each sync that skips the note.
        QCOMPARE(log.text().count(QStringLiteral("refused for good")), 1);

        // The user's change gives it one more try, across a restart too.
        AnnotationSyncFixture::edit(kept, QStringLiteral("more words"));
        fixture.reopen();
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        // The edit before the restart still counts after it. The server refuses again, which gives
        // the second POST and the second log line.
        QCOMPARE(fixture.server.requests("POST").size(), 2);
        QCOMPARE(log.text().count(QStringLiteral("refused for good")), 2);

        // Deleted here, it leaves nothing to send.
        fixture.fetch(QStringLiteral("local-1"))->unlink();
        // A refused creation has no copy on the server, so deleting it needs no pending deletion:
        // record, status and rows go at once.
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("local-1")));
        QVERIFY(fixture.status(QStringLiteral("local-1")).isEmpty());
        QCOMPARE(fixture.noteRows(QStringLiteral("local-1")), 0);
        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        // All requests together are the downloads plus the two POSTs, so no deletion was sent for
        // a note that the server doesn't have.
        QCOMPARE(fixture.environment.server.requestCount(),
                 fixture.server.requests("GET").size() + 2);
    }

    // Deleted while the creation is on its way, as in the tests above, but the answer is a
    // refusal. Nothing has to be deleted on the server, so the record can go as soon as the answer
    // is in.
    void aRefusedCreationDeletedOnItsWayLeavesNothing()
    {
        AnnotationSyncFixture fixture;
        // The server holds no document at all, so the creation is refused whichever document it
        // names.
        fixture.server.documentHeld = [](const QString &) { return false; };
        const Annotation::Pointer note
                = fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "gone soon");
        fixture.start(SynchronizeJob::CreateAnnotations);
        note->unlink();
        QVERIFY(fixture.waitUntilDone());

        // The refusal tells the server made nothing: no listing is waited for.
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("local-1")));
        QCOMPARE(fixture.noteRows(QStringLiteral("local-1")), 0);
        fixture.reopen();
        QVERIFY(!fixture.fetch(QStringLiteral("local-1")));
        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        // Just the refused creation. The steps after the restart find nothing to send.
        QCOMPARE(fixture.environment.server.requestCount(), 1);
    }

    // Two failed deletions with different meanings: 404 says the goal is already reached, while
    // 403 says that the annotation is still there.
    void removalsAndTheirAnswers()
    {
        AnnotationSyncFixture fixture;
        // One already gone on the server (404), one refused.
        const Annotation::Pointer gone = fixture.fetch(QStringLiteral("note-a"));
        // Removed behind the library's back first, so that the library's own deletion is answered
        // with 404.
        fixture.server.annotations.removeOnServer(QStringLiteral("note-a"));
        gone->unlink();
        Annotation::Pointer refused = AnnotationLibrary::note(QStringLiteral("refused"));
        fixture.annotations()->addAnnotation(fixture.library.document("B"), refused);
        // Marks the note as known to the server at revision 5. Without that it would be a local
        // creation, and deleting it would send no removal.
        fixture.mapper()->saveSyncInfo(QStringLiteral("refused"), Annotation::NoteType,
                                       RemoteEnums::ObjectUnchanged, 5);
        // Reopening makes the engine read the record that was just written; the deletion of note-a
        // has to survive it as well.
        fixture.reopen();
        fixture.fetch(QStringLiteral("refused"))->unlink();
        fixture.environment.server.script("/annotations/refused/",
                                          {ApiTestEnvironment::json(403, QVariantMap())});

        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        // Only the 403 is reported. Reporting the 404 would make a finished deletion look like an
        // error.
        QCOMPARE(fixture.driver.events,
                 QStringList({"failed UnlinkAnnotations 403", "done UnlinkAnnotations"}));
        // The 404 counts as done: record, row and local data are gone.
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("note-a")));
        QVERIFY(fixture.status(QStringLiteral("note-a")).isEmpty());
        QCOMPARE(fixture.noteRows(QStringLiteral("note-a")), 0);
        QVERIFY(!fixture.fetch(QStringLiteral("note-a")));
        // The refused one is sent again next time.
        QCOMPARE(fixture.status(QStringLiteral("refused")), QStringLiteral("ObjectRemoved"));
    }

    // A 409 means the server has a newer version than the one this change was based on. Sending
    // the same change again can't help; the sync has to start over, download and merge first.
    void anUpdateAnsweredWithAConflictRestartsTheSync()
    {
        AnnotationSyncFixture fixture;
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("note-a")), "mine");
        fixture.environment.server.script(
                "/annotations/note-a/",
                {ApiTestEnvironment::json(409, QVariantMap {{"message", "changed meanwhile"}})});
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.driver.events.size(), 2);
        // Only the beginning is compared, as the event goes on with the reason.
        QVERIFY(fixture.driver.events.first().startsWith("restart UpdateAnnotations"));
        QCOMPARE(fixture.driver.events.last(), QStringLiteral("done UpdateAnnotations"));
        // The edit stays marked, so it is still sent once the restarted sync has merged the
        // server's version.
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectModified"));
    }

    // The step may end only after the last answer. Ending at the first failure would leave the
    // second one unreported.
    void everyFailedRequestIsReportedBeforeTheStepEnds()
    {
        AnnotationSyncFixture fixture;
        fixture.addNote(QStringLiteral("one"), QStringLiteral("A"), "1");
        fixture.addNote(QStringLiteral("two"), QStringLiteral("B"), "2");
        const TestHttpServer::Response failure = ApiTestEnvironment::json(500, QVariantMap());
        // Two scripted answers for the same path, one for each creation, so the order in which the
        // requests arrive doesn't matter.
        fixture.environment.server.script("/annotations/", {failure, failure});
        QVERIFY(fixture.run(SynchronizeJob::CreateAnnotations));
        QCOMPARE(fixture.driver.events,
                 QStringList({"failed CreateAnnotations 500", "failed CreateAnnotations 500",
                              "done CreateAnnotations"}));
        // Both notes keep their created state, so neither is lost to a server error.
        QCOMPARE(fixture.status(QStringLiteral("one")), QStringLiteral("ObjectCreated"));
        QCOMPARE(fixture.status(QStringLiteral("two")), QStringLiteral("ObjectCreated"));
    }

    // The engine listens to a shared service and may hear answers that it didn't ask for. It may
    // act only on those that belong to a request of its own.
    void anAnswerThatIsNotPendingChangesNothing()
    {
        AnnotationSyncFixture fixture;
        fixture.addNote(QStringLiteral("local-1"), QStringLiteral("A"), "text");
        const AnnotationsService::Pointer service = AnnotationsService::instance();
        RemoteAnnotation created;
        created.annotation = AnnotationLibrary::note(QStringLiteral("server-1"));
        // Names a note that really waits to be created, but no request for it has gone out.
        // Matching by uuid alone would rename it to server-1.
        created.sentUuid = QStringLiteral("local-1");
        created.revision = 99;
        emit service->createAnnotationOnServerResult(QStringLiteral("local-1"), created);
        // The same for a failure: no change of note-a is on its way, so no failed event may
        // follow.
        emit service->modifyAnnotationOnServerFailed(QStringLiteral("note-a"), ApiError());
        QTest::qWait(50);
        QCOMPARE(fixture.status(QStringLiteral("local-1")), QStringLiteral("ObjectCreated"));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("server-1")));
        QVERIFY(!fixture.driver.saw("failed"));
    }

    // Two separate reasons for a group to take no uploads; either alone has to be enough.
    void aFrozenOrReadOnlyGroupsAnnotationWaits_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("frozen") << true;
        QTest::newRow("read-only") << false;
    }

    // An upload the group doesn't accept is held back, not dropped: the step ends without a
    // request and the edit stays marked as modified.
    void aFrozenOrReadOnlyGroupsAnnotationWaits()
    {
        QFETCH(bool, frozen);
        AnnotationSyncFixture fixture;
        // Edited while the group still allows it, so that a change is waiting when the group is
        // closed.
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("note-a")), "waiting");
        Group *group = fixture.library.document(QStringLiteral("A"))->group();
        // Makes sure that the group about to be closed is the one the server knows as g1.
        QCOMPARE(group->remoteUuid(), QStringLiteral("g1"));
        if (frozen)
            group->setFrozen(true);
        else
            group->setPermissions(Group::ReadOnly);
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.requests("PATCH").size(), 0);
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectModified"));
    }

    // Download and merge

    void everyGroupIsAskedOnceAndTheLibraryAlways()
    {
        // The empty uuid is the personal library. It is asked in addition to the shared groups and
        // also when there are none.
        AnnotationSyncFixture fixture;
        QCOMPARE(fixture.engine->groupUuids(), QStringList({"g1", ""}));
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QStringList asked; // the first page of each listing
        for (const TestHttpServer::Request &request : fixture.server.requests("GET")) {
            const QUrlQuery query = AnnotationWebService::query(request);
            // Follow-up pages carry a marker. Leaving them out counts each listing once, however
            // many pages it has.
            if (!query.hasQueryItem(QStringLiteral("marker")))
                asked << query.queryItemValue(QStringLiteral("group_id"));
        }
        // The groups may be asked in any order; sorted, the empty uuid comes first.
        asked.sort();
        QCOMPARE(asked, QStringList({"", "g1"}));

        // Without shared groups only the personal library is asked.
        QVERIFY(SqliteUtils::exec(fixture.library.database(),
                                  QStringLiteral("DELETE FROM Groups WHERE id = 7")));
        // The row was removed directly in the database, so the library has to be opened again
        // before the engine's list of groups can reflect it.
        fixture.reopen();
        QCOMPARE(fixture.engine->groupUuids(), QStringList({""}));
    }

    // One change and one new annotation from the server. Both pass through the same library calls
    // as a user's edits, so the engine has to keep them from being marked as local changes.
    void newAndChangedServerAnnotationsAreMerged()
    {
        AnnotationSyncFixture fixture;
        // A push asked for by the merge itself would upload what has just been downloaded, and
        // each sync would cause the next.
        QSignalSpy pushes(fixture.engine, &AnnotationSyncEngine::requestPushSync);
        fixture.server.changeNoteOnServer(QStringLiteral("note-a"), QStringLiteral("theirs"));
        Annotation::Pointer incoming = AnnotationLibrary::note(QStringLiteral("incoming"));
        incoming->setNote(QStringLiteral("from elsewhere"));
        // Goes to document B, while note-a belongs to document A of the group g1.
        fixture.server.putOnServer(QStringLiteral("rdoc-b"), incoming);

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done GetAnnotations"}));
        const RemoteAnnotation stored = fixture.server.annotations.getServerAnnotation("note-a");
        // Applying the server's version marks nothing and asks no push.
        QCOMPARE(fixture.fetch(QStringLiteral("note-a"))->note(), QStringLiteral("theirs"));
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectUnchanged"));
        QCOMPARE(fixture.revision(QStringLiteral("note-a")), stored.revision);
        QCOMPARE(pushes.count(), 0);
        const Annotation::Pointer added = fixture.fetch(QStringLiteral("incoming"));
        QVERIFY(added);
        QCOMPARE(added->note(), QStringLiteral("from elsewhere"));
        // The new note has to hang on the document whose remote id it names.
        QCOMPARE(fixture.annotations()->documentId(added),
                 int(fixture.library.document(QStringLiteral("B"))->id()));
        QCOMPARE(fixture.status(QStringLiteral("incoming")), QStringLiteral("ObjectUnchanged"));
        // The tokens moved: the same changes are not listed again.
        QVERIFY(fixture.token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified)
                != unsetToken);
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        // The upload step confirms it from the server's side: nothing merged is sent back.
        QCOMPARE(fixture.server.requests("PATCH").size(), 0);
    }

    // The step counts the groups it still waits for. A second result for the same group must
    // neither be merged nor be taken for the answer of another group.
    void aSecondResultForAGroupIsIgnored()
    {
        AnnotationSyncFixture fixture;
        const AnnotationsService::Pointer service = AnnotationsService::instance();
        // Revision 7 on document A, so the records differ in nothing but their uuid.
        auto record = [](const QString &uuid) {
            RemoteAnnotation remote;
            remote.annotation = AnnotationLibrary::note(uuid);
            remote.documentRemoteId = QStringLiteral("rdoc-a");
            remote.revision = 7;
            return remote;
        };
        fixture.start(SynchronizeJob::GetAnnotations);
        // Emitted by hand before the real answer can arrive; this one is taken as the result for
        // g1.
        emit service->getAnnotationsOnServerForGroupResult(QStringLiteral("g1"),
                                                           {record(QStringLiteral("first"))});
        emit service->getAnnotationsOnServerForGroupResult(QStringLiteral("g1"),
                                                           {record(QStringLiteral("second"))});
        QVERIFY(fixture.waitUntilDone());
        // That answer is one more result for g1 and has to be ignored like "second".
        QTest::qWait(100); // the real answer for g1 comes too
        QVERIFY(fixture.fetch(QStringLiteral("first")));
        QVERIFY(!fixture.fetch(QStringLiteral("second")));
    }

    // Each group has its own listing and token, so an error in one must not hold up the others.
    void aFailedGroupLetsTheOthersMerge()
    {
        AnnotationSyncFixture fixture;
        fixture.server.failingGroups.insert(QStringLiteral("g1"));
        fixture.server.putOnServer(QStringLiteral("rdoc-b"),
                                   AnnotationLibrary::note(QStringLiteral("incoming")));
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(fixture.driver.events,
                 QStringList({"failed GetAnnotations 400", "done GetAnnotations"}));
        QVERIFY(fixture.fetch(QStringLiteral("incoming")));
        // The failed group keeps its old token and is asked for the same changes next time, while
        // the personal library has moved on.
        QCOMPARE(fixture.token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 unsetToken);
        QVERIFY(fixture.token(QString(), SyncTokenMapper::AnnotationsModified) != unsetToken);
    }

    // An annotation can't be stored without its document. The document sync has to run first, so
    // the step asks for a restart and leaves the library as it was.
    void anAnnotationOfAnUnknownDocumentRestartsAndSavesNothing()
    {
        AnnotationSyncFixture fixture;
        // This note could be merged by itself; it is here to show that it isn't when another one
        // fails.
        fixture.server.putOnServer(QStringLiteral("rdoc-b"),
                                   AnnotationLibrary::note(QStringLiteral("fine")));
        fixture.server.putOnServer(QStringLiteral("rdoc-unknown"),
                                   AnnotationLibrary::note(QStringLiteral("orphan")));
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(fixture.driver.events.first(),
                 QStringLiteral("restart GetAnnotations: Annotation orphan references a document "
                                "rdoc-unknown which has not been synced"));
        // The merge is all or nothing. With part of it saved, the library would no longer match
        // the token that stays behind.
        QVERIFY(!fixture.fetch(QStringLiteral("fine")));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("fine")));

        // The tokens stayed: once the document is there, the next sync gets
        // the same changes.
        QCOMPARE(fixture.token(QString(), SyncTokenMapper::AnnotationsModified), unsetToken);
        // Stands for the document becoming known: the orphan now names one that the library has.
        fixture.server.annotations.changeDocumentId(QStringLiteral("rdoc-unknown"),
                                                    QStringLiteral("rdoc-b"));
        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done GetAnnotations"}));
        QVERIFY(fixture.fetch(QStringLiteral("fine")));
        QVERIFY(fixture.fetch(QStringLiteral("orphan")));
    }

    // The merge compares three texts. The agreed one is "agreed", the local one "mine" and the
    // server's "agreed" again, so only this side changed and there is nothing to ask the user.
    void aNoteChangedOnlyHereIsNoConflict()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note = fixture.fetch(QStringLiteral("note-a"));
        // Sets the common text before the edit. Both sides are compared with it, not just with
        // each other.
        fixture.mapper()->saveLastSyncedNote(note, QStringLiteral("agreed"));
        AnnotationSyncFixture::edit(note, QStringLiteral("mine"));
        // A newer server revision whose text is still the agreed one.
        fixture.server.changeNoteOnServer(QStringLiteral("note-a"), QStringLiteral("agreed"));
        QSignalSpy asked(fixture.engine, &AnnotationSyncEngine::conflictResolutionRequested);

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(asked.count(), 0);
        QCOMPARE(note->note(), QStringLiteral("mine"));
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectModified"));
        // The server's revision is taken over although the local text is kept, so the next update
        // is based on the newest version.
        QCOMPARE(fixture.revision(QStringLiteral("note-a")),
                 fixture.server.annotations.getServerAnnotation("note-a").revision);
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.annotations.getServerAnnotation("note-a").annotation->note(),
                 QStringLiteral("mine"));
    }

    // Here both sides moved away from "agreed", to "mine" and "theirs". Without an answer the
    // engine can't choose, so it drops the whole merge.
    void anUnansweredConflictAbortsAndSavesNothing()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note = fixture.fetch(QStringLiteral("note-a"));
        fixture.mapper()->saveLastSyncedNote(note, QStringLiteral("agreed"));
        AnnotationSyncFixture::edit(note, QStringLiteral("mine"));
        fixture.server.changeNoteOnServer(QStringLiteral("note-a"), QStringLiteral("theirs"));
        fixture.server.putOnServer(QStringLiteral("rdoc-b"),
                                   AnnotationLibrary::note(QStringLiteral("incoming")));
        // Stays at -1 if the engine doesn't ask, which is different from asking with no conflicts.
        int conflicts = -1;
        connect(fixture.engine, &AnnotationSyncEngine::conflictResolutionRequested, this,
                [&](StickyNoteConflictResolver *resolver) {
                    // The handler only looks and returns without resolving anything, as when the
                    // user closes the question.
                    conflicts = resolver->unresolvedConflicts();
                });

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(conflicts, 1);
        QVERIFY(fixture.driver.events.size() >= 2);
        QCOMPARE(fixture.driver.events.at(0), QStringLiteral("conflicts aborted"));
        QCOMPARE(fixture.driver.events.at(1),
                 QStringLiteral("abort GetAnnotations: 1 unresolved sticky note conflicts"));
        // The record still has the revision it began with, so the next download finds the conflict
        // again.
        QCOMPARE(fixture.revision(QStringLiteral("note-a")), quint64(1234));
        QCOMPARE(note->note(), QStringLiteral("mine"));
        // The unrelated new note is held back too, and with it the token of the personal library.
        QVERIFY(!fixture.fetch(QStringLiteral("incoming")));
        QCOMPARE(fixture.token(QString(), SyncTokenMapper::AnnotationsModified), unsetToken);
    }

    // Answering can take the user a long time, and a transaction left open would keep the database
    // locked meanwhile. So the engine has to ask before it starts to write.
    void aResolvedConflictIsAskedOutsideAnyTransactionAndSent()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer note = fixture.fetch(QStringLiteral("note-a"));
        fixture.mapper()->saveLastSyncedNote(note, QStringLiteral("agreed"));
        AnnotationSyncFixture::edit(note, QStringLiteral("mine"));
        fixture.server.changeNoteOnServer(QStringLiteral("note-a"), QStringLiteral("theirs"));
        // Starts as true, so the check below also fails if the handler isn't called.
        bool transactionOpen = true;
        connect(fixture.engine, &AnnotationSyncEngine::conflictResolutionRequested, this,
                [&](StickyNoteConflictResolver *resolver) {
                    transactionOpen = fixture.library.database()->hasActiveTransaction();
                    for (const QString &uuid : resolver->conflictingUuids()) {
                        const auto data = resolver->conflictData(uuid);
                        QCOMPARE(data.remoteNote->note(), QStringLiteral("theirs"));
                        QCOMPARE(data.document, fixture.library.document("A"));
                        // Both texts, as the user might join them.
                        AnnotationSyncFixture::edit(data.localNote,
                                                    data.localNote->note() + " + "
                                                            + data.remoteNote->note());
                        // Edited first and then marked as resolved, so the joined text is in the
                        // local note before the merge goes on.
                        resolver->setResolved(uuid);
                    }
                });

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QVERIFY(!transactionOpen);
        QCOMPARE(fixture.driver.events, QStringList({"done GetAnnotations"}));
        // The joined text exists only here, so the note has to count as a local change.
        QCOMPARE(fixture.status(QStringLiteral("note-a")), QStringLiteral("ObjectModified"));
        // The new common text is the server's, not the joined one: "theirs" is what the server
        // holds until the update is sent.
        QCOMPARE(fixture.mapper()->fetchLastSyncedNote(note).value(), QStringLiteral("theirs"));
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.server.annotations.getServerAnnotation("note-a").annotation->note(),
                 QStringLiteral("mine + theirs"));
    }

    // Only note texts are put to the user. For a highlight the local version simply wins and is
    // sent to the server as a change.
    void aHighlightChangedOnBothSidesKeepsTheLocalOne()
    {
        AnnotationSyncFixture fixture;
        const Annotation::Pointer highlight = fixture.fetch(QStringLiteral("highlight-a"));
        // Puts the library's own highlight on the server, so that both sides start out equal.
        fixture.server.putOnServer(QStringLiteral("rdoc-a"), highlight);
        fixture.mapper()->saveNewSyncInfo(highlight, RemoteEnums::ObjectUnchanged);
        // Sets the stored revision back to 10, so that the server's copy counts as newer in the
        // download.
        fixture.mapper()->saveSyncInfo(QStringLiteral("highlight-a"), Annotation::HighlightType,
                                       RemoteEnums::ObjectUnchanged, 10);
        // Lets the engine load the rows written above. The highlight is fetched again afterwards,
        // since the old object belongs to the closed library.
        fixture.reopen();
        const Annotation::Pointer local = fixture.fetch(QStringLiteral("highlight-a"));
        local->setColor(QColor(Qt::green));
        QSignalSpy asked(fixture.engine, &AnnotationSyncEngine::conflictResolutionRequested);

        QVERIFY(fixture.run(SynchronizeJob::GetAnnotations));
        QCOMPARE(asked.count(), 0);
        QCOMPARE(local->color(false), QColor(Qt::green));
        QCOMPARE(fixture.status(QStringLiteral("highlight-a"), "RemoteFileHighlights"),
                 QStringLiteral("ObjectModified"));
        // With the server's revision in the record, the update below is accepted in a single
        // request.
        QCOMPARE(fixture.engine->syncData(QStringLiteral("highlight-a")).revision,
                 fixture.server.annotations.getServerAnnotation("highlight-a").revision);
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done UpdateAnnotations"}));
        QCOMPARE(fixture.server.requests("PATCH").size(), 1);
    }

    // A change to an annotation that no longer exists on the server has nowhere to go, so the
    // local copy is removed together with its unsent edit.
    void aServerDeletionWinsOverALocalChange()
    {
        AnnotationSyncFixture fixture;
        AnnotationSyncFixture::edit(fixture.fetch(QStringLiteral("note-a")), "mine");
        fixture.server.removeOnServer(QStringLiteral("note-a"));
        // A uuid the library does not have changes nothing.
        fixture.server.putOnServer(QStringLiteral("rdoc-a"),
                                   AnnotationLibrary::note(QStringLiteral("unknown")));
        // Made and removed on the server only, so the deletion listing also names a uuid without a
        // local record.
        fixture.server.removeOnServer(QStringLiteral("unknown"));

        QVERIFY(fixture.run(SynchronizeJob::GetRemovedAnnotations));
        QCOMPARE(fixture.driver.events, QStringList({"done GetRemovedAnnotations"}));
        QVERIFY(!fixture.fetch(QStringLiteral("note-a")));
        QVERIFY(!fixture.engine->hasSyncData(QStringLiteral("note-a")));
        QCOMPARE(fixture.noteRows(QStringLiteral("note-a")), 0);
        // Deletions have their own token, separate from the one for changes, and it moves once
        // they are applied.
        QVERIFY(fixture.token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsDeleted)
                != unsetToken);
        QVERIFY(fixture.run(SynchronizeJob::UpdateAnnotations));
        QVERIFY(fixture.run(SynchronizeJob::UnlinkAnnotations));
        // Neither the lost edit nor the removal itself may be sent; the server made that deletion
        // and already knows it.
        QCOMPARE(fixture.server.requests("PATCH").size() + fixture.server.requests("DELETE").size(),
                 0);
    }

    // Checks the helpers that split the results of an operation. A result pairs an annotation with
    // an optional error, and an empty error means success.
    void resultListsAreFiltered()
    {
        // The revisions 1 and 2 only serve to tell the two results apart.
        RemoteAnnotation first;
        first.revision = 1;
        RemoteAnnotation second;
        second.revision = 2;
        const QList<OpenApiAnnotations::AnnotationOperationResult> clean {
                {first, Option<ApiError>()}, {second, Option<ApiError>()}};
        QCOMPARE(filterAnnotationsByStatus(clean, true).size(), 2);
        // Revision 2 at index 1 shows that the order of the results is kept.
        QCOMPARE(filterSuccessfulAnnotations(clean).at(1).revision, quint64(2));
        QVERIFY(filterFailedAnnotations(clean).isEmpty());

        const QList<OpenApiAnnotations::AnnotationOperationResult> mixed {
                {first, Option<ApiError>()},
                {second,
                 ApiError(NetworkError(409, QNetworkReply::UnknownContentError),
                          ApiError::UnknownError, QString())}};
        QCOMPARE(filterFailedAnnotations(mixed).size(), 1);
        // The status has to match exactly: the one failure is a 409, so asking for 404 finds
        // nothing, although a failure is there.
        QCOMPARE(filterAnnotationsWithHttpError(mixed, HttpStatus::Status(409)).size(), 1);
        QVERIFY(filterAnnotationsWithHttpError(mixed, HttpStatus::Status(404)).isEmpty());
    }
};

// As the class with Q_OBJECT stands in this .cpp file, its moc output is included right after it.
CORVANTA_TEST_CLASS(AnnotationSyncTest)
#include "tst_AnnotationSync.moc"
