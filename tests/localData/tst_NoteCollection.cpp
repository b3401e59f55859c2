/*
 * Tests which annotations NoteCollection lists for a document or for a file, and how the list
 * reacts to later changes. Every test function builds a fixture in which two documents share one
 * file hash, so a collection given just a document and one also given the hash yield different
 * results. The collection is driven through its setters for service, document, filter and hash,
 * and observed through sorted uuids, signals and the count of hidden notes. The last test asks
 * instead where an annotation comes from, which needs no listed document.
 */
#include "common/TestRegistry.h"

#include "data/AnnotationService.h"
#include "data/LibraryGroup.h"
#include "data/TestLibraryStore.h"
#include "localData/NoteCollection.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Documents and annotations get this hash by default, which is what makes a lookup by file cross
// from one document to another.
const QString noteCollectionHash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// The id is set by hand, so documents built within one test need different numbers: the fixture
// takes 1 and 2, and sources() uses 3.
Document::Pointer noteCollectionDocument(Group *group, ObjectId id,
                                         const QString &fileHash = noteCollectionHash)
{
    Document::Pointer document = Document::create();
    document->setId(id);
    document->setFiles({DocumentFile(fileHash)});
    group->addDocuments({document});
    return document;
}

// Notes are linked unless a test asks otherwise, because the collection leaves out unlinked ones.
Annotation::Pointer noteCollectionNote(const QString &uuid,
                                       Annotation::LinkStatus status = Annotation::Linked,
                                       const QString &fileHash = noteCollectionHash)
{
    return Annotation::Pointer(PdfNote::create(PdfPoint(1, QPointF(10, 20)), fileHash,
                                               QStringLiteral("Ann"), QDateTime(), QDateTime(),
                                               uuid, uuid, QColor(), status)
                                       .data());
}

// The negative height makes the rectangle run from y 10 down to y 5. Unlike the note helper, this
// one offers no status: its highlights are linked.
Annotation::Pointer noteCollectionHighlight(const QString &uuid,
                                            const QString &fileHash = noteCollectionHash)
{
    return Annotation::Pointer(PdfHighlight::create({PdfRect(1, QRectF(0, 10, 5, -5))}, fileHash,
                                                    QStringLiteral("Ann"), QDateTime(),
                                                    Annotation::Linked, uuid, QColor())
                                       .data());
}

// Sorting frees the comparisons from the order in which the collection holds its members. Expected
// lists must therefore be written in sorted order too, with "mine-highlight" before "mine-note".
QStringList noteCollectionUuids(const AnnotationCollection &collection)
{
    QStringList uuids;
    for (const Annotation::Pointer &annotation : collection.allAnnotations())
        uuids.append(annotation->uuid());
    uuids.sort();
    return uuids;
}

// The library with two documents sharing one file, each with a note and a
// highlight in the store.
struct NoteCollectionFixture
{
    NoteCollectionFixture()
        : library(*libraryStore.store->groupFromId(0))
        , service(*libraryStore.store->annotationService())
    {
        mine = noteCollectionDocument(&library, 1);
        other = noteCollectionDocument(&library, 2);
        service.addAnnotation(mine, noteCollectionNote(QStringLiteral("mine-note")));
        service.addAnnotation(mine, noteCollectionHighlight(QStringLiteral("mine-highlight")));
        service.addAnnotation(other, noteCollectionNote(QStringLiteral("other-note")));
        service.addAnnotation(other, noteCollectionHighlight(QStringLiteral("other-highlight")));
    }

    // Must stay declared before the two references, which the constructor binds to objects reached
    // through the store. Members are initialised in the order of declaration and destroyed in
    // reverse, so the store is there first and goes last.
    TestLibraryStore libraryStore;
    Group &library;
    AnnotationService &service;
    Document::Pointer mine;
    Document::Pointer other;
};

} // namespace

class NoteCollectionTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other test functions, so the class is set up before a
    // fixture creates its first Document.
    void initTestCase() { Document::initClass(); }

    // Each row chooses the lookup (document or file), whether highlights are wanted and whether
    // the second document is in the Trash. The last two columns are the expected uuids, sorted,
    // and the expected number of hidden notes.
    void collects_data()
    {
        QTest::addColumn<bool>("byFile");
        QTest::addColumn<bool>("highlights");
        QTest::addColumn<bool>("otherTrashed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("hidden");

        QTest::newRow("document, notes")
                << false << false << false << QStringList {"mine-note"} << 0;
        QTest::newRow("document, notes and highlights")
                << false << true << false << QStringList {"mine-highlight", "mine-note"} << 0;
        QTest::newRow("file, notes")
                << true << false << false << QStringList {"mine-note", "other-note"} << 0;
        QTest::newRow("file, everything")
                << true << true << false
                << QStringList {"mine-highlight", "mine-note", "other-highlight", "other-note"}
                << 0;
        // Only the hidden note counts, not the hidden highlight.
        QTest::newRow("file, other in the Trash")
                << true << true << true << QStringList {"mine-highlight", "mine-note"} << 1;
        // Looking up by document does not reach the other document, so its trashed note is not
        // counted as hidden either.
        QTest::newRow("document, other in the Trash")
                << false << true << true << QStringList {"mine-highlight", "mine-note"} << 0;
    }

    void collects()
    {
        QFETCH(bool, byFile);
        QFETCH(bool, highlights);
        QFETCH(bool, otherTrashed);
        QFETCH(QStringList, listed);
        QFETCH(int, hidden);

        NoteCollectionFixture fixture;
        if (otherTrashed)
            fixture.other->setFieldValue(DocumentEnums::DeletionPendingField, true);
        NoteCollection notes;
        // The spy is in place before any setter runs, so it counts the changes of the whole setup
        // and not just those of the last call.
        QSignalSpy hiddenChanged(&notes, &NoteCollection::hiddenCountChanged);
        if (highlights)
            notes.setFilter(NoteCollection::ShowNotes | NoteCollection::ShowHighlights);
        notes.setAnnotationService(&fixture.service);
        notes.setDocument(fixture.mine);
        if (byFile)
            notes.setFileHash(noteCollectionHash);
        QCOMPARE(noteCollectionUuids(notes), listed);
        QCOMPARE(notes.hiddenNoteCount(), hidden);
        // A count that goes from 0 to 1 is announced once. A count that stays 0 must not be
        // announced, even though several setters ran.
        QCOMPARE(hiddenChanged.count(), hidden ? 1 : 0);
    }

    void withoutDocumentOrServiceNothingIsListed()
    {
        NoteCollectionFixture fixture;
        NoteCollection notes;
        // The document comes before the service here, the reverse of the other tests. Nothing can
        // be listed yet, and setting the service afterwards must fill the collection without the
        // document being set again.
        notes.setDocument(fixture.mine);
        QVERIFY(notes.allAnnotations().isEmpty());
        notes.setAnnotationService(&fixture.service);
        // No filter was set, so this also pins the default: the note is listed and the highlight
        // is not.
        QCOMPARE(noteCollectionUuids(notes), QStringList {"mine-note"});
        // A file hash the document does not have finds nothing.
        notes.setFileHash(QStringLiteral("ffff"));
        QVERIFY(notes.allAnnotations().isEmpty());
        // Losing the service empties the collection.
        notes.setFileHash(QString());
        // A null hash means lookup by document again. The single member is the note of this
        // document; a lookup by the shared file would have found two.
        QCOMPARE(notes.allAnnotations().size(), 1);
        notes.setAnnotationService(nullptr);
        QVERIFY(notes.allAnnotations().isEmpty());
    }

    // The filter decides what is taken in, not what may stay. Going from notes and highlights to
    // notes alone leaves both members in place and sends no removal.
    void narrowingTheFilterKeepsListedHighlights()
    {
        NoteCollectionFixture fixture;
        NoteCollection notes;
        notes.setFilter(NoteCollection::ShowNotes | NoteCollection::ShowHighlights);
        notes.setAnnotationService(&fixture.service);
        notes.setDocument(fixture.mine);
        QCOMPARE(notes.allAnnotations().size(), 2);
        // annotationRemoved is overloaded, so the variant that carries the annotation has to be
        // picked by its signature.
        QSignalSpy removed(
                &notes,
                QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationRemoved));
        notes.setFilter(NoteCollection::ShowNotes);
        QCOMPARE(notes.allAnnotations().size(), 2);
        QCOMPARE(removed.count(), 0);
    }

    void settingTheSameDocumentStartsOver()
    {
        NoteCollectionFixture fixture;
        NoteCollection notes;
        notes.setFilter(NoteCollection::ShowNotes | NoteCollection::ShowHighlights);
        notes.setAnnotationService(&fixture.service);
        notes.setDocument(fixture.mine);

        // The connections are made after the first setDocument(), so the list records just what
        // the second call causes.
        QStringList events;
        connect(&notes, &NoteCollection::beginBatch, [&] { events << "begin"; });
        connect(&notes, &NoteCollection::endBatch, [&] { events << "end"; });
        connect(&notes, &NoteCollection::reset, [&] { events << "reset"; });
        connect(&notes,
                QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationRemoved),
                [&](Annotation::Pointer) { events << "removed"; });
        connect(&notes, &AnnotationCollection::annotationAdded,
                [&](Annotation::Pointer) { events << "added"; });
        notes.setDocument(fixture.mine);
        // The note and the highlight leave in one batch, then reset is sent between the batches,
        // and both come back in a second batch. The exact order is part of the check, so moving
        // the reset into either batch would fail it.
        QCOMPARE(events,
                 QStringList({"begin", "removed", "removed", "end", "reset", "begin", "added",
                              "added", "end"}));
        QCOMPARE(notes.allAnnotations().size(), 2);

        // The same file hash again changes nothing.
        events.clear();
        // No hash was set before, so the null string equals the current value. Unlike
        // setDocument(), this setter does not start over for an equal value.
        notes.setFileHash(QString());
        QVERIFY(events.isEmpty());
    }

    void unlinkedAnnotationsAreDropped()
    {
        NoteCollectionFixture fixture;
        const Annotation::Pointer unlinked
                = noteCollectionNote(QStringLiteral("unlinked"), Annotation::Unlinked);
        // The unlinked note belongs to the same document and file as "mine-note", so its link
        // status is what keeps it out of the list.
        fixture.service.addAnnotation(fixture.mine, unlinked);
        NoteCollection notes;
        notes.setAnnotationService(&fixture.service);
        notes.setDocument(fixture.mine);
        QCOMPARE(noteCollectionUuids(notes), QStringList {"mine-note"});

        // A member the store forgets (deleted by the user) goes at the next update.
        const Annotation::Pointer note = fixture.service.fetch(QStringLiteral("mine-note"));
        // Unlinking is done on the annotation itself, and the collection is checked after
        // update(). As "mine-note" was the single member, the collection ends up empty.
        note->unlink();
        notes.update();
        QVERIFY(notes.allAnnotations().isEmpty());
    }

    void followsTheStore()
    {
        NoteCollectionFixture fixture;
        // Both collections are filled before the store changes and then left alone, so whatever
        // they gain below arrives through the store's notifications and not through a setter.
        NoteCollection byDocument;
        byDocument.setAnnotationService(&fixture.service);
        byDocument.setDocument(fixture.mine);
        NoteCollection byFile;
        byFile.setAnnotationService(&fixture.service);
        byFile.setDocument(fixture.mine);
        byFile.setFileHash(noteCollectionHash);

        // A note of a trashed document arriving later is not held back.
        fixture.other->setFieldValue(DocumentEnums::DeletionPendingField, true);
        // This differs from collects(), where the document is in the Trash before the collection
        // is filled and its note is hidden. Here the late note is listed by file, while the
        // collection for the first document ignores it because it belongs to another document.
        fixture.service.addAnnotation(fixture.other, noteCollectionNote(QStringLiteral("late")));
        QVERIFY(byFile.findById(QStringLiteral("late")));
        QVERIFY(!byDocument.findById(QStringLiteral("late")));
        fixture.service.addAnnotation(fixture.mine, noteCollectionNote(QStringLiteral("mine-2")));
        QVERIFY(byDocument.findById(QStringLiteral("mine-2")));
        // Highlights only with the flag.
        fixture.service.addAnnotation(fixture.mine,
                                      noteCollectionHighlight(QStringLiteral("mine-h2")));
        QVERIFY(!byDocument.findById(QStringLiteral("mine-h2")));
        // Nothing was hidden when this collection was filled. Moving the other document to the
        // Trash afterwards, and the note that followed, leave the count at 0.
        QCOMPARE(byFile.hiddenNoteCount(), 0);
    }

    void sources()
    {
        NoteCollectionFixture fixture;
        // Declared after the fixture so that it is destroyed before the store it was built with.
        Group shared(QStringLiteral("Shared"), nullptr, fixture.libraryStore.store.data(), false);
        fixture.libraryStore->connectGroup(&shared);
        shared.setLabel(QStringLiteral("Lab"));
        Document::Pointer sharedDocument = noteCollectionDocument(&shared, 3);
        const Annotation::Pointer sharedNote = noteCollectionNote(QStringLiteral("shared-note"));
        fixture.service.addAnnotation(sharedDocument, sharedNote);
        const Annotation::Pointer mineNote = fixture.service.fetch(QStringLiteral("mine-note"));
        // This note is never added to a document, so it stands for an annotation without a source.
        const Annotation::Pointer stray = noteCollectionNote(QStringLiteral("stray"));

        NoteCollection notes;
        notes.setAnnotationService(&fixture.service);
        // The collection has a service but no document, so the source is found for annotations
        // that are not its members. The result is 1 for the library, 2 for the shared group and 0
        // for the note without a document.
        QCOMPARE(notes.sourceType(mineNote), 1);
        QCOMPARE(notes.sourceType(sharedNote), 2);
        QCOMPARE(notes.sourceType(stray), 0);
        QCOMPARE(notes.sourceName(mineNote), QStringLiteral("My Library"));
        // The name comes from the label "Lab" set above, not from the "Shared" given to the
        // constructor.
        QCOMPARE(notes.sourceName(sharedNote), QStringLiteral("Lab"));
        QVERIFY(notes.sourceName(stray).isNull());
        QCOMPARE(notes.sourceId(sharedNote), shared.uuid());
        QVERIFY(notes.sourceId(stray).isNull());
        sharedDocument->setFieldValue(DocumentEnums::DeletionPendingField, true);
        // The same annotation now gets a suffix, so the name follows the state of its document at
        // the time of the call.
        QCOMPARE(notes.sourceName(sharedNote), QStringLiteral("Lab (Trash)"));
    }
};

CORVANTA_TEST_CLASS(NoteCollectionTest)
#include "tst_NoteCollection.moc"
