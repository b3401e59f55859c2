/*
 * Checks the entry value types on their own and then the table model, with no view or controller
 * involved. Nothing here asks the provider for rows by itself, so the tests call processQuery
 * directly. The provider then announces its row count, and the model takes it over only when the
 * queued announcement is handled, which means the event loop has to run before rows appear.
 * Columns, in contrast, change inside setProvider.
 */
#include "common/TestRegistry.h"

#include "TestEntryProvider.h"
#include "entryView/EntryDelegateFactory.h"
#include "entryView/EntryModel.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

namespace {

// An icon holding a pixmap is not null, while QIcon() is. The tests use that difference to tell
// whether an icon was kept, replaced or dropped.
QIcon redIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Only the third column has a size, which gives the size hint checks one column with a value and
// two without.
QVector<EntryColumnInfo> threeColumns()
{
    return {makeColumn(QStringLiteral("fav")), makeColumn(QStringLiteral("read")),
            makeColumn(QStringLiteral("title"), 0, QString(), QSize(120, 20))};
}

// Sets the provider and waits for the rows its first answer announces.
bool showProviderRows(EntryModel &model, TestEntryProvider &provider)
{
    // The provider must be set before the query is processed, or the model would not hear the
    // announcement. Waiting then runs the event loop until the row counts agree; the caller must
    // check the result, since indexes are invalid while there are no rows.
    model.setProvider(&provider);
    EntryQuery query;
    provider.processQuery(&query);
    return TestTime::waitFor([&] { return model.rowCount() == provider.entries().size(); });
}

} // namespace

class EntryValuesTest : public QObject
{
    Q_OBJECT

private slots:
    // Reading a text outside the entry gives an empty string. For two texts that means -1 and 2,
    // and for a fresh entry even column 0.
    void textsOutsideTheEntryAreEmpty()
    {
        Entry entry;
        QVERIFY(entry.data(0).isEmpty());
        entry.init({QStringLiteral("a"), QStringLiteral("b")}, QIcon(), 7);
        QCOMPARE(entry.data(1), QStringLiteral("b"));
        QVERIFY(entry.data(-1).isEmpty());
        QVERIFY(entry.data(2).isEmpty());
        QCOMPARE(entry.columnCount(), 2);
    }

    // The second init differs in texts, icon and id, so anything it changed would be noticed. To
    // fill an entry again, it must first be invalidated or replaced by a new one.
    void initFillsOnlyAnInvalidEntry()
    {
        Entry entry;
        entry.init({QStringLiteral("first")}, redIcon(), 1);
        entry.init({QStringLiteral("second"), QStringLiteral("x")}, QIcon(), 2);
        QVERIFY(entry.isValid());
        QCOMPARE(entry.id(), 1);
        QCOMPARE(entry.data(), QStringList {QStringLiteral("first")});
        QVERIFY(!entry.icon().isNull());
    }

    // Invalidating drops the texts and sets the id to -1, yet the icon stays readable until the
    // next init. That init replaces it even when the new icon is null.
    void invalidateKeepsTheIcon()
    {
        Entry entry;
        entry.init({QStringLiteral("a")}, redIcon(), 5);
        entry.invalidate();
        QVERIFY(!entry.isValid());
        QCOMPARE(entry.id(), -1);
        QCOMPARE(entry.columnCount(), 0);
        QVERIFY(!entry.icon().isNull());
        entry.init({QStringLiteral("b")}, QIcon(), 6);
        QCOMPARE(entry.id(), 6);
        QVERIFY(entry.icon().isNull());
    }

    // Model data travels as QVariant, so EntryRole depends on an Entry surviving this round trip.
    void entryTravelsInAVariant()
    {
        Entry entry;
        entry.init({QStringLiteral("a")}, QIcon(), 3);
        const QVariant variant = QVariant::fromValue(entry);
        QCOMPARE(variant.value<Entry>().id(), 3);
    }

    void clearedQueryReportsNothingChanged()
    {
        EntryQuery query;
        // Every setting is moved away from its cleared value first. Visibility is set to false
        // because clear() brings back true.
        query.setRefreshAll(true);
        query.setViewVisible(false);
        query.setScrollInfo(10, 20);
        query.setSortInfo(2, false);
        query.setVisibleColumns({0, 2});
        QVERIFY(query.hasScrollInfo() && query.hasSortInfo());

        query.clear();
        QVERIFY(!query.shouldRefreshAll());
        QVERIFY(query.isViewVisible());
        QVERIFY(!query.hasScrollInfo());
        QVERIFY(!query.hasSortInfo());
        QVERIFY(query.visibleColumns().isEmpty());
        // Unset information leaves the out-arguments alone.
        int start = -7, rows = -8, column = -9;
        bool ascending = true;
        query.scrollInfo(start, rows);
        query.sortInfo(column, ascending);
        QCOMPARE(start, -7);
        QCOMPARE(rows, -8);
        QCOMPARE(column, -9);
        QVERIFY(ascending);
    }
};

class EntryModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Takes the model through filling, growing from 5 to 8 rows, a data change, shrinking to 3,
    // and a switch to a provider with one column instead of three.
    void passesTheModelTester()
    {
        TestEntryProvider provider(threeColumns(), 5);
        TestEntryProvider other({makeColumn(QStringLiteral("only"))}, 2);
        EntryModel model;
        // The tester is attached before the first provider is set, so that it sees the model's
        // signals from the start. In QtTest mode a broken model rule is reported as a test
        // failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(showProviderRows(model, provider));
        EntryQuery query;
        provider.setRowCount(8);
        provider.processQuery(&query);
        QTRY_COMPARE(model.rowCount(), 8);
        // The model handles this signal later, so it is still pending when the provider's count
        // drops to 3.
        emit provider.entriesChanged(2, 3);
        provider.setRowCount(3);
        provider.processQuery(&query);
        QTRY_COMPARE(model.rowCount(), 3);
        model.setProvider(&other);
        // The new column count is there at once, while the rows of the new provider appear only
        // after its own announcement.
        QCOMPARE(model.columnCount(), 1);
        other.processQuery(&query);
        QTRY_COMPARE(model.rowCount(), 2);
    }

    void rowCountFollowsOnlyTheQueuedAnnouncement()
    {
        TestEntryProvider provider(threeColumns(), 4);
        EntryModel model;
        model.setProvider(&provider);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 0);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        EntryQuery query;
        provider.processQuery(&query);
        // The announcement is still in the event queue at this point, so the model has to report
        // no rows yet.
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(model.rowCount(), 4);
        QCOMPARE(inserted.count(), 1);
        // Argument 0 of the signal is the parent; 1 and 2 are the first and last row. Four new
        // rows arrive as one insertion from 0 to 3.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 3);

        // The same count again changes nothing.
        provider.processQuery(&query);
        // The repeated announcement must be handled before the counts are checked, or the test
        // would pass without the model having seen it.
        QCoreApplication::processEvents();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(removed.count(), 0);

        provider.setRowCount(1);
        provider.processQuery(&query);
        QTRY_COMPARE(model.rowCount(), 1);
        QCOMPARE(removed.count(), 1);
        // Going from 4 rows to 1 keeps row 0 and removes rows 1 to 3 in a single step.
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(removed.at(0).at(2).toInt(), 3);
    }

    void entriesChangedReachesEveryColumn()
    {
        TestEntryProvider provider(threeColumns(), 6);
        EntryModel model;
        QVERIFY(showProviderRows(model, provider));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        emit provider.entriesChanged(1, 3);
        // The change is passed on through the event loop too, so nothing has been emitted yet.
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
        // Rows 1 to 3 become the rectangle from (1, 0) to (3, 2), where 2 is the last of three
        // columns.
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(3, 2));
        // In Qt an empty role list means that any role may have changed, so views refresh the
        // whole cell.
        QVERIFY(changed.at(0).at(2).value<QVector<int>>().isEmpty());
    }

    void dataAsksTheProvider()
    {
        TestEntryProvider provider(threeColumns(), 2);
        // init() ignores an entry that is already valid, so the generated one is replaced by a new
        // object before it is filled.
        provider.entries()[1] = Entry();
        provider.entries()[1].init({QStringLiteral("yes"), QStringLiteral("yes")}, redIcon(), 9);
        EntryModel model;
        QVERIFY(showProviderRows(model, provider));

        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("r0c2"));
        // Row 1 has two texts only.
        QVERIFY(!model.index(1, 2).data().isValid());
        QCOMPARE(model.index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("tip 0/1"));
        // A column without a size yields an invalid variant here, not a variant holding an invalid
        // QSize.
        QVERIFY(!model.index(0, 0).data(Qt::SizeHintRole).isValid());
        QCOMPARE(model.index(0, 2).data(Qt::SizeHintRole).toSize(), QSize(120, 20));
        QCOMPARE(model.index(1, 0).data(EntryModel::EntryRole).value<Entry>().id(), 9);
        QCOMPARE(model.index(0, 1).data(EntryModel::ColumnInfoRole).value<EntryColumnInfo>().id,
                 QStringLiteral("read"));

        // Row 0 holds "r0c0" and no icon, row 1 holds "yes" and the red icon, so the first-column
        // and icon roles are seen both false and true.
        QVERIFY(!model.index(0, 0).data(EntryModel::FirstColumnYesRole).toBool());
        QVERIFY(model.index(1, 0).data(EntryModel::FirstColumnYesRole).toBool());
        QVERIFY(!model.index(0, 0).data(EntryModel::HasIconRole).toBool());
        QVERIFY(model.index(1, 0).data(EntryModel::HasIconRole).toBool());
        QVERIFY(model.index(1, 0).data(EntryModel::SecondColumnYesRole).toBool());
    }

    void setDataBuildsAFreshEntry_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("withIcon");

        const QStringList old {QStringLiteral("r0c0"), QStringLiteral("r0c1")};
        // The stored entry starts with the red icon. Setting a text builds an entry without it,
        // which is why no icon is expected here.
        QTest::newRow("text") << 1 << QVariant(QStringLiteral("new")) << true
                              << QStringList {QStringLiteral("r0c0"), QStringLiteral("new")}
                              << false;
        QTest::newRow("number as text")
                << 0 << QVariant(42) << true
                << QStringList {QStringLiteral("42"), QStringLiteral("r0c1")} << false;
        // An icon value leaves the texts as they are, whichever column it is set on.
        QTest::newRow("icon keeps texts")
                << 1 << QVariant::fromValue(redIcon()) << true << old << true;
        // For refused values the last two fields only fill the row, because the test returns
        // before comparing them.
        QTest::newRow("point") << 1 << QVariant(QPoint(1, 2)) << false << old << false;
        QTest::newRow("invalid variant") << 1 << QVariant() << false << old << false;
        // Column 2 exists in the model, which has three, but the entry holds just two texts and
        // has nothing to replace there.
        QTest::newRow("column beyond the texts")
                << 2 << QVariant(QStringLiteral("x")) << false << old << false;
    }

    void setDataBuildsAFreshEntry()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QStringList, texts);
        QFETCH(bool, withIcon);

        TestEntryProvider provider(threeColumns(), 1);
        provider.entries()[0] = Entry();
        provider.entries()[0].init({QStringLiteral("r0c0"), QStringLiteral("r0c1")}, redIcon(), 77);
        EntryModel model;
        QVERIFY(showProviderRows(model, provider));

        QCOMPARE(model.setData(model.index(0, column), value), accepted);
        // A refused value must be stopped in the model, without the provider being called.
        QCOMPARE(provider.setEntryCalls, accepted ? 1 : 0);
        if (!accepted)
            return;
        // The entry is read from what the provider was handed, which shows the model's own result.
        // Its id must still be 77, since the provider needs it to recognise the entry.
        const Entry &stored = provider.acceptedEntries.at(0).second;
        QVERIFY(stored.isValid());
        QCOMPARE(stored.id(), 77);
        QCOMPARE(stored.data(), texts);
        QCOMPARE(!stored.icon().isNull(), withIcon);
    }

    void headerDataNeedsColumns()
    {
        TestEntryProvider empty({});
        EntryModel model;
        model.setProvider(&empty);
        // Without columns even section 0 is out of range, so both roles give an invalid variant.
        QVERIFY(!model.headerData(0, Qt::Horizontal, EntryModel::ColumnListRole).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, EntryModel::DelegateFactoryRole).isValid());

        TestEntryProvider provider(threeColumns());
        model.setProvider(&provider);
        const auto columns = model.headerData(1, Qt::Horizontal, EntryModel::ColumnListRole)
                                     .value<QVector<EntryColumnInfo>>();
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.at(2).id, QStringLiteral("title"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("TITLE"));
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(120, 20));
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::SizeHintRole).isValid());
        // Only horizontal headers carry data, and section 3 is one past the last of three columns.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(3, Qt::Horizontal, EntryModel::ColumnListRole).isValid());
        auto *factory = model.headerData(0, Qt::Horizontal, EntryModel::DelegateFactoryRole)
                                .value<EntryDelegateFactory *>();
        QVERIFY(factory);
        // The factory belongs to the provider that is set now, not to the empty one set before it.
        QCOMPARE(factory->provider(), &provider);
        // The vector converts to a sequential iterable, as views read it.
        QVERIFY(model.headerData(0, Qt::Horizontal, EntryModel::ColumnListRole)
                        .canConvert<QVariantList>());
    }

    void flagsFollowColumnsAndRows()
    {
        QVector<EntryColumnInfo> columns = threeColumns();
        columns[2].flags = EntryColumnInfo::ColumnReadOnly;
        TestEntryProvider provider(columns, 3);
        // A cell is editable only if neither its column nor its row is read-only. Cell (0, 2)
        // fails by column and (1, 0) by row, while (0, 0) passes both.
        provider.readOnlyRows = {1};
        EntryModel model;
        QVERIFY(showProviderRows(model, provider));

        // The empty area below the rows takes drops only.
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
        const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
        QCOMPARE(model.flags(model.index(0, 0)), base | Qt::ItemIsEditable);
        QCOMPARE(model.flags(model.index(0, 2)), base);
        QCOMPARE(model.flags(model.index(1, 0)), base);
    }

    void mimeDataKeepsRowsInOrderWithRepetitions()
    {
        TestEntryProvider provider(threeColumns(), 4);
        EntryModel model;
        QVERIFY(showProviderRows(model, provider));
        // The caller owns the object that mimeData returns, hence the scoped pointer.
        QScopedPointer<QMimeData> data(
                model.mimeData({model.index(3, 0), model.index(1, 0), model.index(3, 2)}));
        QVERIFY(data);
        QCOMPARE(provider.mimeRows.size(), 1);
        // One row number is passed per index, neither sorted nor merged: (3, 0), (1, 0) and (3, 2)
        // give 3, 1, 3.
        QCOMPARE(provider.mimeRows.at(0), (QList<int> {3, 1, 3}));
        QCOMPARE(model.mimeTypes(), QStringList {QStringLiteral("application/x-test-rows")});
        // Row and column -1 with an invalid parent is how Qt describes a drop that hits no item.
        QVERIFY(model.canDropMimeData(data.data(), Qt::CopyAction, -1, -1, QModelIndex()));
        QVERIFY(model.dropMimeData(data.data(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(provider.drops, 1);
    }

    // Setting the same provider again is a full reset and not a no-op: rows go to zero and the
    // delegate factory is replaced.
    void sameProviderAgainWaitsForItsCount()
    {
        TestEntryProvider provider(threeColumns(), 4);
        EntryModel model;
        QVERIFY(showProviderRows(model, provider));
        auto *oldFactory = model.headerData(0, Qt::Horizontal, EntryModel::DelegateFactoryRole)
                                   .value<EntryDelegateFactory *>();

        QSignalSpy columnsRemoved(&model, &QAbstractItemModel::columnsRemoved);
        QSignalSpy columnsInserted(&model, &QAbstractItemModel::columnsInserted);
        model.setProvider(&provider);
        // The columns are removed and inserted again although there are three before and after, so
        // attached views see the change.
        QCOMPARE(columnsRemoved.count(), 1);
        QCOMPARE(columnsInserted.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 3);
        QVERIFY(model.headerData(0, Qt::Horizontal, EntryModel::DelegateFactoryRole)
                        .value<EntryDelegateFactory *>()
                != oldFactory);
        // Running the event loop shows that no old count is still on its way. The rows come back
        // only after another query is processed.
        QCoreApplication::processEvents();
        QCOMPARE(model.rowCount(), 0);

        EntryQuery query;
        provider.processQuery(&query);
        QTRY_COMPARE(model.rowCount(), 4);
    }
};

// Both classes are registered separately, while the single moc include below serves the two of
// them.
CORVANTA_TEST_CLASS(EntryValuesTest)
CORVANTA_TEST_CLASS(EntryModelTest)
#include "tst_EntryModel.moc"
