/*
 * Checks DocumentsModel, a table with a row for each document of a store's groups and a column for
 * each field. Documents reach it through their groups: adding to or removing from a group, or the
 * store's groupsAdded and groupsRemoved signals, moves rows, and a field set on a listed document
 * comes back as dataChanged. TestLibraryStore supplies a personal library to work in, while
 * FakeDataStore takes a SimpleGroup or stays without groups. Signal spies are set up after the
 * rows are in place, so their counts begin there. Further tests cover cell values, sorting, drag
 * data, citation keys and lookup by file hash.
 */
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentsModel.h"
#include "data/FakeDataStore.h"
#include "data/FieldValues.h"
#include "data/ListedRecentlyRead.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/LazyDocumentMimeData.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "data/search/CitationKeyIndex.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <thread>

namespace {

// The document belongs to no group yet, so no model lists it until a test adds it to one. The
// title is what tests recognise a row by.
Document::Pointer modelTestDocument(const QString &title)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

// Documents titled by their place: "0", "1", ...
QList<Document::Pointer> numberedDocuments(int count)
{
    QList<Document::Pointer> documents;
    // Up to ten documents have titles of one digit, so the joined titles, such as "03467", spell
    // out the rows that are left.
    for (int i = 0; i < count; ++i)
        documents.append(modelTestDocument(QString::number(i)));
    return documents;
}

// Reads the titles from the documents behind the rows and not from the display text, so it checks
// which document a row stands for.
QStringList modelTitles(const DocumentsModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(DocumentsModel::document(model.index(row, 0))
                              ->fieldValue<QString>(DocumentEnums::TitleField));
    return titles;
}

// A library store with its personal library and a shared group that joins
// it the way the synced store announces groups from the web service.
class StoreWithSharedGroup
{
public:
    // Builds the shared group but does not announce it. A test emits groupsAdded itself and so
    // decides when the model learns of the group.
    StoreWithSharedGroup()
        : personal(library->groupFromId(0))
        , shared(QStringLiteral("Lab"), qobject_cast<LibraryGroup *>(personal), nullptr,
                 library.store.data())
    { }

    // The order of these members matters: they are initialised from top to bottom, personal is
    // asked of library, and shared needs both. On destruction shared goes first, while the store
    // is still there.
    TestLibraryStore library;
    Group *personal;
    SharedGroup shared;
};

// The keys some other documents of the library already carry.
class ListedCitationKeys : public CitationKeyIndex
{
public:
    // Answers from the set alone, so a test decides exactly which keys count as taken.
    bool isCitationKeyInUse(const QString &key) const override { return keys.contains(key); }

    QSet<QString> keys;
};

// Counts what the drag data asks of the model.
class CountingDocumentsModel : public DocumentsModel
{
public:
    using DocumentsModel::DocumentsModel;

    // Counts the request and then lets the base class do the work, so the data is the same as
    // without counting.
    QVariant createMimeData(const QString &format,
                            const QList<Document::Pointer> &documents) const override
    {
        // operator[] starts a format not seen before at 0, so the first request makes it 1.
        ++calls[format];
        return DocumentsModel::createMimeData(format, documents);
    }

    // Mutable because createMimeData() is const, and counting must not change that signature.
    mutable QHash<QString, int> calls;
};

// Shows years as text of its own.
class RomanYearsModel : public DocumentsModel
{
public:
    using DocumentsModel::DocumentsModel;

    // Changes nothing but the display text of the year column. Other roles and columns are passed
    // on, so a difference in sorting can come from the shown text alone.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A document without a year shows an empty text in the base model; toInt() makes that 0,
        // and it gets the dash like any year but 2001.
        if (role == Qt::DisplayRole && index.column() == DocumentEnums::YearField)
            return DocumentsModel::data(index, role).toInt() == 2001 ? QStringLiteral("MMI")
                                                                     : QStringLiteral("—");
        return DocumentsModel::data(index, role);
    }
};

} // namespace

class DocumentsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Queued calls and QSignalSpy look argument types up by name, so the list is registered
        // under the spelling given here.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        // Needed by the spy on headerDataChanged, whose first argument is an orientation.
        qRegisterMetaType<Qt::Orientation>();
    }

    void followsRealStoreAsDocumentsAndGroupsComeAndGo()
    {
        StoreWithSharedGroup store;
        QVERIFY(store.personal);
        const Document::Pointer kept = modelTestDocument(QStringLiteral("Kept"));
        store.personal->addDocuments({kept});

        // Created after the first document was added, so it must pick up what the store already
        // holds and not just later additions.
        DocumentsModel model(store.library.store.data());
        // Follows the model's signals and checks that rows, indexes and announcements fit
        // together. A breach is reported as a test failure, even where no check below looks for
        // it.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(modelTitles(model), QStringList {QStringLiteral("Kept")});
        QCOMPARE(model.columnCount(), 88);

        const Document::Pointer b = modelTestDocument(QStringLiteral("B"));
        // The shared group is not announced yet, so its document must not appear.
        store.shared.addDocuments({b});
        QCOMPARE(model.rowCount(), 1);
        // Joining brings in the documents the group already has, placed after the existing rows.
        emit store.library->groupsAdded({&store.shared});
        QCOMPARE(modelTitles(model), (QStringList {QStringLiteral("Kept"), QStringLiteral("B")}));
        QCOMPARE(model.documentFromUuid(b->fieldValue<QString>(DocumentEnums::UuidField)), b);

        const Document::Pointer a = modelTestDocument(QStringLiteral("A"));
        const Document::Pointer c = modelTestDocument(QStringLiteral("C"));
        // From here on new rows go to the end whatever their group: "A" of the personal library
        // comes after "B" of the shared one.
        store.personal->addDocuments({a});
        store.shared.addDocuments({c});
        QCOMPARE(modelTitles(model),
                 (QStringList {QStringLiteral("Kept"), QStringLiteral("B"), QStringLiteral("A"),
                               QStringLiteral("C")}));

        store.personal->removeDocuments({a});
        QCOMPARE(modelTitles(model),
                 (QStringList {QStringLiteral("Kept"), QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY(!model.documentFromUuid(a->fieldValue<QString>(DocumentEnums::UuidField)));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        c->setFieldValue(DocumentEnums::TitleField, QStringLiteral("C2"));
        QCOMPARE(changed.count(), 1);
        // With "A" gone, "C" moved up from row 3 to row 2, and the change has to name the new row.
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(2, DocumentEnums::TitleField));
        QCOMPARE(model.data(model.index(2, DocumentEnums::TitleField)),
                 QVariant(QStringLiteral("C2")));

        // The group takes both its documents along, "B" and "C", and leaves the personal one.
        emit store.library->groupsRemoved({&store.shared});
        QCOMPARE(modelTitles(model), QStringList {QStringLiteral("Kept")});
        QVERIFY(!model.documentFromUuid(b->fieldValue<QString>(DocumentEnums::UuidField)));
        // A group that left is no longer followed, nor are its documents.
        store.shared.addDocuments({modelTestDocument(QStringLiteral("Late"))});
        b->setFieldValue(DocumentEnums::TitleField, QStringLiteral("B2"));
        QCOMPARE(model.rowCount(), 1);
        // Still the one change from before: "B2" was set on a document the model has let go.
        QCOMPARE(changed.count(), 1);

        emit store.library->groupsAdded({&store.shared});
        // The group returns with "B", "C" and "Late", which was added while it was away: three and
        // "Kept" make four.
        QCOMPARE(model.rowCount(), 4);
        store.shared.removeDocuments({b, c});
        QCOMPARE(model.rowCount(), 2);
    }

    // The columns come from the fields and not from the documents, so an empty model has them all.
    void storeWithoutGroupsStillHasEveryColumn()
    {
        FakeDataStore store;
        DocumentsModel model(&store);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 88);
        // With 88 columns the last index is 87. LastField marks the end of the fields and has no
        // column, hence -1.
        QCOMPARE(model.columnForField(DocumentEnums::YearField), 87);
        QCOMPARE(model.columnForField(DocumentEnums::LastField), -1);
        // One past the last column gives an invalid value. Rows have no header texts at all.
        QVERIFY(!model.headerData(88, Qt::Horizontal).isValid());
        QCOMPARE(model.headerData(87, Qt::Horizontal).toString(), QStringLiteral("Year"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    }

    // Qt can announce just one contiguous range at a time, so a scattered removal is split into
    // several, each given in the row numbers valid at that moment.
    void removalIsBracketedByContiguousRanges()
    {
        TestLibraryStore library;
        DocumentsModel model(library.store.data());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<Document::Pointer> documents = numberedDocuments(8);
        library->groupFromId(0)->addDocuments(documents);
        QCOMPARE(modelTitles(model).join(QString()), QStringLiteral("01234567"));

        // The arguments of this signal are the parent, the first row and the last row, so places 1
        // and 2 below are the range.
        QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        // Named out of order on purpose: the model has to gather rows 1, 2 and 5 into runs by
        // itself.
        library->groupFromId(0)->removeDocuments(
                {documents.at(5), documents.at(1), documents.at(2)});
        // First rows 1 to 2 go. That moves row 5 up to row 3, so the second range is 3 to 3.
        QCOMPARE(removing.count(), 2);
        QCOMPARE(removing.at(0).at(1).toInt(), 1);
        QCOMPARE(removing.at(0).at(2).toInt(), 2);
        QCOMPARE(removing.at(1).at(1).toInt(), 3);
        QCOMPARE(removing.at(1).at(2).toInt(), 3);
        QCOMPARE(modelTitles(model).join(QString()), QStringLiteral("03467"));
    }

    // Many documents go in one removal: the rows left, of both groups, keep
    // their persistent indexes, and every document that went is no longer
    // followed.
    void manyDocumentsGoAtOnce()
    {
        StoreWithSharedGroup store;
        DocumentsModel model(store.library.store.data());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<Document::Pointer> documents = numberedDocuments(300);
        store.personal->addDocuments(documents);
        store.shared.addDocuments({modelTestDocument(QStringLiteral("shared"))});
        // The personal documents are listed before the group joins, so its single document gets
        // row 300.
        emit store.library->groupsAdded({&store.shared});
        QCOMPARE(model.rowCount(), 301);
        QList<Document::Pointer> leaving;
        // Persistent indexes are kept up to date by the model as rows go. A wrong range in a
        // removal would leave them on the wrong row or invalid.
        QList<QPersistentModelIndex> kept;
        QStringList keptTitles;
        for (int i = 0; i < documents.size(); ++i) {
            // Every third and a block of forty.
            if (i % 3 == 0 || (i >= 100 && i < 140)) {
                leaving.append(documents.at(i));
            } else {
                kept.append(QPersistentModelIndex(model.index(i, DocumentEnums::TitleField)));
                keptTitles.append(QString::number(i));
            }
        }
        kept.append(QPersistentModelIndex(model.index(300, DocumentEnums::TitleField)));
        keptTitles.append(QStringLiteral("shared"));
        // Passed in backwards, so the removal cannot count on getting its documents in row order.
        std::reverse(leaving.begin(), leaving.end());

        // Each removal names rows of documents that go, as the model is then.
        int runs = 0;
        int rowsRemoved = 0;
        // Runs while the rows are still in the model, so each row about to go can be looked up and
        // checked against the list.
        connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    ++runs;
                    rowsRemoved += last - first + 1;
                    for (int row = first; row <= last; ++row)
                        QVERIFY(leaving.contains(DocumentsModel::document(model.index(row, 0))));
                });
        store.personal->removeDocuments(leaving);
        QCOMPARE(modelTitles(model), keptTitles);
        // One removal per run of rows: 0 to 96 by threes, 99 to 139 and 141
        // to 297 by threes.
        QCOMPARE(runs, 33 + 1 + 53);
        // There are 100 multiples of three below 300. The block from 100 to 139 has 40 numbers, 13
        // of which are among them, so 27 more go: 127 in all.
        QCOMPARE(rowsRemoved, 127);
        for (int i = 0; i < kept.size(); ++i) {
            QVERIFY(kept.at(i).isValid());
            // The kept indexes were taken in row order, so after the removal they must sit on rows
            // 0, 1, 2 and so on without gaps.
            QCOMPARE(kept.at(i).row(), i);
            QCOMPARE(kept.at(i).data().toString(), keptTitles.at(i));
        }
        // Looks the removed documents up both by address and by uuid, as neither way may still
        // lead to one of them.
        for (const Document::Pointer &document : qAsConst(leaving)) {
            QVERIFY(!model.observes(document.data()));
            QVERIFY(!model.documentFromUuid(
                    document->fieldValue<QString>(DocumentEnums::UuidField)));
        }
        QVERIFY(model.observes(documents.at(1).data()));
        QCOMPARE(model.documentFromUuid(
                         documents.at(1)->fieldValue<QString>(DocumentEnums::UuidField)),
                 documents.at(1));

        // A document that went changes no cell; one that stayed does.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The document itself lives on, held by the list, so setting its title is valid; the model
        // just must not hear of it.
        leaving.first()->setFieldValue(DocumentEnums::TitleField, QStringLiteral("gone"));
        QCOMPARE(changed.count(), 0);
        documents.at(2)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("two"));
        QCOMPARE(changed.count(), 1);
        // Documents 0 and 3 went, so those kept begin with 1, 2 and 4, and document 2 is found
        // through the second persistent index.
        QCOMPARE(changed.first().at(0).toModelIndex(), QModelIndex(kept.at(1)));
    }

    // The last column is what the document holds afterwards: the new value if it was accepted, the
    // old one if not. An invalid value means that the field was never set.
    void onlyFourColumnsAreEditable_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");

        const QList<QStringList> people {{QStringLiteral("Jane"), QStringLiteral("Doe")}};
        QTest::newRow("title") << int(DocumentEnums::TitleField) << QVariant(QStringLiteral("New"))
                               << true << QVariant(QStringLiteral("New"));
        // Writing the value that is already there is accepted, not refused as a change of nothing.
        QTest::newRow("unchanged title")
                << int(DocumentEnums::TitleField) << QVariant(QStringLiteral("Old")) << true
                << QVariant(QStringLiteral("Old"));
        // Two spaces count as no title. The cell is editable all the same, so it is the value that
        // is refused here and not the column.
        QTest::newRow("blank title refused")
                << int(DocumentEnums::TitleField) << QVariant(QStringLiteral("  ")) << false
                << QVariant(QStringLiteral("Old"));
        QTest::newRow("publication")
                << int(DocumentEnums::PublicationField) << QVariant(QStringLiteral("Nature"))
                << true << QVariant(QStringLiteral("Nature"));
        // An editor hands over text, while the document has to hold the number 1999.
        QTest::newRow("year from text")
                << int(DocumentEnums::YearField) << QVariant(QStringLiteral("1999")) << true
                << QVariant(1999);
        QTest::newRow("authors") << int(DocumentEnums::AuthorsField) << QVariant::fromValue(people)
                                 << true << QVariant::fromValue(people);
        // A plausible value for a column that cannot be edited is refused, and the field stays
        // unset.
        QTest::newRow("volume") << int(DocumentEnums::VolumeField) << QVariant(QStringLiteral("3"))
                                << false << QVariant();
        QTest::newRow("tags") << int(DocumentEnums::TagsField) << QVariant(QStringLiteral("x"))
                              << false << QVariant();
    }

    void onlyFourColumnsAreEditable()
    {
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);

        TestLibraryStore library;
        const Document::Pointer document = modelTestDocument(QStringLiteral("Old"));
        library->groupFromId(0)->addDocuments({document});
        // Set a minute back, so that a fresh time stamp is clearly later, even if the whole test
        // runs within one tick of the clock.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
        document->setFieldValue(DocumentEnums::ModifiedField, before);
        DocumentsModel model(library.store.data());
        const QModelIndex cell = model.index(0, field);

        // Follows from the field alone and not from whether the row's value is accepted: the blank
        // title has true here and false there.
        const bool editable = field == DocumentEnums::TitleField
                || field == DocumentEnums::PublicationField || field == DocumentEnums::YearField
                || field == DocumentEnums::AuthorsField;
        QCOMPARE(bool(model.flags(cell) & Qt::ItemIsEditable), editable);
        QVERIFY(model.flags(cell) & Qt::ItemIsDragEnabled);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.setData(cell, value, Qt::EditRole), accepted);
        // valueEquals() serves every row, including the one whose value is a list of people.
        QVERIFY(Corvanta::valueEquals(
                document->fieldValue<QVariant>(static_cast<DocumentEnums::Field>(field)), stored));
        // The modified time moves exactly when the edit is accepted, which includes the unchanged
        // title. A refused edit leaves the time stamp alone.
        QCOMPARE(document->fieldValue<QDateTime>(DocumentEnums::ModifiedField) > before, accepted);
        // Looks at whether there was a change and not at how many, since an accepted edit touches
        // the modified time as well as the field itself.
        QCOMPARE(changed.isEmpty(), !accepted);
        // Any role but the edit role is refused, even with a value that was just accepted.
        QVERIFY(!model.setData(cell, value, Qt::DisplayRole));
    }

    // A year sorts by the year shown: the number, or an empty text for
    // none; a subclass's shown years count.
    void yearSortsByTheShownYear()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroupForTests(&group);
        const Document::Pointer dated = modelTestDocument(QStringLiteral("Dated"));
        dated->setFieldValue(DocumentEnums::YearField, 2001);
        group.addDocument(dated);
        group.addDocument(modelTestDocument(QStringLiteral("Undated")));
        DocumentsModel model(&store);
        // A second model on the same store. The two differ in display text alone, so they show
        // whether the sort value follows what is shown.
        RomanYearsModel roman(&store);
        QCOMPARE(model.rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            // Finds the dated document by looking, so the test does not depend on the order of the
            // rows.
            const bool isDated = DocumentsModel::document(model.index(row, 0)) == dated;
            const QVariant key
                    = model.index(row, DocumentEnums::YearField).data(DocumentsModel::SortRole);
            // A missing year sorts as an empty text and not as 0, although 0 is what the edit role
            // gives for it.
            QCOMPARE(key, isDated ? QVariant(2001) : QVariant(QString()));
            QCOMPARE(key, model.index(row, DocumentEnums::YearField).data());
            // Text is put in lower case for sorting, so "MMI" becomes "mmi". The subclass
            // overrides nothing but data(), so the sort value has to go through it.
            QCOMPARE(roman.index(row, DocumentEnums::YearField).data(DocumentsModel::SortRole),
                     QVariant(isDated ? QStringLiteral("mmi") : QStringLiteral("—")));
        }
    }

    // The sort values of a whole sort, read at once (side by side for a
    // large library), are the cells' own, row for row, in the order asked;
    // a row the model lacks gives none.
    void sortValuesOfManyRowsAreTheCellsOwn()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroupForTests(&group);
        const QDateTime base(QDate(2020, 2, 29), QTime(12, 0), Qt::UTC);
        QList<Document::Pointer> documents;
        // Large enough for the reading side by side to come into play.
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            const Document::Pointer document
                    = modelTestDocument(QStringLiteral("Title %1").arg(i % 97));
            // One document in five has no year, so the year column mixes numbers with empty texts.
            if (i % 5 != 0)
                document->setFieldValue(DocumentEnums::YearField, 1900 + i % 120);
            // The remainder is taken first, so the times run from 0 to 999 minutes after the base
            // and then repeat. The fields repeat at different intervals, which makes a value from
            // a wrong row likely to differ.
            document->setFieldValue(DocumentEnums::AddedField, base.addSecs(i % 1000 * 60));
            document->setFieldValue(DocumentEnums::FavouriteField, i % 3 == 0);
            documents.append(document);
        }
        group.addDocuments(documents);
        DocumentsModel model(&store);
        RomanYearsModel roman(&store);
        QCOMPARE(model.rowCount(), count);

        QVector<int> rows(count);
        std::iota(rows.begin(), rows.end(), 0);
        // The first half runs from 9999 down to 0 and the second from 10000 up. A result in model
        // order instead of the order asked would thus be noticed.
        std::reverse(rows.begin(), rows.begin() + count / 2);
        // One past the last row, so this last entry names no row of the model.
        rows.append(count);
        for (const auto field :
             {DocumentEnums::YearField, DocumentEnums::AddedField, DocumentEnums::TitleField,
              DocumentEnums::FavouriteField, DocumentEnums::AuthorsField}) {
            // The cast gives both entries the same pointer type, without which the list in braces
            // has no common type.
            for (const DocumentsModel *documentsModel :
                 {&model, static_cast<DocumentsModel *>(&roman)}) {
                // The result has one value for every row asked, the missing row included, so
                // positions in rows and values correspond.
                const QVector<QVariant> values = documentsModel->sortValues(rows, field);
                QCOMPARE(values.size(), rows.size());
                for (int i = 0; i < count; ++i) {
                    const QVariant cell = documentsModel->index(rows.at(i), field)
                                                  .data(DocumentsModel::SortRole);
                    // The types are compared too, because variants of different types can count as
                    // equal after conversion, and then sort differently. A plain condition also
                    // spares 200000 separate checks and names the field and row on failure.
                    if (values.at(i) != cell || values.at(i).userType() != cell.userType())
                        QFAIL(qPrintable(
                                QStringLiteral("field %1, row %2").arg(field).arg(rows.at(i))));
                }
                QVERIFY(!values.last().isValid());
            }
        }
    }

    // Walks through the roles of one document's cells. The same field can give different values
    // for showing, editing and sorting.
    void displayEditAndSortValues()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroupForTests(&group);
        DocumentsModel model(&store);
        const Document::Pointer document = modelTestDocument(QStringLiteral("Title"));
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QList<QStringList> {
                        {QStringLiteral("John"), QStringLiteral("A"), QStringLiteral("Smith")},
                        {QStringLiteral("Jane"), QStringLiteral("Doe")}});
        document->setTags({QStringLiteral("b"), QStringLiteral("a")});
        document->setUrls({QUrl(QStringLiteral("https://example.org/x")),
                           QUrl(QStringLiteral("ftp://host/y"))});
        document->setFieldValue(DocumentEnums::FavouriteField, true);
        group.addDocument(document);

        // The document is the only one in the store, so it is row 0 throughout.
        const auto cell = [&](DocumentEnums::Field field, int role) {
            return model.data(model.index(0, field), role);
        };
        // A year that was never set is shown as an empty text but edited as the number 0.
        QCOMPARE(cell(DocumentEnums::YearField, Qt::DisplayRole), QVariant(QString()));
        QCOMPARE(cell(DocumentEnums::YearField, Qt::EditRole), QVariant(0));
        // The family name goes first, then a comma and the given names; people are parted by
        // semicolons. The shown text is wrapped in a marker for a single line, and the display
        // hint 1 below goes with it.
        QCOMPARE(cell(DocumentEnums::AuthorsField, Qt::DisplayRole).toString(),
                 QStringLiteral("<single-line>Smith, John A; Doe, Jane</single-line>"));
        // The sort value is the same text in lower case and without the marker, which would
        // otherwise take part in the comparison.
        QCOMPARE(cell(DocumentEnums::AuthorsField, DocumentsModel::SortRole).toString(),
                 QStringLiteral("smith, john a; doe, jane"));
        QCOMPARE(cell(DocumentEnums::AuthorsField, DocumentsModel::DisplayHintsRole), QVariant(1));
        QCOMPARE(cell(DocumentEnums::TitleField, DocumentsModel::DisplayHintsRole), QVariant(0));
        // Compared with the document's own list, so the test does not fix an order for the tags.
        QCOMPARE(cell(DocumentEnums::TagsField, Qt::DisplayRole).toString(),
                 document->tags().join(QStringLiteral("; ")));
        QCOMPARE(cell(DocumentEnums::UrlsField, Qt::DisplayRole).toString(),
                 QStringLiteral("https://example.org/x; ftp://host/y"));
        QCOMPARE(cell(DocumentEnums::TitleField, DocumentsModel::SortRole).toString(),
                 QStringLiteral("title"));
        // Yes and no sort as the numbers 1 and 0, although the cell shows an icon.
        QCOMPARE(cell(DocumentEnums::FavouriteField, DocumentsModel::SortRole), QVariant(1));
        QCOMPARE(cell(DocumentEnums::ReadField, DocumentsModel::SortRole), QVariant(0));
        // Equal cache keys mean that both requests give the same icon, not a new one for each
        // painting of the cell.
        QCOMPARE(cell(DocumentEnums::FavouriteField, Qt::DisplayRole).value<QIcon>().cacheKey(),
                 cell(DocumentEnums::FavouriteField, Qt::DisplayRole).value<QIcon>().cacheKey());
        QVERIFY(!cell(DocumentEnums::FavouriteField, Qt::DisplayRole).value<QIcon>().isNull());
        // Years are aligned to the right; the title gives no alignment and leaves it to the view.
        QCOMPARE(cell(DocumentEnums::YearField, Qt::TextAlignmentRole),
                 QVariant(int(Qt::AlignRight)));
        QVERIFY(!cell(DocumentEnums::TitleField, Qt::TextAlignmentRole).isValid());
        QVERIFY(!cell(DocumentEnums::TitleField, Qt::DecorationRole).isValid());
        QCOMPARE(cell(DocumentEnums::TitleField, DocumentsModel::FieldRole)
                         .value<DocumentEnums::Field>(),
                 DocumentEnums::TitleField);
        QCOMPARE(cell(DocumentEnums::TitleField, DocumentsModel::DocumentRole)
                         .value<Document::Pointer>(),
                 document);

        // No reading position without the service; the first file's with it.
        QVERIFY(!cell(DocumentEnums::LastReadField, Qt::DisplayRole).isValid());
        // Reading positions are found by the document's id and the hash of a file, so both have to
        // be set before the service can be asked.
        document->setId(12);
        document->setFiles(
                {DocumentFile(QStringLiteral("h1")), DocumentFile(QStringLiteral("h2"))});
        auto positions = QSharedPointer<ListedRecentlyRead>::create();
        // The position is listed for the second file alone. The first has none, so the search has
        // to go on to "h2". The reference returned is filled in below before the model gets the
        // service.
        PdfViewState &read = positions->read(12, QStringLiteral("h2"));
        read.setTimestamp(QDateTime::currentDateTimeUtc().addDays(-400));
        // The document is already listed at this point, so the cell must ask the service when it
        // is read and not when the row was added.
        model.setRecentlyReadService(positions);
        QCOMPARE(cell(DocumentEnums::LastReadField, DocumentsModel::SortRole).toDateTime(),
                 read.timestamp());
        QVERIFY(!cell(DocumentEnums::LastReadField, Qt::DisplayRole).toString().isEmpty());
    }

    // The citation column is the one whose header can be changed at run time; the favourite column
    // stands for those that show an icon in place of a text.
    void citationHeaderAndHeaderTexts()
    {
        FakeDataStore store;
        DocumentsModel model(&store);
        QCOMPARE(model.headerData(DocumentEnums::CitationField, Qt::Horizontal).toString(),
                 QStringLiteral("Library"));
        QSignalSpy headerChanged(&model, &QAbstractItemModel::headerDataChanged);
        model.setCitationHeader(QStringLiteral("APA"));
        QCOMPARE(headerChanged.count(), 1);
        // The signal gives the orientation, then the first and last section. Both are 1, the
        // citation column, so no other header is announced as changed.
        QCOMPARE(headerChanged.first().at(1).toInt(), 1);
        QCOMPARE(headerChanged.first().at(2).toInt(), 1);
        QCOMPARE(model.headerData(DocumentEnums::CitationField, Qt::Horizontal).toString(),
                 QStringLiteral("APA"));
        QCOMPARE(model.headerData(DocumentEnums::FavouriteField, Qt::Horizontal, Qt::ToolTipRole)
                         .toString(),
                 QStringLiteral("Favorite"));
        QVERIFY(!model.headerData(DocumentEnums::FavouriteField, Qt::Horizontal, Qt::DecorationRole)
                         .value<QIcon>()
                         .isNull());
        // The text is empty because the icon takes its place; the name is still to be had as the
        // tooltip.
        QCOMPARE(model.headerData(DocumentEnums::FavouriteField, Qt::Horizontal).toString(),
                 QString());
    }

    void changesReachTheCellsButNotes()
    {
        TestLibraryStore library;
        DocumentsModel model(library.store.data());
        const Document::Pointer document = modelTestDocument(QStringLiteral("T"));
        library->groupFromId(0)->addDocuments({modelTestDocument(QStringLiteral("0")), document});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Setting a note announces no change, so views are not made to repaint while somebody
        // writes.
        document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("a note"));
        QVERIFY(changed.isEmpty());

        const QString oldUuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        // The lookup by uuid has to follow the change at once: the old uuid finds nothing and the
        // new one finds the document.
        document->setFieldValue(DocumentEnums::UuidField, QStringLiteral("{new}"));
        QVERIFY(!model.documentFromUuid(oldUuid));
        QCOMPARE(model.documentFromUuid(QStringLiteral("{new}")), document);
        // The single change is that of the uuid, which also confirms that the note added none.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, DocumentEnums::UuidField));
    }

    // A change finds its document's row however the rows moved since it was
    // listed: after removals before it, for rows added later, after a new
    // uuid, and for two documents that carry one uuid.
    void changesFindTheirRowsAfterRowsMove()
    {
        StoreWithSharedGroup store;
        DocumentsModel model(store.library.store.data());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<Document::Pointer> documents = numberedDocuments(8);
        store.personal->addDocuments(documents);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The document of the cell a new title names.
        int titles = 0;
        // Returns the document in the row that was announced, or a null pointer if there was not
        // exactly one change. The running number makes each title new, so the field really changes
        // on every call.
        const auto changedDocument = [&](const Document::Pointer &document) {
            changed.clear();
            document->setFieldValue(DocumentEnums::TitleField,
                                    QStringLiteral("changed %1").arg(++titles));
            return changed.count() == 1
                    ? DocumentsModel::document(changed.first().at(0).toModelIndex())
                    : Document::Pointer();
        };
        const auto uuid = [](const Document::Pointer &document) {
            return document->fieldValue<QString>(DocumentEnums::UuidField);
        };

        // This leaves 0, 3, 4, 5 and 7. Then 8 and 9 are added and 0 goes, so each of the
        // remaining documents sits in a row other than its title says.
        store.personal->removeDocuments({documents.at(6), documents.at(1), documents.at(2)});
        const QList<Document::Pointer> late {modelTestDocument(QStringLiteral("8")),
                                             modelTestDocument(QStringLiteral("9"))};
        store.personal->addDocuments(late);
        store.personal->removeDocuments({documents.at(0)});
        QCOMPARE(modelTitles(model).join(QString()), QStringLiteral("345789"));
        for (const Document::Pointer &document : {documents.at(3), documents.at(4), documents.at(5),
                                                  documents.at(7), late.at(0), late.at(1)}) {
            QCOMPARE(changedDocument(document), document);
            QCOMPARE(model.documentFromUuid(uuid(document)), document);
        }
        // Documents that left give a null pointer from the change and from the lookup by uuid
        // alike.
        for (int gone : {0, 1, 2, 6}) {
            QVERIFY(!changedDocument(documents.at(gone)));
            QVERIFY(!model.documentFromUuid(uuid(documents.at(gone))));
        }

        // The change of title after it must still find the row, so the row cannot depend on the
        // uuid known when the document was listed.
        documents.at(4)->setFieldValue(DocumentEnums::UuidField, QStringLiteral("{renamed}"));
        QCOMPARE(changedDocument(documents.at(4)), documents.at(4));
        QCOMPARE(model.documentFromUuid(QStringLiteral("{renamed}")), documents.at(4));

        // A copy of the same record in a group that joins later.
        const Document::Pointer twin = Document::create(uuid(documents.at(5)));
        // Two listed documents now have the same uuid, so that alone cannot tell their rows apart.
        // Each change must lead to the document it was made on.
        store.shared.addDocuments({twin});
        emit store.library->groupsAdded({&store.shared});
        QCOMPARE(changedDocument(twin), twin);
        QCOMPARE(changedDocument(documents.at(5)), documents.at(5));
        // Document 3 is in row 0, so its removal moves every other row up by one, those of the
        // twins included.
        store.personal->removeDocuments({documents.at(3)});
        QCOMPARE(changedDocument(twin), twin);
        QCOMPARE(changedDocument(late.at(1)), late.at(1));
    }

    // Documents may be changed on a thread that does not own the model. The change must then wait
    // for the event loop of the model's thread.
    void changesOnAWorkerThreadReachTheModelOnItsOwn()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroupForTests(&group);
        const Document::Pointer document = modelTestDocument(QStringLiteral("T"));
        group.addDocument(document);
        DocumentsModel model(&store);
        QList<QThread *> threads;
        QList<int> columns;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&threads, &columns](const QModelIndex &topLeft) {
                    threads.append(QThread::currentThread());
                    columns.append(topLeft.column());
                });

        // Captures the shared pointer by value, so the thread holds a reference of its own while
        // it works.
        std::thread worker([document] {
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("W"));
        });
        worker.join();
        // The worker has finished, but no events have been handled on this thread since, so the
        // change must still be pending.
        QVERIFY(threads.isEmpty());
        // Handles events until the change arrives or the time runs out. It looks for the title
        // column among all those announced and does not insist on a single change.
        QTRY_VERIFY(columns.contains(DocumentEnums::TitleField));
        for (QThread *thread : qAsConst(threads))
            QCOMPARE(thread, QThread::currentThread());
    }

    // Bulk changes are counted: what happens between the outer start and its end is collected and
    // announced once.
    void nestedBulkChangesGiveOneBoundingChange()
    {
        TestLibraryStore library;
        DocumentsModel model(library.store.data());
        const QList<Document::Pointer> documents = numberedDocuments(8);
        library->groupFromId(0)->addDocuments(documents);
        QCOMPARE(modelTitles(model).join(QString()), QStringLiteral("01234567"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Two starts need two ends. The first end closes the inner level and must stay silent.
        model.startBulkChange();
        model.startBulkChange();
        documents.at(2)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("two"));
        documents.at(7)->setFieldValue(DocumentEnums::AuthorsField,
                                       QList<QStringList> {{QStringLiteral("Doe")}});
        model.endBulkChange();
        QVERIFY(changed.isEmpty());
        model.endBulkChange();
        QCOMPARE(changed.count(), 1);
        // The changes lie in rows 2 and 7 and in columns 19 and 26. One rectangle spans both
        // corners, so it also takes in cells that did not change.
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(2, 19));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(7, 26));

        // Outside a bulk change each cell is reported at once.
        documents.at(3)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("three"));
        QCOMPARE(changed.count(), 2);
        // A bulk change in which nothing happened must not announce an empty or invalid range; the
        // count stays at 2.
        model.startBulkChange();
        model.endBulkChange();
        QCOMPARE(changed.count(), 2);
    }

    void dragListRoundTripsInOrder()
    {
        TestLibraryStore library;
        const Document::Pointer a = modelTestDocument(QStringLiteral("A"));
        const Document::Pointer b = modelTestDocument(QStringLiteral("B"));
        const Document::Pointer c = modelTestDocument(QStringLiteral("C"));
        DocumentsModel model(library.store.data());
        // The rows are A, B and C from 0 to 2. The indexes below name row 2, row 0, row 2 again
        // and row 1, which gives C, A, B.
        library->groupFromId(0)->addDocuments({a, b, c});

        // Two cells of one row give one document; the order is the indexes'.
        QScopedPointer<QMimeData> data(model.mimeData(QModelIndexList {
                model.index(2, 0), model.index(0, 3), model.index(2, 26), model.index(1, 0)}));
        QCOMPARE(data->formats(), QStringList {DocumentsModel::mimeFormatTemporaryDocumentList()});
        QCOMPARE(DocumentsModel::documentListFromMimeData(data.data()),
                 (QList<Document::Pointer> {c, a, b}));
        const QByteArray bytes = data->data(DocumentsModel::mimeFormatTemporaryDocumentList());
        // The list starts with the process id, as the entries are addresses that mean something in
        // this process alone. Each document adds a comma and its address, so three documents make
        // three commas.
        QVERIFY(bytes.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + ','));
        QCOMPARE(bytes.count(','), 3);
        // The model gives documents away but takes none, not even its own list.
        QVERIFY(!model.canDropMimeData(data.data(), Qt::CopyAction, 0, 0, QModelIndex()));

        QScopedPointer<QMimeData> empty(model.mimeData(QList<Document::Pointer>()));
        // Without documents there is no comma either, just the process id.
        QCOMPARE(empty->data(DocumentsModel::mimeFormatTemporaryDocumentList()),
                 QByteArray::number(QCoreApplication::applicationPid()));
        QVERIFY(DocumentsModel::documentListFromMimeData(empty.data()).isEmpty());
    }

    // In the texts "%1" is the place for the address of the listed document, which is not known
    // until the test has created it. The last column is how many documents have to be found.
    void foreignOrUnknownDragListsGiveNoDocuments_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");

        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString format = DocumentsModel::mimeFormatTemporaryDocumentList();
        // The text alone would be valid; it is offered under another format and so must be
        // ignored.
        QTest::newRow("no format")
                << QStringLiteral("text/plain") << pid + QStringLiteral(",%1") << 0;
        // The address is right, but the process id in front is not that of this process, so it
        // must not be followed.
        QTest::newRow("another process") << format << QStringLiteral("1,%1") << 0;
        QTest::newRow("no process id") << format << QStringLiteral("x,%1") << 0;
        QTest::newRow("own list") << format << pid + QStringLiteral(",%1") << 1;
        // An unknown address, an empty entry and one that is not a number are skipped one by one.
        // The good entry between them still counts.
        QTest::newRow("address of no document")
                << format << pid + QStringLiteral(",deadbeef,%1,,zz") << 1;
        // arg() fills in both places, so the address stands before and after the zero byte. Just
        // one document has to come back.
        QTest::newRow("text after a zero byte")
                << format << pid + QStringLiteral(",%1") + QChar(0) + QStringLiteral(",%1") << 1;
    }

    void foreignOrUnknownDragListsGiveNoDocuments()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(int, found);

        FakeDataStore store;
        SimpleGroup group;
        store.addGroupForTests(&group);
        const Document::Pointer listed = modelTestDocument(QStringLiteral("Listed"));
        group.addDocument(listed);
        // Lists the document, which is what makes its address known. An address is looked up among
        // listed documents before it is used as one.
        DocumentsModel model(&store);

        QMimeData data;
        // Plain mime data built by hand, as another program could offer it. The address is written
        // in hexadecimal without a prefix.
        data.setData(
                format,
                text.arg(QString::number(reinterpret_cast<quintptr>(listed.data()), 16)).toUtf8());
        const QList<Document::Pointer> documents = DocumentsModel::documentListFromMimeData(&data);
        QCOMPARE(documents.size(), found);
        if (found)
            QCOMPARE(documents.first(), listed);

        // A document that left the library is no longer named by its address.
        group.removeDocument(listed);
        // The same bytes as before, and the document itself still exists through the local
        // pointer. It has left the group, so its address must no longer be accepted.
        QVERIFY(DocumentsModel::documentListFromMimeData(&data).isEmpty());
    }

    // Drag data is made when somebody asks for it, kept for the next request, and made anew once
    // one of its documents is removed.
    void lazyDataAsksOncePerFormatAndForgetsRemovedDocuments()
    {
        TestLibraryStore library;
        const Document::Pointer a = modelTestDocument(QStringLiteral("A"));
        const Document::Pointer b = modelTestDocument(QStringLiteral("B"));
        const Document::Pointer c = modelTestDocument(QStringLiteral("C"));
        library->groupFromId(0)->addDocuments({a, b, c});
        // On the heap, so that the model can be destroyed before the drag data further down.
        QScopedPointer<CountingDocumentsModel> model(
                new CountingDocumentsModel(library.store.data()));
        const QString format = DocumentsModel::mimeFormatTemporaryDocumentList();

        QScopedPointer<QMimeData> data(model->mimeData(QList<Document::Pointer> {c, a, b}));
        // Starting a drag must not yet produce anything, since producing can be costly and the
        // drag may end without a drop.
        QVERIFY(model->calls.isEmpty());
        QVERIFY(data->hasFormat(format));
        // Format names are compared with their case, so the upper-case spelling is a different
        // format.
        QVERIFY(!data->hasFormat(format.toUpper()));
        QCOMPARE(DocumentsModel::documentListFromMimeData(data.data()),
                 (QList<Document::Pointer> {c, a, b}));
        data->data(format);
        // The list was read twice, once through documentListFromMimeData() and once directly, yet
        // the model was asked a single time.
        QCOMPARE(model->calls.value(format), 1);

        library->groupFromId(0)->removeDocuments({a});
        QCOMPARE(DocumentsModel::documentListFromMimeData(data.data()),
                 (QList<Document::Pointer> {c, b}));
        // The removal discarded what had been kept. The second request makes the list again, now
        // without the removed document.
        QCOMPARE(model->calls.value(format), 2);

        // Asked directly, an unannounced format is produced too (and empty).
        QVERIFY(data->data(QStringLiteral("text/plain")).isEmpty());
        QCOMPARE(model->calls.value(QStringLiteral("text/plain")), 1);

        // Once the model is gone, what was produced stays, the rest is empty.
        model.reset();
        // The format is still announced and its bytes are still there, since they were produced
        // while the model lived. A format not asked for until now has nobody to produce it and
        // stays empty.
        QCOMPARE(data->formats(), QStringList {format});
        QVERIFY(!data->data(format).isEmpty());
        QVERIFY(data->data(QStringLiteral("text/html")).isEmpty());
    }

    // Citing a document without a key gives it one and stores it, so that later citations and
    // exports can use the same key.
    void latexCitationStoresGeneratedKeys()
    {
        TestLibraryStore library;
        const Document::Pointer first = modelTestDocument(QStringLiteral("First"));
        first->setFieldValue(DocumentEnums::AuthorsField,
                             QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Stone")}});
        first->setFieldValue(DocumentEnums::YearField, 2004);
        const Document::Pointer second = modelTestDocument(QStringLiteral("Second"));
        // This document brings its own key, which has to be used as it is.
        second->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Kept1999"));
        const Document::Pointer nameless = modelTestDocument(QStringLiteral("Nameless"));
        library->groupFromId(0)->addDocuments({first, second, nameless});
        DocumentsModel model(library.store.data());

        QCOMPARE(model.createLatexCitation({}), QString());
        // The first key is made from the family name and the year. The nameless document has
        // neither, so it is left out and no empty entry stays between the commas. The others keep
        // the order asked.
        QCOMPARE(model.createLatexCitation({first, nameless, second}),
                 QStringLiteral("\\cite{Stone2004,Kept1999}"));
        QCOMPARE(first->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Stone2004"));
        QVERIFY(nameless->fieldValue<QString>(DocumentEnums::CitationKeyField).isEmpty());

        // Keys already in use are passed over.
        ListedCitationKeys inUse;
        // The plain key and the one with "a" are taken, so the search moves on to "b".
        inUse.keys = {QStringLiteral("Stone2004"), QStringLiteral("Stone2004a")};
        model.setCitationKeyIndex(&inUse);
        const Document::Pointer third = first->clone();
        // The clone has the key just generated for the first document. It is cleared, as a key
        // that is present would be used without any search.
        third->setFieldValue(DocumentEnums::CitationKeyField, QString());
        library->groupFromId(0)->addDocuments({third});
        QCOMPARE(model.createLatexCitation({third}), QStringLiteral("\\cite{Stone2004b}"));
        QCOMPARE(third->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Stone2004b"));
    }

    void documentsFromContentHashAreRows()
    {
        TestLibraryStore library;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A few bytes are enough: the hash is given by hand below and not computed from the
        // content.
        file.write("%PDF-1.4\n");
        file.close();
        const Document::Pointer withFile = modelTestDocument(QStringLiteral("With file"));
        library->groupFromId(0)->addDocuments({withFile, modelTestDocument(QStringLiteral("No"))});
        // Set once the document is in the library, and before the model is created. The other
        // document has no file and must not be found.
        withFile->setFiles({DocumentFile(QStringLiteral("cafe"), QUrl::fromLocalFile(path))});
        DocumentsModel model(library.store.data());
        QCOMPARE(model.documentsFromContentHash(QStringLiteral("cafe")),
                 QList<Document::Pointer> {withFile});
        // A hash that no file has gives an empty list, not a list with a null pointer in it.
        QVERIFY(model.documentsFromContentHash(QStringLiteral("beef")).isEmpty());
    }
};

CORVANTA_TEST_CLASS(DocumentsModelTest)
#include "tst_DocumentsModel.moc"
