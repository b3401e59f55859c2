/*
 * Checks a list model that gathers the distinct values of chosen document fields, with or without
 * an "All" row in front, and merges values through an undo stack. Documents go into a library's
 * store or a plain item model, a source model shows them as rows, and the fields model reads them
 * from there. A change in the source first marks the list as needing an update; the values shown
 * change when update() is called or, with dynamic updating on, as the event loop runs. So the
 * tests change documents, let events run, update, and only then compare the texts, tags, selection
 * or undo stack.
 */
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentsModel.h"
#include "data/FieldsModel.h"
#include "data/Group.h"

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QUndoStack>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtTest>

namespace {

Document::Pointer taggedDocument(const QStringList &tags)
{
    Document::Pointer document = Document::create();
    document->setTags(tags);
    return document;
}

// The tags in one order, whatever order the document keeps them in.
QStringList sortedTags(const Document::Pointer &document)
{
    QStringList tags = document->tags();
    // QString's operator< compares character codes, so capitals come before small letters: "x",
    // "bio", "Biology" become "Biology", "bio", "x". The expected lists have to be written in that
    // order.
    std::sort(tags.begin(), tags.end());
    return tags;
}

// A library whose documents model feeds a fields model that follows it
// from the start, as the main window's models do.
class FieldsFixture
{
public:
    explicit FieldsFixture(const QList<DocumentEnums::Field> &fields,
                           FieldsModel::CatchAllMode mode = FieldsModel::CatchAllRow)
        : documents(library.store.data())
        , model(fields, &undo, mode)
    {
        model.setSourceModel(&documents);
    }

    // Leaves the list up to date: the fixture does not switch dynamic updating on, so without the
    // update() here the new documents would only mark the model as needing one.
    void add(const QList<Document::Pointer> &added)
    {
        library->groupFromId(0)->addDocuments(added);
        // What the store hands over runs first.
        QCoreApplication::processEvents();
        model.update();
    }

    // The order of these members matters. They are built from top to bottom, and the documents
    // model needs the store, as the fields model needs the undo stack. They are destroyed from
    // bottom to top, so the fields model goes while its source and its undo stack still exist.
    TestLibraryStore library;
    DocumentsModel documents;
    QUndoStack undo;
    FieldsModel model;
};

// Counts the documents read through it.
class ReadCountingModel : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the role that hands out the document counts as a read; text and other roles pass
        // through uncounted.
        if (role == DocumentsModel::DocumentRole)
            ++reads;
        return QIdentityProxyModel::data(index, role);
    }

    // Mutable because data() is const. A test may set it back to 0 to count a new pass on its own.
    mutable int reads = 0;
};

} // namespace

class FieldsModelTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once before the first test, so Document::initClass() has run
    // before a test creates a document.
    void initTestCase() { Document::initClass(); }

    void valuesAreDistinctIgnoringCase_data()
    {
        // The mode travels as an int, which a test table can hold without the enum being declared
        // as a metatype; the test casts it back.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("catch-all row")
                << int(FieldsModel::CatchAllRow)
                << QStringList {QStringLiteral("All"), QStringLiteral("Biology"),
                                QStringLiteral("Chemistry")};
        QTest::newRow("no catch-all row")
                << int(FieldsModel::NoCatchAllRow)
                << QStringList {QStringLiteral("Biology"), QStringLiteral("Chemistry")};
    }

    // Four tags go in, "Biology", an empty one, "biology" and "Chemistry", and two values come
    // out: the spellings that differ only in case share a row, and the empty tag gets none.
    void valuesAreDistinctIgnoringCase()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, rows);
        FieldsFixture fixture({DocumentEnums::TagsField},
                              static_cast<FieldsModel::CatchAllMode>(mode));
        // Attached before the documents are added, so the tester checks the signals and indexes
        // while the list fills and not just its final state. A broken model rule then fails the
        // test.
        QAbstractItemModelTester tester(&fixture.model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fixture.add({taggedDocument({QStringLiteral("Biology"), QString()}),
                     taggedDocument({QStringLiteral("biology")}),
                     taggedDocument({QStringLiteral("Chemistry")})});
        QCOMPARE(fixture.model.displayedStrings(), rows);
        // The last row is "Chemistry" in both modes: row 2 behind "All", or row 1 without it. The
        // edit role must give the bare value.
        QCOMPARE(fixture.model.index(rows.size() - 1, 0).data(Qt::EditRole),
                 QVariant(QStringLiteral("Chemistry")));
    }

    // Two fields feed one list. A person is a list with the given names first and the family name
    // second, and is shown as "Smith, John Paul"; the publication is a single string. Both kinds
    // are sorted together, so "Nature" comes first.
    void peopleAndSingleValues()
    {
        FieldsFixture fixture({DocumentEnums::AuthorsField, DocumentEnums::PublicationField},
                              FieldsModel::NoCatchAllRow);
        Document::Pointer document = Document::create();
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QList<QStringList> {{QStringLiteral("John Paul"), QStringLiteral("Smith")}});
        document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Nature"));
        Document::Pointer empty = Document::create();
        // A null string as publication must not add an empty row.
        empty->setFieldValue(DocumentEnums::PublicationField, QString());
        fixture.add({document, empty});
        QCOMPARE(fixture.model.displayedStrings(),
                 (QStringList {QStringLiteral("Nature"), QStringLiteral("Smith, John Paul")}));
    }

    // Merging "bio" and "Biology" into "biology" leaves the new value once in each document that
    // held one of them. The first document goes from three tags to two, and the third, which
    // already had "biology" beside "bio", ends with one.
    void mergeIsOneUndoableCommand()
    {
        FieldsFixture fixture({DocumentEnums::TagsField});
        const Document::Pointer first = taggedDocument(
                {QStringLiteral("x"), QStringLiteral("bio"), QStringLiteral("Biology")});
        const Document::Pointer second = taggedDocument({QStringLiteral("Biology")});
        const Document::Pointer third
                = taggedDocument({QStringLiteral("biology"), QStringLiteral("bio")});
        const Document::Pointer untouched = taggedDocument({QStringLiteral("Chemistry")});
        fixture.add({first, second, third, untouched});

        QVERIFY(fixture.model.doMerge(DocumentEnums::TagsField,
                                      {QStringLiteral("bio"), QStringLiteral("Biology")},
                                      QStringLiteral("biology")));
        QCOMPARE(sortedTags(first), (QStringList {QStringLiteral("biology"), QStringLiteral("x")}));
        QCOMPARE(sortedTags(second), QStringList {QStringLiteral("biology")});
        QCOMPARE(sortedTags(third), QStringList {QStringLiteral("biology")});
        QCOMPARE(sortedTags(untouched), QStringList {QStringLiteral("Chemistry")});
        // Three documents changed, yet the stack holds one command, so a single undo takes the
        // whole merge back.
        QCOMPARE(fixture.undo.count(), 1);

        // The undo has to restore each document's own former tags. Replacing "biology" by an old
        // value would not do: the third document had "biology" before the merge and must keep it.
        fixture.undo.undo();
        QCOMPARE(sortedTags(first),
                 (QStringList {QStringLiteral("Biology"), QStringLiteral("bio"),
                               QStringLiteral("x")}));
        QCOMPARE(sortedTags(second), QStringList {QStringLiteral("Biology")});
        QCOMPARE(sortedTags(third), (QStringList {QStringLiteral("bio"), QStringLiteral("biology")}));

        // No document has the tag "absent", so the merge reports false and pushes nothing. The
        // index tells this and the count does not: after the undo a push would delete the undone
        // command and add its own, giving count 1 again but index 1.
        QVERIFY(!fixture.model.doMerge(DocumentEnums::TagsField, {QStringLiteral("absent")},
                                       QStringLiteral("biology")));
        QCOMPARE(fixture.undo.count(), 1);
        QCOMPARE(fixture.undo.index(), 0);
    }

    void dropsMergeOntoValuesButNotOntoAll()
    {
        FieldsFixture fixture({DocumentEnums::TagsField});
        const Document::Pointer document = taggedDocument({QStringLiteral("bio")});
        fixture.add({document, taggedDocument({QStringLiteral("Zoo")})});
        FieldsModel &model = fixture.model;
        // "bio" stands before "Zoo" although a capital has the lower character code, so the list
        // sorts without regard to case. The rows used below depend on this.
        QCOMPARE(model.displayedStrings(),
                 (QStringList {QStringLiteral("All"), QStringLiteral("bio"),
                               QStringLiteral("Zoo")}));
        const QModelIndex all = model.index(0, 0);
        const QModelIndex bio = model.index(1, 0);
        const QModelIndex zoo = model.index(2, 0);
        QVERIFY(!(model.flags(all) & Qt::ItemIsDropEnabled));
        QVERIFY(model.flags(zoo) & Qt::ItemIsDropEnabled);

        // mimeData() returns a new object that belongs to the caller, hence the scoped pointer.
        QScopedPointer<QMimeData> data(model.mimeData({bio}));
        QVERIFY(data->hasFormat(FieldsModel::MimeData::mimeType()));
        // Row -1 with a valid parent is Qt's way of saying that the drop landed on the parent item
        // itself. A drop on "All" or, with an invalid parent, on the empty area names no value to
        // merge onto and is refused.
        QVERIFY(!model.dropMimeData(data.data(), Qt::MoveAction, -1, 0, all));
        QVERIFY(!model.dropMimeData(data.data(), Qt::MoveAction, -1, 0, QModelIndex()));
        // An ignored action counts as handled but must change nothing, so the undo stack stays
        // empty. The same drop as a move then merges "bio" into "Zoo".
        QVERIFY(model.dropMimeData(data.data(), Qt::IgnoreAction, -1, 0, zoo));
        QCOMPARE(fixture.undo.count(), 0);
        QVERIFY(model.dropMimeData(data.data(), Qt::MoveAction, -1, 0, zoo));
        QCOMPARE(sortedTags(document), QStringList {QStringLiteral("Zoo")});
    }

    // The rows go from "All", "beta", "gamma" to "All", "Alpha", "Beta". The selection starts on
    // row 1 and has to end on row 2: had it stayed with its row number, "Alpha" would be selected.
    void selectionFollowsItsText()
    {
        FieldsFixture fixture({DocumentEnums::TagsField});
        const Document::Pointer document
                = taggedDocument({QStringLiteral("beta"), QStringLiteral("gamma")});
        fixture.add({document});
        QItemSelectionModel selection(&fixture.model);
        selection.select(fixture.model.index(1, 0), QItemSelectionModel::Select);
        // A persistent index is moved or invalidated by the model itself. Row 2 still exists after
        // the update, but its text is another, so this index must become invalid and not point to
        // "Beta".
        QPersistentModelIndex gamma(fixture.model.index(2, 0));

        // "Alpha" goes in front; "beta" survives as "Beta"; "gamma" goes.
        document->setTags({QStringLiteral("Beta"), QStringLiteral("Alpha")});
        QCoreApplication::processEvents();
        QVERIFY(fixture.model.needsUpdate());
        fixture.model.update();
        QCOMPARE(fixture.model.displayedStrings(),
                 (QStringList {QStringLiteral("All"), QStringLiteral("Alpha"),
                               QStringLiteral("Beta")}));
        QCOMPARE(selection.selectedIndexes(), QModelIndexList {fixture.model.index(2, 0)});
        QVERIFY(!gamma.isValid());
    }

    // Following a large source, the values are read over several turns of
    // the event loop and shown once all are read; a change meanwhile
    // starts the reading over.
    void followingReadsALargeSourceBySlices()
    {
        TestLibraryStore library;
        DocumentsModel documents(library.store.data());
        ReadCountingModel counted;
        counted.setSourceModel(&documents);
        QList<Document::Pointer> added;
        for (int i = 0; i < 2500; ++i)
            added.append(taggedDocument({QStringLiteral("tag %1").arg(i % 100)}));
        library->groupFromId(0)->addDocuments(added);
        QCoreApplication::processEvents();
        // The source is full before the fields model is attached, so the pass measured below
        // starts with 2500 rows to read.
        QCOMPARE(documents.rowCount(), added.size());

        QUndoStack undo;
        FieldsModel model(DocumentEnums::TagsField, &undo);
        QSignalSpy relaid(&model, &QAbstractItemModel::layoutChanged);
        model.setSourceModel(&counted);
        // The reads seen at each turn of the event loop.
        QList<int> readsByTurn;
        // A timer with interval 0 fires as the event loop turns, so it takes a sample of the read
        // counter between the slices.
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] { readsByTurn.append(counted.reads); });
        turns.start();
        model.setDynamicUpdate(true);
        QTRY_VERIFY(!model.needsUpdate());
        turns.stop();

        // The tags repeat after 100 documents, so there are 100 values and the "All" row. The
        // single layout change shows that no half-read list was put on view.
        QCOMPARE(model.rowCount(), 101);
        QCOMPARE(relaid.count(), 1);
        int largestTurn = 0;
        // The difference between two neighbouring samples is what was read in between. It would
        // stay 0 if all had been read before the first sample, and reach 2500 if one turn had read
        // everything; both fail.
        for (int i = 1; i < readsByTurn.size(); ++i)
            largestTurn = qMax(largestTurn, readsByTurn.at(i) - readsByTurn.at(i - 1));
        QVERIFY2(largestTurn > 0 && largestTurn < added.size(),
                 qPrintable(QString::number(largestTurn)));

        // A tag given to a document already read while a pass runs is
        // among the values shown.
        counted.reads = 0;
        bool changedMidway = false;
        QTimer midway;
        midway.setInterval(0);
        connect(&midway, &QTimer::timeout, this, [&] {
            // Reads above 0 while an update is still needed mean that a pass is under way. The
            // flag keeps the change to a single one, made in the middle of the pass.
            if (!changedMidway && counted.reads > 0 && model.needsUpdate()) {
                added.first()->setTags({QStringLiteral("later")});
                changedMidway = true;
            }
        });
        midway.start();
        // This change starts the pass that the timer then interrupts. Both tags must be shown in
        // the end, "late" from here and "later" from the interruption.
        added.last()->setTags({QStringLiteral("late")});
        QTRY_VERIFY(changedMidway);
        QTRY_VERIFY(model.displayedStrings().contains(QStringLiteral("later")));
        QVERIFY(model.displayedStrings().contains(QStringLiteral("late")));
        QVERIFY(!model.needsUpdate());
    }

    // Events run after each change before the model is asked. Without that, a notice still waiting
    // in the queue would let the title check pass for the wrong reason.
    void otherFieldsDoNotTriggerAnUpdate()
    {
        FieldsFixture fixture({DocumentEnums::TagsField});
        const Document::Pointer document = taggedDocument({QStringLiteral("tag")});
        fixture.add({document});
        QVERIFY(!fixture.model.needsUpdate());
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Changed"));
        QCoreApplication::processEvents();
        QVERIFY(!fixture.model.needsUpdate());
        document->setTags({QStringLiteral("other")});
        QCoreApplication::processEvents();
        QVERIFY(fixture.model.needsUpdate());
    }

    void mergeReachesTheDocumentsShownAsTheyChange_data()
    {
        // Documents put in at row 0 one after another, then the rows taken
        // out at row 0, before anything else runs.
        QTest::addColumn<int>("inserted");
        // With two inserted and one removed, the document inserted last is taken out again and the
        // first one, pushed down to row 1 meanwhile, is back at row 0.
        QTest::addColumn<int>("removed");
        QTest::newRow("a new document, and another above it") << 2 << 0;
        QTest::newRow("a document taken out, the one below it still shown") << 2 << 1;
    }

    // The rows a change names are read while the change is under way: read
    // later, row 0 is another document, so a new one would never be
    // followed or one still shown would be forgotten, and a merge of the
    // list's values would pass it by.
    void mergeReachesTheDocumentsShownAsTheyChange()
    {
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QStandardItemModel source;
        QUndoStack undo;
        FieldsModel model({DocumentEnums::TagsField}, &undo, FieldsModel::CatchAllRow);
        model.setSourceModel(&source);
        QList<Document::Pointer> documents;
        for (int i = 0; i < inserted; ++i) {
            const Document::Pointer document = taggedDocument({QStringLiteral("bio")});
            // Put in front, so that the list has the same order as the source's rows before the
            // removal.
            documents.prepend(document);
            auto *item = new QStandardItem(QStringLiteral("Paper %1").arg(i));
            // The document is set before the row goes in, so it can already be read while the
            // source announces the insertion. The source then owns the item.
            item->setData(QVariant::fromValue(document), DocumentsModel::DocumentRole);
            source.insertRow(0, item);
        }
        // With a count of 0 this removes nothing. A document taken out lives on in the list above,
        // so its tags can still be compared.
        source.removeRows(0, removed);
        QCoreApplication::processEvents();
        model.update();
        QVERIFY(model.doMerge(DocumentEnums::TagsField, {QStringLiteral("bio")},
                              QStringLiteral("biology")));
        // Documents up to the removed count are no longer in the source and keep "bio"; the others
        // must have been merged. With one removed, the first keeps its tag and the second becomes
        // "biology".
        for (int row = 0; row < documents.size(); ++row) {
            const QStringList expected {row < removed ? QStringLiteral("bio")
                                                      : QStringLiteral("biology")};
            QCOMPARE(sortedTags(documents.at(row)), expected);
        }
    }

    // A change in a filtered view of the documents, and the row filtered
    // out before anything else runs: the list still learns of the change,
    // and nothing reads the row through the index the change named.
    void aChangeInAFilteredViewIsTakenBeforeItsRowGoes()
    {
        TestLibraryStore library;
        DocumentsModel documents(library.store.data());
        QSortFilterProxyModel shown;
        shown.setSourceModel(&documents);
        shown.setFilterRole(Qt::DisplayRole);
        // Column -1 makes the filter look at all columns, so the title is matched wherever it is
        // shown.
        shown.setFilterKeyColumn(-1);
        QUndoStack undo;
        FieldsModel model({DocumentEnums::TagsField}, &undo, FieldsModel::CatchAllRow);
        model.setSourceModel(&shown);
        QList<Document::Pointer> added;
        for (int i = 0; i < 40; ++i) {
            const Document::Pointer document = taggedDocument({QStringLiteral("tag %1").arg(i)});
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Paper %1").arg(i));
            added.append(document);
        }
        library->groupFromId(0)->addDocuments(added);
        QCoreApplication::processEvents();
        model.update();
        QVERIFY(!model.needsUpdate());
        added.at(7)->setTags({QStringLiteral("renamed")});
        // Matches "Paper 3" and "Paper 30" to "Paper 39", eleven rows. "Paper 7", whose tag has
        // just changed, drops out at once, before events have run. So "tag 3" must remain in the
        // list and "renamed" must not appear.
        shown.setFilterFixedString(QStringLiteral("Paper 3"));
        QCoreApplication::processEvents();
        QVERIFY(model.needsUpdate());
        model.update();
        QVERIFY(model.displayedStrings().contains(QStringLiteral("tag 3")));
        QVERIFY(!model.displayedStrings().contains(QStringLiteral("renamed")));
    }
};

CORVANTA_TEST_CLASS(FieldsModelTest)
#include "tst_FieldsModel.moc"
