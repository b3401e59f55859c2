/*
 * Checks a selection model that keeps annotations in page order, and a viewer collection that
 * merges a user source and an entity source. The collection tests each build a fresh library, in
 * which an annotation added to the service reaches the note collection of its document and, from
 * there, the viewer collection using it as a source. Results are compared by uuid, sorted where
 * they come from a set. Recorded signals show what was announced and in which order.
 */
#include "common/TestRegistry.h"

#include "data/AnnotationService.h"
#include "data/LibraryGroup.h"
#include "data/TestLibraryStore.h"
#include "localData/NoteCollection.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/ViewerAnnotationCollection.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Documents and annotations here share this one hash, so it cannot tell the two documents of the
// fixture apart.
const QString viewerAnnotationsHash = QStringLiteral("00112233445566778899aabbccddeeff00112233");

Annotation::Pointer viewerHighlight(const QString &uuid, int page)
{
    // The rectangle has a negative height: it starts at y 700 and reaches down to 688. The
    // base-class pointer is built before the result of create() goes away at the end of the
    // expression.
    return Annotation::Pointer(PdfHighlight::create({PdfRect(page, QRectF(10, 700, 50, -12))},
                                                    viewerAnnotationsHash, QStringLiteral("Ann"),
                                                    QDateTime(), Annotation::Linked, uuid, QColor())
                                       .data());
}

Annotation::Pointer viewerNote(const QString &uuid, int page)
{
    return Annotation::Pointer(PdfNote::create(PdfPoint(page, QPointF(30, 500)),
                                               viewerAnnotationsHash, QStringLiteral("Ann"),
                                               QDateTime(), QDateTime(), uuid, uuid, QColor(),
                                               Annotation::Linked)
                                       .data());
}

QStringList viewerUuids(const QList<Annotation::Pointer> &annotations)
{
    // Keeps the order it is given, so it can be used to check an order and not just the contents.
    QStringList uuids;
    for (const Annotation::Pointer &annotation : annotations)
        uuids.append(annotation->uuid());
    return uuids;
}

QStringList viewerSortedUuids(const AnnotationCollection &collection)
{
    // Held in a variable so that begin() and end() come from the same set. A QSet has no fixed
    // order, hence the sorting before the names are compared.
    const QSet<Annotation::Pointer> all = collection.allAnnotations();
    QStringList uuids = viewerUuids(QList<Annotation::Pointer>(all.begin(), all.end()));
    uuids.sort();
    return uuids;
}

// Entity annotations name their source themselves.
class NamedEntityCollection : public AnnotationCollection
{
public:
    // Answers for any annotation, even one it does not hold. The viewer collection can therefore
    // give a loose annotation an empty name only if it checks who holds it before asking.
    QString sourceName(const Annotation::Pointer &) const override
    {
        return QStringLiteral("Entities");
    }
};

// A library with two documents on one file, a note and a highlight each, and
// a note collection (notes and highlights) per document.
struct ViewerAnnotationsFixture
{
    ViewerAnnotationsFixture()
        : library(*libraryStore.store->groupFromId(0))
        , service(*libraryStore.store->annotationService())
    {
        // The note collections are made last, so they have to pick up annotations that the service
        // already has, not just later additions.
        mine = addDocument(1);
        other = addDocument(2);
        service.addAnnotation(mine, viewerNote(QStringLiteral("mine-note"), 1));
        service.addAnnotation(mine, viewerHighlight(QStringLiteral("mine-highlight"), 2));
        service.addAnnotation(other, viewerNote(QStringLiteral("other-note"), 1));
        service.addAnnotation(other, viewerHighlight(QStringLiteral("other-highlight"), 2));
        mineNotes = notesOf(mine);
        otherNotes = notesOf(other);
    }

    Document::Pointer addDocument(ObjectId id)
    {
        Document::Pointer document = Document::create();
        document->setId(id);
        // Both documents get the same file. What keeps their annotations apart is the document
        // passed to addAnnotation().
        document->setFiles({DocumentFile(viewerAnnotationsHash)});
        library.addDocuments({document});
        return document;
    }

    QSharedPointer<NoteCollection> notesOf(const Document::Pointer &document)
    {
        QSharedPointer<NoteCollection> notes(new NoteCollection);
        notes->setFilter(NoteCollection::ShowNotes | NoteCollection::ShowHighlights);
        notes->setAnnotationService(&service);
        notes->setDocument(document);
        return notes;
    }

    // Must stay ahead of the two references: they are bound to objects in its store, and members
    // are initialised in the order of declaration. It is also destroyed last, after the note
    // collections that were given its service.
    TestLibraryStore libraryStore;
    Group &library;
    AnnotationService &service;
    Document::Pointer mine;
    Document::Pointer other;
    QSharedPointer<NoteCollection> mineNotes;
    QSharedPointer<NoteCollection> otherNotes;
};

// What the viewer collection announced, in order.
struct ViewerCollectionEvents
{
    explicit ViewerCollectionEvents(ViewerAnnotationCollection *collection)
    {
        // The signal is overloaded, and QOverload picks the form with a single annotation. The
        // lambda writes into this very object, so a copy of the struct would not record anything
        // further.
        QObject::connect(collection,
                         QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationAdded),
                         collection, [this](const Annotation::Pointer &annotation) {
                             events.append(QStringLiteral("added ") + annotation->uuid());
                         });
        QObject::connect(
                collection,
                QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationRemoved),
                collection, [this](const Annotation::Pointer &annotation) {
                    events.append(QStringLiteral("removed ") + annotation->uuid());
                });
    }

    QStringList events;
};

} // namespace

class ViewerAnnotationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void selectionKeepsPositionOrderAndAlwaysSignals()
    {
        const Annotation::Pointer third = viewerHighlight(QStringLiteral("third"), 3);
        const Annotation::Pointer first = viewerNote(QStringLiteral("first"), 1);
        const Annotation::Pointer second = viewerHighlight(QStringLiteral("second"), 2);
        AnnotationSelectionModel model;
        QSignalSpy changed(&model, &AnnotationSelectionModel::selectionChanged);

        // Pages 3, 1 and 2 go in and must come out as 1, 2, 3.
        model.select({third, first, second});
        const QStringList ordered {"first", "second", "third"};
        QCOMPARE(viewerUuids(model.selection()), ordered);
        QCOMPARE(model.count(), 3);
        QCOMPARE(changed.count(), 1);
        // The signal carries the ordered list, not the list as it was passed in.
        QCOMPARE(viewerUuids(changed.at(0).at(0).value<QList<Annotation::Pointer>>()), ordered);

        // The same selection again, in another order, is announced again.
        model.select({second, third, first});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(viewerUuids(model.selection()), ordered);

        model.clear();
        QCOMPARE(changed.count(), 3);
        QVERIFY(changed.at(2).at(0).value<QList<Annotation::Pointer>>().isEmpty());
        QCOMPARE(model.count(), 0);
        // Clearing an empty selection signals too, so a listener cannot take the signal as proof
        // that something changed.
        model.clear();
        QCOMPARE(changed.count(), 4);
    }

    void selectionIsByObjectNotByUuid()
    {
        const Annotation::Pointer note = viewerNote(QStringLiteral("note"), 1);
        // The clone has the same uuid but is another object, so a comparison by uuid would report
        // both as selected.
        const Annotation::Pointer copy = note->clone(Annotation::KeepUuid, QString());
        QCOMPARE(copy->uuid(), note->uuid());
        AnnotationSelectionModel model;
        model.select({note});
        QVERIFY(model.isSelected(note));
        QVERIFY(!model.isSelected(copy));
        // A new selection replaces the old one: the note is dropped although the copy shares its
        // uuid.
        model.select({copy});
        QVERIFY(!model.isSelected(note));
        QVERIFY(model.isSelected(copy));
    }

    void replacingTheUserCollectionRemovesBeforeAdding()
    {
        ViewerAnnotationsFixture f;
        ViewerAnnotationCollection viewer;
        viewer.setUserAnnotations(f.mineNotes);
        QCOMPARE(viewerSortedUuids(viewer), QStringList({"mine-highlight", "mine-note"}));

        // Made after the first source is set, so the two additions from that step are not recorded
        // and four events remain: two removals and two additions.
        ViewerCollectionEvents announced(&viewer);
        viewer.setUserAnnotations(f.otherNotes);
        QCOMPARE(announced.events.size(), 4);
        // The order within each half is left open, so each half is sorted. What counts is that
        // both removals come before both additions; a listener never sees the two sources mixed.
        QStringList removed = announced.events.mid(0, 2);
        removed.sort();
        QCOMPARE(removed, QStringList({"removed mine-highlight", "removed mine-note"}));
        QStringList added = announced.events.mid(2);
        added.sort();
        QCOMPARE(added, QStringList({"added other-highlight", "added other-note"}));
        QCOMPARE(viewerSortedUuids(viewer), QStringList({"other-highlight", "other-note"}));

        // Only the current source is followed.
        announced.events.clear();
        // The replaced note collection is still alive and still follows the service, as findById()
        // shows. The empty event list thus means that the viewer has let go of it, not that
        // nothing happened.
        f.service.addAnnotation(f.mine, viewerNote(QStringLiteral("mine-late"), 3));
        QVERIFY(f.mineNotes->findById(QStringLiteral("mine-late")));
        QVERIFY(announced.events.isEmpty());
        f.service.addAnnotation(f.other, viewerNote(QStringLiteral("other-late"), 3));
        QCOMPARE(announced.events, QStringList({"added other-late"}));
        QVERIFY(viewer.findById(QStringLiteral("other-late")));
    }

    void droppedAnnotationStaysUntilUnlinked()
    {
        ViewerAnnotationsFixture f;
        ViewerAnnotationCollection viewer;
        viewer.setUserAnnotations(f.mineNotes);
        // Holding the pointer keeps the annotation at hand after its source has dropped it.
        const Annotation::Pointer note = viewer.findById(QStringLiteral("mine-note"));
        QVERIFY(note);

        // The source shows the other document now: it drops its members and
        // takes the other's, which the viewer follows.
        f.mineNotes->setDocument(f.other);
        QVERIFY(!f.mineNotes->contains(note));
        // The two dropped annotations stay beside the two new ones: leaving the source's view is
        // not the same as being unlinked. This differs from setting another source, which removes
        // the old members at once.
        QCOMPARE(viewerSortedUuids(viewer),
                 QStringList({"mine-highlight", "mine-note", "other-highlight", "other-note"}));

        ViewerCollectionEvents announced(&viewer);
        // Only this note is unlinked, so "mine-highlight", which was dropped in the same way,
        // remains.
        note->unlink();
        QCOMPARE(announced.events, QStringList({"removed mine-note"}));
        QVERIFY(!viewer.contains(note));
        QCOMPARE(viewerSortedUuids(viewer),
                 QStringList({"mine-highlight", "other-highlight", "other-note"}));
    }

    void sourceNameAsksTheHoldingSource_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("withEntities");
        QTest::addColumn<QString>("source");
        // "user" is a marker, not a name: the test replaces it with whatever the note collection
        // answers. Qt Test stores the plain literals as QString, which matches the columns.
        QTest::newRow("user annotation") << "mine-note" << true << "user";
        QTest::newRow("entity annotation") << "entity" << true << "Entities";
        // No collection has this uuid, so the test makes a new note and adds it to neither source.
        QTest::newRow("held by neither") << "loose" << true << "";
        // The entity collection exists and holds the annotation, but the viewer is not given it,
        // so the name must be empty.
        QTest::newRow("only a user collection") << "entity" << false << "";
    }

    void sourceNameAsksTheHoldingSource()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, withEntities);
        QFETCH(QString, source);
        ViewerAnnotationsFixture f;
        QSharedPointer<AnnotationCollection> entities(new NamedEntityCollection);
        const Annotation::Pointer entity = viewerHighlight(QStringLiteral("entity"), 4);
        entities->addAnnotation(entity);
        ViewerAnnotationCollection viewer;
        viewer.setUserAnnotations(f.mineNotes);
        if (withEntities)
            viewer.setEntityAnnotations(entities);

        // Gives null for "entity" and "loose"; the branches below supply those two.
        Annotation::Pointer annotation = f.mineNotes->findById(uuid);
        if (uuid == QLatin1String("entity"))
            annotation = entity;
        else if (!annotation)
            annotation = viewerNote(uuid, 1);
        const QString userName = f.mineNotes->sourceName(annotation);
        // The expected name of "mine-note" comes from the note collection itself. Were it empty,
        // the comparison below would also pass for a viewer that had found no source at all.
        QVERIFY(uuid != QLatin1String("mine-note") || !userName.isEmpty());
        QCOMPARE(viewer.sourceName(annotation),
                 source == QLatin1String("user") ? userName : source);
    }
};

CORVANTA_TEST_CLASS(ViewerAnnotationsTest)
#include "tst_ViewerAnnotations.moc"
