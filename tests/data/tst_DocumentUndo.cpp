/*
 * Checks that edits to documents can be undone and redone, whether made by hand under an observer
 * or found by a metadata lookup. An observer records field changes while it lives and turns them
 * into a command, which goes onto a QUndoStack; pushing a command also runs its redo at once. For
 * lookups, that first redo hands copies of the documents to ScriptedMetadataFetcher, and the test
 * then calls find() to deliver results one at a time. The document's fields are compared after
 * each step.
 */
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentChangeCommand.h"
#include "data/DocumentMetadataLookupCommand.h"
#include "data/DocumentUndoObserver.h"
#include "data/Group.h"
#include "data/MassDocumentUndoObserver.h"
#include "importExport/MetadataFetcher.h"
#include "localData/FakeEventLog.h"

#include <QUndoStack>
#include <QtTest>

namespace {

// The title is set before an observer exists, so it is the starting value and not a recorded
// change.
Document::Pointer undoTestDocument(const QString &title)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

QString titleOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::TitleField);
}

// Pushes one edit of a document, made under an observer, onto the stack.
void pushEdit(QUndoStack *stack, const Document::Pointer &document,
              const QHash<DocumentEnums::Field, QVariant> &values)
{
    // Has to exist before the first setFieldValue, since only changes made during its life are
    // recorded.
    DocumentUndoObserver observer(document);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        document->setFieldValue(it.key(), it.value());
    // The stack takes ownership of the command, and may merge it into the one before and delete
    // it.
    stack->push(observer.createDocumentChangeCommand());
}

// A lookup that the test drives: it keeps the documents it is given and
// reports whatever the test says, when the test says so.
class ScriptedMetadataFetcher : public MetadataFetcher
{
public:
    // Only remembered, so that a test can see what the command asked for.
    void setOverwriteConfirmedFields(bool overwrite) override { overwriteConfirmed = overwrite; }
    // Emptying the queue means that find() has no document to report after a cancel.
    void cancel() override
    {
        ++cancels;
        queued.clear();
    }
    // Appends, so indexes for find() follow the order in which documents were handed over. Nothing
    // is reported from here.
    void process(const QList<Document::Pointer> &documents) override
    {
        ++processCalls;
        queued += documents;
    }

    // Writes the values into the queued document and reports it.
    void find(int index, const QHash<DocumentEnums::Field, QVariant> &values)
    {
        // The values are written before the signal is sent, so the receiver finds the document
        // already changed. With no values nothing is written and the result counts as
        // unsuccessful, which is how a test plays a lookup that found nothing.
        const Document::Pointer document = queued.at(index);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            document->setFieldValue(it.key(), it.value());
        MetadataFetcher::LookupResult result;
        result.success = !values.isEmpty();
        emit processed(document, result);
    }

    QList<Document::Pointer> queued;
    bool overwriteConfirmed = false;
    int processCalls = 0;
    int cancels = 0;
};

} // namespace

class DocumentUndoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void oneObserverKeepsFirstOldAndLatestNewValue()
    {
        const Document::Pointer document = undoTestDocument(QStringLiteral("A"));
        QUndoStack stack;
        {
            // The block ends the observer before undo and redo write to the document again.
            DocumentUndoObserver observer(document);
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("B"));
            // The title goes from A to B to C, but the command holds only the ends: undo gives A,
            // redo gives C, and B is not kept.
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("C"));
            document->updateModifiedTime();
            DocumentChangeCommand *command = observer.createDocumentChangeCommand();
            QVERIFY(command);
            QCOMPARE(command->text(), QStringLiteral("Document Edit"));
            QCOMPARE(command->undoValues().value(DocumentEnums::TitleField).toString(),
                     QStringLiteral("A"));
            QCOMPARE(command->redoValues().value(DocumentEnums::TitleField).toString(),
                     QStringLiteral("C"));
            // The modification time changed under the observer too, but is not part of what can be
            // undone.
            QVERIFY(!command->undoValues().contains(DocumentEnums::ModifiedField));
            stack.push(command);
        }
        QCOMPARE(stack.count(), 1);
        QCOMPARE(titleOf(document), QStringLiteral("C"));
        stack.undo();
        QCOMPARE(titleOf(document), QStringLiteral("A"));
        stack.redo();
        QCOMPARE(titleOf(document), QStringLiteral("C"));
    }

    void nothingRecordedGivesNoCommand()
    {
        const Document::Pointer document = undoTestDocument(QStringLiteral("A"));
        DocumentUndoObserver observer(document);
        document->updateModifiedTime();
        // Writing the value a field already has is not a change, and a new modification time alone
        // does not count either, so the result is a null command.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A"));
        QVERIFY(!observer.createDocumentChangeCommand());

        // An observer without a document is allowed and gives no command.
        DocumentUndoObserver none {Document::Pointer()};
        QVERIFY(!none.createDocumentChangeCommand());
    }

    // The last column is the number of commands left on the stack after two edits: 1 if the second
    // merged into the first, 2 if it stayed separate.
    void editsMergeOnlyForTheSameFieldsOfOneDocument_data()
    {
        QTest::addColumn<bool>("otherDocument");
        QTest::addColumn<bool>("withYear");
        QTest::addColumn<int>("commands");
        QTest::newRow("title, then title") << false << false << 1;
        QTest::newRow("title, then title and year") << false << true << 2;
        QTest::newRow("another document") << true << false << 2;
    }

    void editsMergeOnlyForTheSameFieldsOfOneDocument()
    {
        QFETCH(bool, otherDocument);
        QFETCH(bool, withYear);
        QFETCH(int, commands);
        const Document::Pointer first = undoTestDocument(QStringLiteral("A"));
        const Document::Pointer other = undoTestDocument(QStringLiteral("X"));
        QUndoStack stack;
        pushEdit(&stack, first, {{DocumentEnums::TitleField, QStringLiteral("B")}});
        QHash<DocumentEnums::Field, QVariant> second {
                {DocumentEnums::TitleField, QStringLiteral("C")}};
        // The second edit then covers title and year while the first covers the title alone, which
        // is enough to prevent merging.
        if (withYear)
            second.insert(DocumentEnums::YearField, 2001);
        pushEdit(&stack, otherDocument ? other : first, second);
        QCOMPARE(stack.count(), commands);

        // Undoing everything has to reach the starting values in each case. A merged command must
        // therefore go from C straight to A, not to the B that the second edit replaced.
        while (stack.canUndo())
            stack.undo();
        QCOMPARE(titleOf(first), QStringLiteral("A"));
        QCOMPARE(titleOf(other), QStringLiteral("X"));
        // A year that is not set reads as 0.
        QCOMPARE(first->fieldValue<int>(DocumentEnums::YearField), 0);
        while (stack.canRedo())
            stack.redo();
        QCOMPARE(titleOf(otherDocument ? other : first), QStringLiteral("C"));
    }

    void massObserverGivesOneChildPerChangedDocument()
    {
        TestLibraryStore library;
        const QList<Document::Pointer> documents {undoTestDocument(QStringLiteral("0")),
                                                  undoTestDocument(QStringLiteral("1")),
                                                  undoTestDocument(QStringLiteral("2"))};
        library->groupFromId(0)->addDocuments(documents);
        QUndoStack stack;
        {
            // Watches all three documents, but only the changed one adds a child command, so the
            // command's size follows the changes and not the selection.
            MassDocumentUndoObserver observer(documents);
            documents.at(1)->setFieldValue(DocumentEnums::FavouriteField, true);
            QUndoCommand *command = observer.createUndoCommand();
            QVERIFY(command);
            QCOMPARE(command->childCount(), 1);
            QCOMPARE(command->text(), QStringLiteral("Document Edit"));
            stack.push(command);
        }
        stack.undo();
        QVERIFY(!documents.at(1)->fieldValue<bool>(DocumentEnums::FavouriteField));
        stack.redo();
        QVERIFY(documents.at(1)->fieldValue<bool>(DocumentEnums::FavouriteField));

        // Nothing changed: no command, and a given parent gets no child.
        MassDocumentUndoObserver unchanged(documents);
        QVERIFY(!unchanged.createUndoCommand());
        QUndoCommand parent;
        QVERIFY(!unchanged.createUndoCommand(&parent));
        QCOMPARE(parent.childCount(), 0);
    }

    void anEmptiedFieldComesBack()
    {
        const Document::Pointer document = undoTestDocument(QStringLiteral("T"));
        // Set before pushEdit creates its observer, so that this is the old value undo has to
        // bring back.
        document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Nature"));
        QUndoStack stack;
        // A null string empties the field. The command has to keep that as a new value of its own,
        // or redo would leave the old journal in place.
        pushEdit(&stack, document, {{DocumentEnums::PublicationField, QString()}});
        QVERIFY(!document->fieldHasValue(DocumentEnums::PublicationField));
        stack.undo();
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::PublicationField),
                 QStringLiteral("Nature"));
        stack.redo();
        QVERIFY(!document->fieldHasValue(DocumentEnums::PublicationField));
    }

    void lookupCommandTexts()
    {
        // These commands are built but not pushed. The text and the overwrite setting are thus
        // fixed by the constructor, before a lookup starts.
        const auto fetcher = QSharedPointer<ScriptedMetadataFetcher>::create();
        DocumentMetadataLookupCommand one({undoTestDocument(QStringLiteral("A"))}, fetcher,
                                          nullptr);
        QCOMPARE(one.text(), QStringLiteral("Update Details"));
        QVERIFY(fetcher->overwriteConfirmed);
        DocumentMetadataLookupCommand three({undoTestDocument(QStringLiteral("A")),
                                             undoTestDocument(QStringLiteral("B")),
                                             undoTestDocument(QStringLiteral("C"))},
                                            fetcher, nullptr);
        QCOMPARE(three.text(), QStringLiteral("Update Details for 3 Documents"));
    }

    void lookupAppliesFoundDetailsOneByOneAndUndoes()
    {
        TestLibraryStore library;
        const Document::Pointer a = undoTestDocument(QStringLiteral("A"));
        const Document::Pointer b = undoTestDocument(QStringLiteral("B"));
        const Document::Pointer c = undoTestDocument(QStringLiteral("C"));
        a->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Old journal"));
        library->groupFromId(0)->addDocuments({a, b, c});
        const auto fetcher = QSharedPointer<ScriptedMetadataFetcher>::create();
        // Declared before the stack and so destroyed after it, which keeps the log alive as long
        // as the command that points to it.
        FakeEventLog events;
        QUndoStack stack;
        // Pushing runs the first redo, which starts the lookup; this is why process() has been
        // called once already.
        stack.push(new DocumentMetadataLookupCommand({a, b, c}, fetcher, &events));

        // The lookup works on copies, in order.
        QCOMPARE(fetcher->processCalls, 1);
        QCOMPARE(fetcher->queued.size(), 3);
        // A different object with the same title: results are written to the copy first and reach
        // the real document when the fetcher reports it.
        QVERIFY(fetcher->queued.at(0) != a);
        QCOMPARE(titleOf(fetcher->queued.at(0)), QStringLiteral("A"));

        // A field changed twice on the copy still undoes to its first value.
        fetcher->queued.at(0)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A1"));
        // The copy's title goes from A to A1 to the found one, the publication is emptied and the
        // year is new. All three reach document a at once, while b is untouched and no event is
        // logged because two lookups are still open.
        fetcher->find(0,
                      {{DocumentEnums::TitleField, QStringLiteral("A found")},
                       {DocumentEnums::PublicationField, QString()},
                       {DocumentEnums::YearField, 1998}});
        QCOMPARE(titleOf(a), QStringLiteral("A found"));
        QVERIFY(!a->fieldHasValue(DocumentEnums::PublicationField));
        QCOMPARE(titleOf(b), QStringLiteral("B"));
        QCOMPARE(events.count(), 0);

        // A lookup without a result changes nothing, but still counts as finished.
        fetcher->find(1, {});
        QCOMPARE(titleOf(b), QStringLiteral("B"));
        fetcher->find(2, {{DocumentEnums::DoiField, QStringLiteral("10.1/c")}});
        QCOMPARE(c->fieldValue<QString>(DocumentEnums::DoiField), QStringLiteral("10.1/c"));

        // The third report completes the lookup and logs a single event: 2 documents updated, a
        // and c, out of 3 given.
        QCOMPARE(events.count(), 1);
        const Event event = events.fetchEvent(0);
        QCOMPARE(event.type(), Event::UpdateDocumentDetails);
        QCOMPARE(event.get(Event::Count).toInt(), 2);
        QCOMPARE(event.get(Event::InputCount).toInt(), 3);

        // Undo cancels the fetcher even though its work is done, then restores the first values,
        // including the publication that had been emptied.
        stack.undo();
        QCOMPARE(fetcher->cancels, 1);
        QCOMPARE(titleOf(a), QStringLiteral("A"));
        QCOMPARE(a->fieldValue<QString>(DocumentEnums::PublicationField),
                 QStringLiteral("Old journal"));
        QCOMPARE(a->fieldValue<int>(DocumentEnums::YearField), 0);
        QVERIFY(!c->fieldHasValue(DocumentEnums::DoiField));

        // A later redo writes the stored results again. It starts no second lookup and logs no
        // second event, so both counts stay at 1.
        stack.redo();
        QCOMPARE(fetcher->processCalls, 1);
        QCOMPARE(titleOf(a), QStringLiteral("A found"));
        QCOMPARE(a->fieldValue<int>(DocumentEnums::YearField), 1998);
        QCOMPARE(c->fieldValue<QString>(DocumentEnums::DoiField), QStringLiteral("10.1/c"));
        QCOMPARE(events.count(), 1);
    }

    void lookupWithoutEventLogCompletes()
    {
        const Document::Pointer a = undoTestDocument(QStringLiteral("A"));
        const auto fetcher = QSharedPointer<ScriptedMetadataFetcher>::create();
        QUndoStack stack;
        // The event log may be null. With one document the first report already completes the
        // lookup, so the step that would log the event is reached without a log.
        stack.push(new DocumentMetadataLookupCommand({a}, fetcher, nullptr));
        fetcher->find(0, {{DocumentEnums::TitleField, QStringLiteral("Found")}});
        QCOMPARE(titleOf(a), QStringLiteral("Found"));
        stack.undo();
        QCOMPARE(titleOf(a), QStringLiteral("A"));
    }
};

CORVANTA_TEST_CLASS(DocumentUndoTest)
#include "tst_DocumentUndo.moc"
