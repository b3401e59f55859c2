/*
 * Drives the shared AnnotationsService from three sides: the library handed to the database
 * holder, changes made on annotation objects, and answers scripted on a local test server. Results
 * come back as signals, so the tests set up spies first, act, then look at the signals, the
 * tracked records and the rows in the database. The service learns of a new or departed library
 * through queued calls, which is why several tests process events before they check. One case
 * needs an application that ends before its loop runs, and is registered separately as a child
 * run.
 */
#include "common/AnnotationPageServer.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "services/AnnotationLibrary.h"
#include "services/FarewellLibrary.h"

#include "data/LocalDataStore.h"

#include <QtTest>

namespace {

// The date is one day after the epoch, which gives the tests a revision that is easy to work out:
// 24 * 3600 * 1000 = 86400000 milliseconds.
QVariantMap serverAnnotation(const QString &id, const QString &type)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), type},
            {QStringLiteral("document_id"), QStringLiteral("rdoc-a")},
            {QStringLiteral("last_modified"), QStringLiteral("1970-01-02T00:00:00.000Z")}};
}

// A library handed to the database holder and let go again before the
// event loop runs; the application then ends. Whatever is still queued is
// dropped as the application object goes, under Qt's lock of the queue: a
// queued call that held the library would close it there, and the library's
// closing posts events of its own to that queue.
int lettingGoBeforeTheLoopRuns()
{
    // The service has to exist before the library is made, or nothing would be listening when the
    // library reaches the holder and no call would be queued.
    AnnotationsService::instance();
    { FarewellLibrary library; }
    // Returning without processing events is the point: what was queued is still pending when the
    // application object goes.
    return 0;
}

} // namespace

// aLibraryLetGoIsNotKeptByTheService passes this name to TestRegistry::runChild() as a string, so
// the two must be changed together.
CORVANTA_TEST_CHILD(annotationsLibraryLetGoBeforeTheLoop, &lettingGoBeforeTheLoopRuns)

class AnnotationsServiceTest : public QObject
{
    Q_OBJECT

private:
    AnnotationsService::Pointer service() const { return AnnotationsService::instance(); }

private slots:
    void cleanup()
    {
        // The same service instance serves all the tests, so a request still running here could
        // report into the spies of the next one.
        service()->cancel();
        QTest::qWait(50); // finished batches leave the service
    }

    void loadsWhatTheSyncedStoreKnows()
    {
        // The capture starts before open(), because the message about "note-lost" is logged while
        // the library is being loaded.
        LogCapture log;
        AnnotationLibrary library;
        library.open();

        const Option<RemoteAnnotation> noteA = AnnotationLibrary::tracked(QStringLiteral("note-a"));
        QVERIFY(noteA.hasValue());
        QCOMPARE(noteA.value().groupUuid, QStringLiteral("g1"));
        QCOMPARE(noteA.value().documentRemoteId, QStringLiteral("rdoc-a"));
        QCOMPARE(noteA.value().revision, quint64(1234));
        QCOMPARE(noteA.value().annotation->note(), QStringLiteral("a note"));

        const Option<RemoteAnnotation> highlightB
                = AnnotationLibrary::tracked(QStringLiteral("highlight-b"));
        QVERIFY(highlightB.hasValue());
        // QString() compares equal to an empty string, so this accepts a null or an empty group.
        // Either one differs from the UNSET_GROUP mark that refusedNewAnnotations expects for a
        // document outside every group.
        QCOMPARE(highlightB.value().groupUuid, QString());
        QCOMPARE(highlightB.value().documentRemoteId, QStringLiteral("rdoc-b"));
        QCOMPARE(highlightB.value().revision, quint64(0));
        QVERIFY(AnnotationLibrary::tracked(QStringLiteral("highlight-a")).hasValue());

        // A document never synced has no server id and belongs to no group.
        const Option<RemoteAnnotation> noteC = AnnotationLibrary::tracked(QStringLiteral("note-c"));
        QVERIFY(noteC.hasValue());
        QVERIFY(!noteC.value().hasValidRemoteId());

        // An annotation that cannot be synced is left out and named in the log; the others are
        // loaded all the same.
        QVERIFY(!AnnotationLibrary::tracked(QStringLiteral("note-lost")).hasValue());
        QVERIFY(log.text().contains(QStringLiteral("Unable to sync annotation")));
        QVERIFY(log.text().contains(QStringLiteral("note-lost")));
    }

    void aPlainLocalStoreIsNotTracked()
    {
        AnnotationLibrary library;
        library.open();
        // Shows that tracking worked beforehand, so the absence checked below comes from the
        // change of store and not from a load that failed.
        QVERIFY(AnnotationLibrary::tracked(QStringLiteral("note-a")).hasValue());

        LogCapture log;
        QTemporaryDir dir;
        Account account;
        account.setProfileUuid(QStringLiteral("someone"));
        QSharedPointer<DataStore> local(
                new LocalDataStore(dir.path(), account, account.newDatabaseKey()));
        IDatabaseService::instance()->setDataStore(local);
        // The service hears of the new store through a queued call; without this it would still
        // answer from the old library.
        QCoreApplication::processEvents();
        QVERIFY(!AnnotationLibrary::tracked(QStringLiteral("note-a")).hasValue());
        QVERIFY(log.text().contains(QStringLiteral("not the synced library store")));
        // Takes the local store out of the holder before the temporary directory it lives in is
        // deleted at the end of the test.
        IDatabaseService::instance()->setDataStore({});
    }

    void refusedNewAnnotations()
    {
        AnnotationLibrary library;
        library.open();
        QSignalSpy created(service().data(), &AnnotationsService::annotationCreated);
        const Document::Pointer documentB = library.document(QStringLiteral("B"));

        // ignoreMessage() must come before the call that logs. It also works as a check, since
        // QtTest fails the test when the announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg,
                             "Tried to add an annotation which is already in the store");
        service()->onAnnotationCreated(AnnotationLibrary::note(QStringLiteral("note-a")),
                                       documentB);

        QTest::ignoreMessage(QtWarningMsg, "Tried to add an annotation without a fileHash");
        service()->onAnnotationCreated(
                AnnotationLibrary::note(QStringLiteral("no-hash"), QString()), documentB);

        LogCapture log;
        service()->onAnnotationCreated(AnnotationLibrary::note(QStringLiteral("theirs"),
                                                               QStringLiteral("hash-1"),
                                                               QStringLiteral("someone-else")),
                                       documentB);
        QVERIFY(log.text().contains(
                QStringLiteral("user does not have permission to modify annotation")));

        // A document fresh from create() has not been saved. The failed assertion is expected as a
        // line in the log, after which the call returns and the test goes on.
        service()->onAnnotationCreated(AnnotationLibrary::note(QStringLiteral("unsaved")),
                                       Document::create());
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (document->isSaved())")));

        // One count covers all four refusals: already tracked, no file hash, another owner,
        // unsaved document.
        QCOMPARE(created.count(), 0);
        // "note-a" is not in this list because it was tracked from the start; its refusal shows in
        // the warning and in the signal count.
        for (const char *uuid : {"no-hash", "theirs", "unsaved"})
            QVERIFY2(!AnnotationLibrary::tracked(QString::fromLatin1(uuid)).hasValue(), uuid);

        // Accepted: tracked with the group of its document.
        service()->onAnnotationCreated(AnnotationLibrary::note(QStringLiteral("mine")), documentB);
        // The spy has been running since before the refusals, so a count of 1 means that this
        // annotation alone was announced.
        QCOMPARE(created.count(), 1);
        QCOMPARE(AnnotationLibrary::tracked(QStringLiteral("mine")).value().groupUuid, QString());

        // A document outside every group does not stop the program.
        service()->onAnnotationCreated(AnnotationLibrary::note(QStringLiteral("loose")),
                                       library.document(QStringLiteral("C")));
        // Annotations of document B have an empty group, as "mine" has just shown, so a document
        // without any group gets a mark of its own and the two cases stay apart.
        QCOMPARE(AnnotationLibrary::tracked(QStringLiteral("loose")).value().groupUuid,
                 QStringLiteral("UNSET_GROUP"));
    }

    void changesAreWrittenBack()
    {
        AnnotationLibrary library;
        library.open();
        QSignalSpy modified(service().data(), &AnnotationsService::annotationModified);
        const Annotation::Pointer note
                = AnnotationLibrary::tracked(QStringLiteral("note-a")).value().annotation;
        // The change is made on the tracked object itself and the service is not called. It has to
        // notice the change, write the row and then announce it.
        note->setNote(QStringLiteral("changed"));
        // The service takes changes through the event loop, so the row can be read only after this
        // wait.
        QVERIFY(modified.wait(TestTime::scaled(5000)));
        QCOMPARE(modified.first().first().toString(), QStringLiteral("note-a"));
        QCOMPARE(library.one(QStringLiteral("SELECT note FROM FileNotes WHERE uuid = 'note-a'"))
                         .toString(),
                 QStringLiteral("changed"));
    }

    // A change or removal that arrives once the holder has let the library's
    // connection go is dropped with one line in the log.
    void changesWithoutALibraryAreDropped()
    {
        AnnotationLibrary library;
        library.open();
        QSignalSpy modified(service().data(), &AnnotationsService::annotationModified);
        QSignalSpy removed(service().data(), &AnnotationsService::annotationRemoved);
        const Annotation::Pointer note
                = AnnotationLibrary::tracked(QStringLiteral("note-a")).value().annotation;
        // Only the holder loses the connection. The test library keeps its own, which is how the
        // rows can still be read at the end.
        IDatabaseService::instance()->setDatabase({});

        // Started after the holder was emptied, so the two lines counted below belong to the
        // change and the removal made here.
        LogCapture log;
        note->setNote(QStringLiteral("changed"));
        QTest::qWait(50); // the service takes changes queued
        // A removal is handled during the unlink() call, as removalDeletesTheRows also relies on,
        // so no wait follows it as it does after the change.
        AnnotationLibrary::tracked(QStringLiteral("highlight-a")).value().annotation->unlink();
        QCOMPARE(modified.count(), 0);
        QCOMPARE(removed.count(), 0);
        const QString text = log.text();
        // One line for the change and one for the removal make 2; the next two checks make sure
        // that it is one of each and not the same one twice.
        QCOMPARE(text.count(QStringLiteral("No library is open")), 2);
        QCOMPARE(text.count(QStringLiteral("the change of annotation")), 1);
        QCOMPARE(text.count(QStringLiteral("the removal of annotation")), 1);
        QCOMPARE(library.one(QStringLiteral("SELECT note FROM FileNotes WHERE uuid = 'note-a'"))
                         .toString(),
                 QStringLiteral("a note"));
        // The row has to be there still: a dropped removal must not reach the database, even
        // though the annotation object was unlinked.
        QCOMPARE(library
                         .one(QStringLiteral(
                                 "SELECT COUNT(*) FROM FileHighlights WHERE uuid = 'highlight-a'"))
                         .toInt(),
                 1);
    }

    void removalDeletesTheRows()
    {
        AnnotationLibrary library;
        library.open();
        QSignalSpy removed(service().data(), &AnnotationsService::annotationRemoved);
        AnnotationLibrary::tracked(QStringLiteral("highlight-a")).value().annotation->unlink();
        // Counted without a wait, so the signal has to be emitted before unlink() returns.
        QCOMPARE(removed.count(), 1);
        QVERIFY(!AnnotationLibrary::tracked(QStringLiteral("highlight-a")).hasValue());
        QCOMPARE(library
                         .one(QStringLiteral(
                                 "SELECT COUNT(*) FROM FileHighlights WHERE uuid = 'highlight-a'"))
                         .toInt(),
                 0);
        // Counts the rectangles of all highlights together. The one that must remain would be
        // missing if the removal emptied the table, and a second one would mean that rectangles
        // were left behind.
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM FileHighlightRects")).toInt(), 1);

        // Never tracked: logged, nothing announced.
        LogCapture log;
        // The slot is called by name, so renaming it or changing the spelling of its argument type
        // still compiles and shows up only when this test runs.
        QMetaObject::invokeMethod(
                service().data(), "onAnnotationRemoved",
                Q_ARG(Annotation::Pointer, AnnotationLibrary::note(QStringLiteral("stranger"))));
        QVERIFY(log.text().contains(
                QStringLiteral("Failed to find annotation (id: stranger) for removal.")));
        // Still the 1 from "highlight-a": the unknown annotation added no signal.
        QCOMPARE(removed.count(), 1);
    }

    void aRemovedDocumentDropsItsAnnotations()
    {
        AnnotationLibrary library;
        library.open();
        const Document::Pointer documentA = library.document(QStringLiteral("A"));
        // Removing the document is enough; no annotation is unlinked here, so the service has to
        // find the records that belong to document A by itself.
        library.store->removeDocument(documentA);
        QVERIFY(!AnnotationLibrary::tracked(QStringLiteral("note-a")).hasValue());
        QVERIFY(!AnnotationLibrary::tracked(QStringLiteral("highlight-a")).hasValue());
        // The annotations of documents B and C must outlive the removal of A, which fails if the
        // service clears everything it tracks.
        QVERIFY(AnnotationLibrary::tracked(QStringLiteral("highlight-b")).hasValue());
        QVERIFY(AnnotationLibrary::tracked(QStringLiteral("note-c")).hasValue());

        // A document without a server id leaves the records alone.
        library.store->removeDocument(library.document(QStringLiteral("C")));
        QVERIFY(AnnotationLibrary::tracked(QStringLiteral("note-c")).hasValue());
    }

    void createAndModifyOnTheServer()
    {
        // This test opens no library. The records are made by hand and the outcome is read from
        // the signals alone.
        ApiTestEnvironment environment;
        QVariantMap created
                = serverAnnotation(QStringLiteral("server-9"), QStringLiteral("sticky_note"));
        // A creation goes to the collection path and a modification to the path of the annotation,
        // so each needs a script of its own.
        environment.server.script("/annotations/", {ApiTestEnvironment::json(201, created)});
        environment.server.script(
                "/annotations/local-2/",
                {ApiTestEnvironment::json(
                        200,
                        serverAnnotation(QStringLiteral("local-2"), QStringLiteral("highlight")))});

        QSignalSpy createResult(service().data(),
                                &AnnotationsService::createAnnotationOnServerResult);
        QSignalSpy modifyResult(service().data(),
                                &AnnotationsService::modifyAnnotationOnServerResult);
        RemoteAnnotation record;
        record.groupUuid = QString();
        record.annotation = AnnotationLibrary::note(QStringLiteral("local-1"));
        service()->createAnnotationOnServer(record);
        QVERIFY(createResult.wait(TestTime::scaled(10000)));
        // The first argument is the uuid the caller sent, the second the record the server
        // answered with. The caller needs the first to find its annotation again, because the
        // server may give it another uuid: here "local-1" comes back as "server-9".
        QCOMPARE(createResult.first().at(0).toString(), QStringLiteral("local-1"));
        const RemoteAnnotation answer = createResult.first().at(1).value<RemoteAnnotation>();
        QCOMPARE(answer.annotation->uuid(), QStringLiteral("server-9"));
        // The old uuid also travels in the record itself, beside the new one.
        QCOMPARE(answer.sentUuid, QStringLiteral("local-1"));
        // The last_modified of the answer in milliseconds: one day after the epoch is 86400000.
        QCOMPARE(answer.revision, quint64(86400000));
        QCOMPARE(environment.server.requestsTo("/annotations/").first().method, QByteArray("POST"));

        record.annotation = AnnotationLibrary::highlight(QStringLiteral("local-2"));
        service()->modifyAnnotationOnServer(record);
        QVERIFY(modifyResult.wait(TestTime::scaled(10000)));
        QCOMPARE(modifyResult.first().at(0).toString(), QStringLiteral("local-2"));
        // Here the uuid in the answer is the one that was sent, "local-2", and sentUuid stays
        // empty.
        QVERIFY(modifyResult.first().at(1).value<RemoteAnnotation>().sentUuid.isEmpty());
    }

    void deletesAnsweredByTheServer()
    {
        AnnotationLibrary library;
        library.open();
        ApiTestEnvironment environment;
        // Two annotations are already gone on the server (404) and one may not be deleted (403). A
        // 404 counts as a successful removal, since the annotation is gone either way; a 403 is a
        // failure.
        environment.server.script("/annotations/untracked/",
                                  {ApiTestEnvironment::json(404, QVariantMap())});
        environment.server.script("/annotations/note-a/",
                                  {ApiTestEnvironment::json(404, QVariantMap())});
        environment.server.script("/annotations/refused/",
                                  {ApiTestEnvironment::json(403, QVariantMap())});

        QSignalSpy result(service().data(), &AnnotationsService::removeAnnotationOnServerResult);
        QSignalSpy failed(service().data(), &AnnotationsService::removeAnnotationOnServerFailed);
        QSignalSpy removedLocally(service().data(), &AnnotationsService::annotationRemoved);
        for (const char *uuid : {"untracked", "note-a", "refused"}) {
            RemoteAnnotation record;
            // A new object that merely shares its uuid with the tracked "note-a". The removal from
            // the library that follows therefore has to go by uuid, not by object.
            record.annotation = AnnotationLibrary::note(QString::fromLatin1(uuid));
            service()->removeAnnotationOnServer(record);
        }
        // The three requests may finish in any order and end in either signal, so the sum is
        // awaited: two results and one failure make 3.
        QVERIFY(TestTime::waitFor([&] { return result.count() + failed.count() >= 3; }, 15000));
        QStringList answered;
        for (const QList<QVariant> &arguments : qAsConst(result))
            answered << arguments.first().toString();
        // Sorted because the order of the answers is not fixed.
        answered.sort();
        QCOMPARE(answered, QStringList({"note-a", "untracked"}));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("refused"));
        // The failure carries the HTTP status along, so a caller can tell a refusal from other
        // errors.
        QCOMPARE(failed.first().at(1).value<ApiError>().httpStatus().value(), 403);
        // The tracked one was gone on the server: removed here too.
        QCOMPARE(removedLocally.count(), 1);
        QVERIFY(!AnnotationLibrary::tracked(QStringLiteral("note-a")).hasValue());
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM FileNotes WHERE uuid = 'note-a'"))
                         .toInt(),
                 0);
    }

    void pagedGetsFilterTypes()
    {
        AnnotationLibrary library;
        library.open();
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QStringLiteral("g1"), 3);
        // The types are given out in turn: g1-0 is a highlight, g1-1 a sticky note, g1-2 an ink
        // annotation.
        server.types = QStringList({"highlight", "sticky_note", "ink"});

        QSignalSpy modified(service().data(),
                            &AnnotationsService::getAnnotationsOnServerForGroupResult);
        QSignalSpy deleted(service().data(),
                           &AnnotationsService::getAnnotationsDeletedOnServerForGroupResult);
        service()->getAnnotationsOnServerForGroup(QStringLiteral("g1"));
        QVERIFY(modified.wait(TestTime::scaled(10000)));
        QCOMPARE(modified.first().at(0).toString(), QStringLiteral("g1"));
        const auto records = modified.first().at(1).value<QList<RemoteAnnotation>>();
        // Three annotations are served and two arrive: the ink one, g1-2, is left out without
        // failing the listing.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).annotation->uuid(), QStringLiteral("g1-0"));
        QCOMPARE(records.at(1).annotation->uuid(), QStringLiteral("g1-1"));

        service()->getAnnotationsDeletedOnServerForGroup(QStringLiteral("g1"));
        QVERIFY(deleted.wait(TestTime::scaled(10000)));
        // The listing of deleted annotations hands over bare ids with no filter by type, so g1-2
        // is among them.
        QCOMPARE(deleted.first().at(1).value<QList<QString>>(),
                 QList<QString>({"g1-0", "g1-1", "g1-2"}));
    }

    void listingsMoveTheTokensOnlyWhenTheCallerSavedThem()
    {
        AnnotationLibrary library;
        library.open();
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QStringLiteral("g1"), 1);
        // Reads the token from the store at each call, so the checks see what was saved and not
        // what the service merely remembers.
        const auto token = [&](SyncTokenMapper::TokenType type) {
            return library.store->syncTokenMapper()->lastSyncTokenFromUuid("g1", type).token;
        };
        const QString unset = token(SyncTokenMapper::AnnotationsModified);

        QSignalSpy modified(service().data(),
                            &AnnotationsService::getAnnotationsOnServerForGroupResult);
        service()->getAnnotationsOnServerForGroup(QStringLiteral("g1"));
        QVERIFY(modified.wait(TestTime::scaled(10000)));
        // A finished listing alone leaves the stored token as it was. A caller that breaks off
        // before saving its results therefore asks for the same range again and loses nothing.
        QCOMPARE(token(SyncTokenMapper::AnnotationsModified), unset);
        // The other kind's listing, or another group, moves nothing.
        service()->saveSyncTokens(SyncTokenMapper::AnnotationsDeleted, {QStringLiteral("g1")});
        service()->saveSyncTokens(SyncTokenMapper::AnnotationsModified, {QString()});
        QCOMPARE(token(SyncTokenMapper::AnnotationsModified), unset);

        // Kind and group both match the finished listing now, so the token it brought is stored.
        service()->saveSyncTokens(SyncTokenMapper::AnnotationsModified, {QStringLiteral("g1")});
        QCOMPARE(token(SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        // The next listing asks from there.
        service()->getAnnotationsOnServerForGroup(QStringLiteral("g1"));
        // wait() needs a further signal after it is called, so the one from the first listing does
        // not satisfy it.
        QVERIFY(modified.wait(TestTime::scaled(10000)));
        QCOMPARE(AnnotationPageServer::query(server.listings().last())
                         .queryItemValue(QStringLiteral("modified_since")),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
    }

    // A listing whose tokens were never saved (its sync broke off) must not
    // keep the closed library's connection in use.
    void closedLibraryIsLetGo()
    {
        AnnotationLibrary library;
        library.open();
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QStringLiteral("g1"), 1);
        QSignalSpy modified(service().data(),
                            &AnnotationsService::getAnnotationsOnServerForGroupResult);
        service()->getAnnotationsOnServerForGroup(QStringLiteral("g1"));
        QVERIFY(modified.wait(TestTime::scaled(10000)));

        // A handle of the test's own, so that the connection can still be examined after the
        // holder and the library have let go.
        const SqliteDatabase::Pointer database = library.database();
        IDatabaseService::instance()->setDataStore({});
        IDatabaseService::instance()->setDatabase({});
        // Releases the last share of the store that this test holds. The service must then drop
        // its unsaved listing when the queued call reaches it.
        library.store.reset();
        QCoreApplication::processEvents(); // the service follows queued
        // An SQLite connection with unfinished statements cannot be closed in the ordinary way, so
        // a single query kept alive by the service would make the close below fail.
        QCOMPARE(database->activeQueriesCount(), 0);
        QVERIFY(database->close());
    }

    // The service follows the holder's library without keeping it: a
    // library let go is closed at once, even while the service has yet to
    // hear of it, and the program still ends when that happens just before
    // it quits.
    void aLibraryLetGoIsNotKeptByTheService()
    {
        // A weak pointer watches the store without keeping it alive; a shared one would defeat the
        // check.
        QWeakPointer<RemoteDataStore> closed;
        {
            // Makes sure that the service exists and is listening before the library is announced.
            service();
            FarewellLibrary library; // made the holder's library, let go at its end
            closed = library.store;
        }
        // Checked before any event is processed, while the service has yet to hear of the library.
        // A queued call that held the store would keep this pointer set.
        QVERIFY(closed.isNull());
        // The queued call now runs although its library is already gone, and has to cope with
        // that.
        QCoreApplication::processEvents(); // the service follows queued

        QByteArray errors;
        // The exit code must be the 0 that lettingGoBeforeTheLoopRuns() returns. The error text is
        // searched as well, for a fatal message on the way out.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("annotationsLibraryLetGoBeforeTheLoop"),
                                        &errors),
                 0);
        QVERIFY2(!errors.contains("QFATAL"), errors.constData());
    }

    void cancelledGetsAreNotAnswered()
    {
        AnnotationLibrary library;
        library.open();
        ApiTestEnvironment environment;
        TestHttpServer::Response slow = ApiTestEnvironment::json(200, QVariantList());
        // The answer comes 300 ms after the request, so cancel() is called while it is still
        // outstanding.
        slow.delayMs = 300;
        environment.server.script("/annotations/", {slow});

        QSignalSpy result(service().data(),
                          &AnnotationsService::getAnnotationsOnServerForGroupResult);
        QSignalSpy failed(service().data(),
                          &AnnotationsService::getAnnotationsOnServerForGroupFailed);
        QSignalSpy cancelled(service().data(), &AnnotationsService::syncCancelled);
        service()->getAnnotationsOnServerForGroup(QStringLiteral("g1"));
        service()->cancel();
        // Cancelling is announced before cancel() returns; no event loop runs in between.
        QCOMPARE(cancelled.count(), 1);
        // Waits 800 ms, that is 500 ms beyond the delayed answer, so that one delivered in spite
        // of the cancel would have time to show.
        QTest::qWait(800);
        QCOMPARE(result.count(), 0);
        // A cancelled request is not reported as failed either; syncCancelled is the one signal a
        // caller gets for it here.
        QCOMPARE(failed.count(), 0);
    }
};

CORVANTA_TEST_CLASS(AnnotationsServiceTest)
#include "tst_AnnotationsService.moc"
