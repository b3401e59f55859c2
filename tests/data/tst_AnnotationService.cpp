/*
 * Drives the annotation service of a library store through adding, editing, unlinking, renaming
 * and reloading notes, and compares its answers with the rows in FileNotes and RemoteFileNotes.
 * The helpers build a note and a stored document, and the fixture puts a sync engine between the
 * service and the mapper. Sync state written by a test reaches an engine through the database, so
 * such a test saves the row first and attaches a new engine afterwards. Tests that need no sync
 * state use a plain library store instead.
 */
#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "data/AnnotationMapper.h"
#include "data/AnnotationService.h"
#include "data/Group.h"
#include "data/SyncTokenMapper.h"
#include "data/TestLibraryStore.h"
#include "data/sync/AnnotationSyncEngine.h"
#include "localData/PdfNote.h"
#include "shared/sqlite/SqliteWriteFaults.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Default of both helpers, so a note and a document made without a hash refer to the same file.
const QString annotationServiceHash = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

// The text follows from the uuid: "a" gives "text of a". A later check can therefore tell which
// note a text came from, even after a rename or a reload. An empty fileHash makes a note that the
// service refuses.
Annotation::Pointer annotationServiceNote(const QString &uuid,
                                          const QString &fileHash = annotationServiceHash,
                                          Annotation::LinkStatus status = Annotation::Linked)
{
    return Annotation::Pointer(PdfNote::create(PdfPoint(1, QPointF(1, 2)), fileHash,
                                               QStringLiteral("Ann"), QDateTime(), QDateTime(),
                                               uuid, QStringLiteral("text of ") + uuid, QColor(),
                                               status)
                                       .data());
}

// A stored document with one attached file.
Document::Pointer annotationServiceDocument(LocalDataStore *store,
                                            const QString &hash = annotationServiceHash)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Annotated"));
    document->setFiles({DocumentFile(hash)});
    // Adding the document to a group is what saves it. One that only comes from Document::create()
    // counts as unsaved, and refusesBadAdditions relies on that difference.
    store->groupFromId(0)->addDocuments({document});
    return document;
}

// The library store with an annotation sync engine attached, as the synced
// store attaches it.
struct AnnotationServiceFixture
{
    AnnotationServiceFixture() { attachNewEngine(); }
    // The service belongs to the library and outlives the engine, which is destroyed right after
    // this body. Detaching first keeps the service from holding a pointer to a deleted engine.
    ~AnnotationServiceFixture() { service()->setSyncEngine(nullptr); }

    AnnotationService *service() const { return library->annotationService(); }
    AnnotationMapper *mapper() const
    {
        return TestLibraryStoreInternals::annotationMapper(library.store.data());
    }

    // A fresh engine reads the sync rows as they are in the database now.
    void attachNewEngine()
    {
        // The reset below deletes the previous engine, so the service has to let go of it first.
        // In the constructor there is no previous engine and this changes nothing.
        service()->setSyncEngine(nullptr);
        engine.reset(new AnnotationSyncEngine(mapper(), {}, nullptr));
        service()->setSyncEngine(engine.data());
    }

    QVariant one(const QString &sql) const { return library.one(sql); }
    int noteRows(const QString &uuid) const
    {
        // The uuid is put into the SQL text as it is, so callers pass plain words without quotes.
        return one(QStringLiteral("SELECT COUNT(*) FROM FileNotes WHERE uuid = '%1'").arg(uuid))
                .toInt();
    }
    // Tests read an empty result as "no sync row for this uuid".
    QString syncStatus(const QString &uuid) const
    {
        return one(QStringLiteral("SELECT status FROM RemoteFileNotes WHERE uuid = '%1'").arg(uuid))
                .toString();
    }

    // Declared before the engine and so destroyed after it, because the engine works on a mapper
    // taken from this store.
    TestLibraryStore library;
    QScopedPointer<AnnotationSyncEngine> engine;
};

} // namespace

// Each test builds its own store, so uuids such as "a" and "new" can be used again and the counts
// over whole tables see just the rows of that test.
class AnnotationServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // A note whose commit fails (a failing device) is never taken for
    // saved: it stays with its text, and is saved again, with the row that
    // sends it, once the writes go through. Each commit of adding a note
    // and editing its text fails in turn, counted by a run where none does.
    void aNoteWhoseCommitFailedIsSavedAgain()
    {
        QVERIFY(SqliteWriteFaults::install());
        // A failing check returns from the test early. The guard still disarms the faults then, so
        // they do not reach the next test.
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        const QString uuid = QStringLiteral("kept");
        const QString text = QStringLiteral("edited text");
        // The counting run and the failing runs share these steps, so that the nth commit means
        // the same one in both. The text is set after the note was added, which makes the edit a
        // save of its own.
        const auto write
                = [&](AnnotationServiceFixture &fixture, const Document::Pointer &document) {
                      const Annotation::Pointer note = annotationServiceNote(uuid);
                      fixture.service()->addAnnotation(document, note);
                      note->setNote(text);
                  };
        int commits = 0;
        {
            AnnotationServiceFixture fixture;
            const Document::Pointer document
                    = annotationServiceDocument(fixture.library.store.data());
            // Armed only after the document is stored, so its commits are not counted. With 0 as
            // the number no commit fails and the run just counts.
            SqliteWriteFaults::failTransaction(fixture.library.path(), 0,
                                               SqliteWriteFaults::Error::IoError, false);
            write(fixture, document);
            commits = SqliteWriteFaults::transactionsWritten();
            SqliteWriteFaults::clear();
        }
        // Adding and editing need a commit each. With a lower count the loop below would leave a
        // step untried, and with 0 it would pass without testing anything.
        QVERIFY2(commits >= 2, qPrintable(QString::number(commits)));

        // With 2 commits there are two runs, one failing the first commit and one failing the
        // second. Each has a new fixture, so nothing kept from one run can help the next.
        for (int nth = 1; nth <= commits; ++nth) {
            const QString at = QStringLiteral("commit %1 of %2").arg(nth).arg(commits);
            AnnotationServiceFixture fixture;
            const Document::Pointer document
                    = annotationServiceDocument(fixture.library.store.data());
            SqliteWriteFaults::failTransaction(fixture.library.path(), nth,
                                               SqliteWriteFaults::Error::IoError, false);
            write(fixture, document);
            // Without a failed commit there is no kept note to look for, and the checks below
            // would not apply.
            if (SqliteWriteFaults::transactionsFailed() == 0)
                continue;
            QVERIFY2(fixture.service()->hasKeptAnnotations(), qPrintable(at));
            // The service has to answer with the edited text while the database does not have it
            // yet.
            QCOMPARE(fixture.service()->fetch(uuid)->note(), text);
            // The macro keeps the event loop running while it waits, for up to 20 seconds, which
            // gives the service the chance to save again.
            QTRY_VERIFY_WITH_TIMEOUT(!fixture.service()->hasKeptAnnotations(), 20000);

            // The next start.
            fixture.service()->setSyncEngine(nullptr);
            fixture.library.reopen();
            // service() asks the library anew on each call, so this is the service of the reopened
            // store. It can only find what has reached the database.
            const Annotation::Pointer read = fixture.service()->fetch(uuid);
            QVERIFY2(read, qPrintable(at));
            QCOMPARE(read->note(), text);
            // The status stays ObjectCreated although the note was also edited, because the server
            // has not seen any version of it yet.
            QVERIFY2(fixture.syncStatus(uuid) == QLatin1String("ObjectCreated"),
                     qPrintable(at + QLatin1Char(' ') + fixture.syncStatus(uuid)));
            fixture.attachNewEngine();
        }
    }

    // Three additions are refused: a uuid that is in use, even under another document, a note
    // without a file hash, and a document that was not saved. Only the first addition goes
    // through, hence one signal and one row.
    void refusesBadAdditions()
    {
        TestLibraryStore library;
        AnnotationService *service = library->annotationService();
        QSignalSpy added(service, &AnnotationService::annotationAdded);
        const Document::Pointer saved = annotationServiceDocument(library.store.data());
        const Document::Pointer other = annotationServiceDocument(library.store.data());
        service->addAnnotation(saved, annotationServiceNote(QStringLiteral("a")));

        // The expected message has to be announced before the call that logs it. Qt also fails the
        // test if the message does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             "Tried to add an annotation which is already in the store");
        service->addAnnotation(other, annotationServiceNote(QStringLiteral("a")));
        QTest::ignoreMessage(QtWarningMsg, "Tried to add an annotation without a fileHash");
        service->addAnnotation(saved, annotationServiceNote(QStringLiteral("b"), QString()));
        LogCapture log;
        service->addAnnotation(Document::create(), annotationServiceNote(QStringLiteral("c")));
        // The failed assertion is logged and the call returns, so the test can go on and check
        // that "c" was not taken in.
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (document->isSaved())")));

        QCOMPARE(added.count(), 1);
        // The refused second "a" must not move the first one to the other document.
        QCOMPARE(service->documentId(service->fetch(QStringLiteral("a"))),
                 library->idFromDocument(saved));
        QVERIFY(!service->fetch(QStringLiteral("b")));
        QVERIFY(!service->fetch(QStringLiteral("c")));
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM FileNotes")).toInt(), 1);
    }

    // Two documents share one file hash and the second also holds a note for another file. By
    // document this gives b and c, by file a and b, and only both together single out c, so a
    // lookup that mixes up the two keys is noticed.
    void looksUpFromTheDatabaseAndLoadsOnReopen()
    {
        TestLibraryStore library;
        AnnotationService *service = library->annotationService();
        const QString otherHash(40, 'b');
        const Document::Pointer first = annotationServiceDocument(library.store.data());
        const Document::Pointer second = annotationServiceDocument(library.store.data());
        const Annotation::Pointer a = annotationServiceNote(QStringLiteral("a"));
        const Annotation::Pointer b = annotationServiceNote(QStringLiteral("b"));
        const Annotation::Pointer c = annotationServiceNote(QStringLiteral("c"), otherHash);
        service->addAnnotation(first, a);
        service->addAnnotation(second, b);
        service->addAnnotation(second, c);

        QCOMPARE(service->annotationsForDocument(second), QSet<Annotation::Pointer>({b, c}));
        QCOMPARE(service->annotationsForFile(annotationServiceHash),
                 QSet<Annotation::Pointer>({a, b}));
        QCOMPARE(service->annotationsForDocumentAndFile(second, DocumentFile(otherHash)),
                 QSet<Annotation::Pointer>({c}));
        // An unsaved document gives an empty set here, unlike in addAnnotation, which asserts.
        QVERIFY(service->annotationsForDocument(Document::create()).isEmpty());
        QCOMPARE(service->document(c), second);

        // Taken before the store is reopened. The id is what still names the document afterwards,
        // and the lookups below use it instead of the old pointer.
        const int secondId = library->idFromDocument(second);
        library.reopen();
        service = library->annotationService();
        const Annotation::Pointer readC = service->fetch(QStringLiteral("c"));
        QVERIFY(readC);
        QCOMPARE(readC->note(), QStringLiteral("text of c"));
        QCOMPARE(service->documentId(readC), secondId);
        QCOMPARE(service->annotationsForDocument(secondId).size(), 2);
        // A change is written back at once.
        readC->setNote(QStringLiteral("changed"));
        QCOMPARE(library.one(QStringLiteral("SELECT note FROM FileNotes WHERE uuid = 'c'"))
                         .toString(),
                 QStringLiteral("changed"));
    }

    // ObjectCreated means the server has no copy, so there is no removal to report. Unlinking
    // deletes the note and its sync row together.
    void anAnnotationTheServerNeverSawGoesAtOnce()
    {
        AnnotationServiceFixture fixture;
        const Document::Pointer document = annotationServiceDocument(fixture.library.store.data());
        const Annotation::Pointer note = annotationServiceNote(QStringLiteral("new"));
        fixture.service()->addAnnotation(document, note);
        QCOMPARE(fixture.syncStatus(QStringLiteral("new")), QStringLiteral("ObjectCreated"));

        QSignalSpy removed(
                fixture.service(),
                QOverload<Annotation::Pointer>::of(&AnnotationService::annotationRemoved));
        // The test unlinks the note itself and makes no call to the service, which has to notice
        // the change.
        note->unlink();
        QCOMPARE(removed.count(), 1);
        QVERIFY(!fixture.service()->fetch(QStringLiteral("new")));
        QCOMPARE(fixture.noteRows(QStringLiteral("new")), 0);
        QVERIFY(fixture.syncStatus(QStringLiteral("new")).isEmpty());
    }

    void aSyncedAnnotationStaysUnlinkedUntilTheServerConfirms()
    {
        AnnotationServiceFixture fixture;
        const Document::Pointer document = annotationServiceDocument(fixture.library.store.data());
        const Annotation::Pointer note = annotationServiceNote(QStringLiteral("known"));
        fixture.service()->addAnnotation(document, note);
        // Replaces the ObjectCreated state written by addAnnotation, as if an upload had
        // succeeded. The attached engine has already read its rows, so a new one is needed to see
        // this.
        fixture.mapper()->saveSyncInfo(QStringLiteral("known"), Annotation::NoteType,
                                       RemoteEnums::ObjectUnchanged, 5);
        fixture.attachNewEngine();
        QVERIFY(fixture.service()->isSynced(QStringLiteral("known")));

        QSignalSpy removed(
                fixture.service(),
                QOverload<Annotation::Pointer>::of(&AnnotationService::annotationRemoved));
        note->unlink();
        // Listeners hear of the removal at the unlinking, although the service and the database
        // keep the note until the server answers.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(fixture.service()->fetch(QStringLiteral("known")), note);
        QCOMPARE(fixture.syncStatus(QStringLiteral("known")), QStringLiteral("ObjectRemoved"));
        QVERIFY(fixture.one(QStringLiteral("SELECT unlinked FROM FileNotes WHERE uuid = 'known'"))
                        .toBool());

        // Emitting the engine's signal takes the place of the server's answer. The service then
        // drops the note and its row, without announcing the removal a second time.
        emit fixture.engine->removedOnServer(QStringLiteral("known"));
        QCOMPARE(removed.count(), 1);
        QVERIFY(!fixture.service()->fetch(QStringLiteral("known")));
        QCOMPARE(fixture.noteRows(QStringLiteral("known")), 0);
    }

    void changeIdLeavesOneAnnotationUnderTheNewUuid()
    {
        AnnotationServiceFixture fixture;
        const Document::Pointer document = annotationServiceDocument(fixture.library.store.data());
        fixture.service()->addAnnotation(document, annotationServiceNote(QStringLiteral("old")));

        fixture.service()->changeId(QStringLiteral("old"), QStringLiteral("new"));
        QVERIFY(!fixture.service()->fetch(QStringLiteral("old")));
        const Annotation::Pointer renamed = fixture.service()->fetch(QStringLiteral("new"));
        QVERIFY(renamed);
        // The text still names the old uuid, which shows that the content was carried over and not
        // made anew.
        QCOMPARE(renamed->note(), QStringLiteral("text of old"));
        QCOMPARE(renamed->author(), QStringLiteral("Ann"));
        QCOMPARE(fixture.service()->document(renamed), document);
        QCOMPARE(fixture.service()->annotationsForDocument(document),
                 QSet<Annotation::Pointer>({renamed}));
        QCOMPARE(fixture.noteRows(QStringLiteral("old")), 0);
        QCOMPARE(fixture.noteRows(QStringLiteral("new")), 1);

        // The same uuid twice changes nothing.
        fixture.service()->changeId(QStringLiteral("new"), QStringLiteral("new"));
        QCOMPARE(fixture.service()->fetch(QStringLiteral("new")), renamed);
        // If the note under the old uuid were dropped even when both uuids are equal, the only
        // copy would be lost.
        QVERIFY(!renamed->isUnlinked());
    }

    void aRemovedDocumentTakesEveryAnnotationAlong_data()
    {
        QTest::addColumn<bool>("withEngine");
        QTest::newRow("synced store") << true;
        QTest::newRow("local store") << false;
    }

    // The three notes differ in sync state: "synced" is known to the server, "fresh" is only
    // created, and "loose" is already unlinked and has no sync row. Removing the document must
    // take all of them, with or without an engine.
    void aRemovedDocumentTakesEveryAnnotationAlong()
    {
        QFETCH(bool, withEngine);
        // The fixture starts with an engine in both cases, and the first two notes are added while
        // it is attached. The local case detaches it only afterwards.
        AnnotationServiceFixture fixture;
        LocalDataStore *store = fixture.library.store.data();
        const Document::Pointer document = annotationServiceDocument(store);
        fixture.service()->addAnnotation(document, annotationServiceNote(QStringLiteral("synced")));
        fixture.service()->addAnnotation(document, annotationServiceNote(QStringLiteral("fresh")));
        fixture.mapper()->saveSyncInfo(QStringLiteral("synced"), Annotation::NoteType,
                                       RemoteEnums::ObjectUnchanged, 3);
        if (withEngine) {
            fixture.attachNewEngine();
        } else {
            fixture.service()->setSyncEngine(nullptr);
        }
        // Unlinked already, and no sync state for it.
        fixture.service()->addAnnotation(document,
                                         annotationServiceNote(QStringLiteral("loose"),
                                                               annotationServiceHash,
                                                               Annotation::Unlinked));
        // Makes sure that "loose" was taken in. Otherwise its absence after the removal would
        // prove nothing.
        QVERIFY(fixture.service()->fetch(QStringLiteral("loose")));

        QSignalSpy errors(store, &LocalDataStore::databaseError);
        // Read while the document is still stored, for the check on the Documents table at the
        // end.
        const int id = store->idFromDocument(document);
        store->groupFromId(0)->removeDocuments({document});

        QCOMPARE(errors.count(), 0);
        for (const QString &uuid : QStringList {"synced", "fresh", "loose"}) {
            QVERIFY2(!fixture.service()->fetch(uuid), qPrintable(uuid));
            QCOMPARE(fixture.noteRows(uuid), 0);
        }
        // Only with an engine attached is the sync table expected to be empty after the removal.
        if (withEngine)
            QCOMPARE(fixture.one(QStringLiteral("SELECT COUNT(*) FROM RemoteFileNotes")).toInt(),
                     0);
        QCOMPARE(fixture.one(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE id = %1").arg(id))
                         .toInt(),
                 0);
    }

    void withoutAnEngineARemovalWritesNoSyncRow()
    {
        TestLibraryStore library;
        AnnotationService *service = library->annotationService();
        const Document::Pointer document = annotationServiceDocument(library.store.data());
        const Annotation::Pointer note = annotationServiceNote(QStringLiteral("n"));
        service->addAnnotation(document, note);
        // With no engine to ask, a note counts as not synced, and unlinking it deletes the row at
        // once.
        QVERIFY(!service->isSynced(QStringLiteral("n")));
        note->unlink();
        QVERIFY(!service->fetch(QStringLiteral("n")));
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM FileNotes")).toInt(), 0);
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM RemoteFileNotes")).toInt(), 0);
    }
};

CORVANTA_TEST_CLASS(AnnotationServiceTest)
#include "tst_AnnotationService.moc"
