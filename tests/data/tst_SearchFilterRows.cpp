/*
 * Puts a sorted SearchFilter over a small numbered list and checks that its rows, persistent
 * indexes and index mapping stay right while the list changes beneath it. Each test builds a
 * ValueListModel, sets the filter on it, attaches a model tester and compares lists of ids:
 * shownIds reads them through the filter, expectedIds sorts the source rows independently. Ids are
 * compared rather than values because values repeat, so ties in the wrong order would otherwise go
 * unseen. The changes come from a table of functions, each run once per sort direction.
 */
#include "common/TestRegistry.h"

#include "data/search/SearchFilter.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Asked of the filter as well as of the list: shownIds and the held index read ids through the
// filter, so it has to pass this role on to its source.
const int rowIdRole = Qt::UserRole + 7;

// A flat list of numbered rows, each with a sort value, that changes the
// way a documents list does: runs of rows come and go, several values
// change in one signal, the rows are laid out anew or reset.
class ValueListModel : public QAbstractListModel
{
public:
    struct Row
    {
        // Taken from m_nextId and kept while the row exists, whatever its position or value, so a
        // row can be recognised after it has moved.
        int id;
        QVariant value;
    };

    explicit ValueListModel(const QVector<QVariant> &values)
    {
        for (const QVariant &value : values)
            m_rows.append({m_nextId++, value});
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return QVariant();
        if (role == rowIdRole)
            return m_rows.at(index.row()).id;
        if (role == Qt::DisplayRole)
            return m_rows.at(index.row()).value;
        return QVariant();
    }

    // The new rows take the places row to row + size - 1. The values must not be empty, since Qt
    // wants a last row no smaller than the first. Passing the row count appends: with 60 rows,
    // four values at 60 are announced as rows 60 to 63.
    void insert(int row, const QVector<QVariant> &values)
    {
        beginInsertRows(QModelIndex(), row, row + values.size() - 1);
        for (int i = 0; i < values.size(); ++i)
            m_rows.insert(row + i, {m_nextId++, values.at(i)});
        endInsertRows();
    }

    void remove(int first, int last)
    {
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }

    // New values for rows first to last, announced in one signal.
    void change(int first, int last, const std::function<QVariant(int)> &value)
    {
        // All values are written before the signal, so a listener that reads back on dataChanged
        // gets the new ones. The function runs before its row is overwritten and may still read
        // the old value.
        for (int row = first; row <= last; ++row)
            m_rows[row].value = value(row);
        emit dataChanged(index(first), index(last));
    }

    void reverse()
    {
        emit layoutAboutToBeChanged();
        // Fetched after layoutAboutToBeChanged, because a proxy may create persistent indexes on
        // this model in answer to that signal, and those have to be moved too.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        // Row r goes to size - 1 - r: of 60 rows, 0 becomes 59 and 10 becomes 49. The loop
        // variable hides the member index(), hence this->.
        for (const QModelIndex &index : from)
            to.append(this->index(m_rows.size() - 1 - index.row()));
        std::reverse(m_rows.begin(), m_rows.end());
        changePersistentIndexList(from, to);
        emit layoutChanged();
    }

    void reset(const QVector<QVariant> &values)
    {
        beginResetModel();
        m_rows.clear();
        // Numbering goes on instead of starting again, so no row after a reset shares an id with a
        // row before it.
        for (const QVariant &value : values)
            m_rows.append({m_nextId++, value});
        endResetModel();
    }

    const QVector<Row> &rows() const { return m_rows; }

private:
    QVector<Row> m_rows;
    int m_nextId = 0;
};

// Ties and repeats, in no order.
QVector<QVariant> numbers(int count, int seed)
{
    QVector<QVariant> values;
    // 37 leaves 11 when divided by 13, so the values step down by 2 around the range 0 to 12 and
    // repeat every 13 rows. Seed 1 gives 11, 9, 7, 5, 3, 1, 12, 10 and so on; 60 rows hold each
    // value four or five times.
    for (int i = 0; i < count; ++i)
        values.append((i * 37 + seed * 11) % 13);
    return values;
}

// The ids in the order a stable sort by value gives, equal values in their
// source order both ways.
QVector<int> expectedIds(const ValueListModel &model, Qt::SortOrder order)
{
    QVector<ValueListModel::Row> rows = model.rows();
    std::stable_sort(rows.begin(), rows.end(),
                     [order](const ValueListModel::Row &left, const ValueListModel::Row &right) {
                         // Descending swaps the operands; reversing an ascending result would turn
                         // the ties around as well. Values 3, 5, 3 with ids 0, 1, 2 give 0, 2, 1
                         // ascending and 1, 0, 2 descending.
                         return order == Qt::AscendingOrder
                                 ? left.value.toInt() < right.value.toInt()
                                 : right.value.toInt() < left.value.toInt();
                     });
    QVector<int> ids;
    for (const ValueListModel::Row &row : qAsConst(rows))
        ids.append(row.id);
    return ids;
}

QVector<int> shownIds(const QAbstractItemModel &model)
{
    QVector<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(rowIdRole).toInt());
    return ids;
}

using Change = std::function<void(ValueListModel &)>;

} // namespace

// Needed for a test table column of this type. It specialises a Qt template, so it has to stand at
// global scope, after the namespace is closed.
Q_DECLARE_METATYPE(Change)

// The search filter over a plain list, sorted, while its source changes:
// rows stay in sort order, persistent indexes follow their rows, and the
// model tester watches every signal.
class SearchFilterRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsStayInOrderAsTheSourceChanges_data()
    {
        QTest::addColumn<Change>("change");
        // The row numbers below fit the 60 rows that the test starts with, 0 to 59.
        const QList<QPair<const char *, Change>> changes {
                {"rows inserted at the start",
                 [](ValueListModel &model) { model.insert(0, numbers(7, 3)); }},
                {"rows inserted in the middle",
                 [](ValueListModel &model) { model.insert(20, numbers(25, 5)); }},
                {"rows appended",
                 [](ValueListModel &model) {
                     // The two 4s tie with each other and with older 4s, and must come after those
                     // in both directions; 12 and 0 tie with the largest and smallest values
                     // present.
                     model.insert(60, {4, 4, 12, 0});
                 }},
                {"a run removed", [](ValueListModel &model) { model.remove(10, 29); }},
                {"the first and last rows removed",
                 [](ValueListModel &model) {
                     // The last row goes first: removing row 0 before it would leave 59 rows and
                     // no row 59.
                     model.remove(59, 59);
                     model.remove(0, 0);
                 }},
                {"one value changed",
                 [](ValueListModel &model) { model.change(33, 33, [](int) { return 99; }); }},
                {"a few values changed at once",
                 [](ValueListModel &model) {
                     // Rows 5, 7 and 9 get -1, rows 6 and 8 get 50. Both lie outside 0 to 12, so
                     // one signal sends rows to both ends of the order.
                     model.change(5, 9, [](int row) { return row % 2 ? -1 : 50; });
                 }},
                {"many values changed at once",
                 [](ValueListModel &model) {
                     model.change(0, 59, [](int row) { return (row * 5) % 7; });
                 }},
                {"values changed to the same",
                 [](ValueListModel &model) {
                     // Hands each row its own value back, so dataChanged arrives although no row
                     // has to move.
                     model.change(0, 59, [&model](int row) { return model.rows().at(row).value; });
                 }},
                {"laid out anew", [](ValueListModel &model) { model.reverse(); }},
                {"reset", [](ValueListModel &model) { model.reset(numbers(45, 9)); }},
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            for (const auto &change : changes) {
                // The test reads its sort direction back from the end of this name, so the suffix
                // and the check there must agree.
                const QByteArray name = QByteArray(change.first)
                        + (order == Qt::AscendingOrder ? " ascending" : " descending");
                QTest::newRow(name.constData()) << change.second;
            }
        }
    }

    void rowsStayInOrderAsTheSourceChanges()
    {
        QFETCH(Change, change);
        const Qt::SortOrder order = QByteArray(QTest::currentDataTag()).endsWith("descending")
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        ValueListModel model(numbers(60, 1));
        SearchFilter filter;
        filter.setSourceModel(&model);
        // Attached before the sort, so that the signals of the sort itself are checked too.
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.sort(0, order);
        QCOMPARE(shownIds(filter), expectedIds(model, order));

        // A row in the middle, held as a view holds its current row.
        const QPersistentModelIndex held = filter.index(30, 0);
        const int heldId = held.data(rowIdRole).toInt();

        change(model);
        // No sort() call comes between the change and this check: the filter has to put the rows
        // in order by itself.
        QCOMPARE(shownIds(filter), expectedIds(model, order));
        // Whether the held row survives depends on the direction. Row 30 is id 48 ascending and id
        // 22 descending, so removing rows 10 to 29 keeps the index valid in the first case and
        // must invalidate it in the second.
        const bool heldRowStays = std::any_of(
                model.rows().cbegin(), model.rows().cend(),
                [heldId](const ValueListModel::Row &row) { return row.id == heldId; });
        if (heldRowStays)
            QCOMPARE(held.data(rowIdRole).toInt(), heldId);
        else
            QVERIFY(!held.isValid());
        // Each row maps to its source row and back.
        for (int row = 0; row < filter.rowCount(); ++row) {
            const QModelIndex source = filter.mapToSource(filter.index(row, 0));
            QCOMPARE(source.data(rowIdRole), filter.index(row, 0).data(rowIdRole));
            QCOMPARE(filter.mapFromSource(source), filter.index(row, 0));
        }
    }

    // Without dynamic sorting rows stay where they are until the next sort,
    // and no column restores the source order.
    void sortingByNoColumnOrWithoutDynamicSorting()
    {
        ValueListModel model(numbers(30, 2));
        SearchFilter filter;
        filter.setDynamicSortFilter(false);
        filter.setSourceModel(&model);
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.sort(0, Qt::DescendingOrder);
        QCOMPARE(shownIds(filter), expectedIds(model, Qt::DescendingOrder));

        const QVector<int> before = shownIds(filter);
        // By its new value row 4 belongs at the top, but the ids must keep their places.
        model.change(4, 4, [](int) { return 1000; });
        QCOMPARE(shownIds(filter), before);
        // Same column and direction as the first call, so the filter must not skip it as already
        // done. Id 4 then comes first.
        filter.sort(0, Qt::DescendingOrder);
        QCOMPARE(shownIds(filter).first(), model.rows().at(4).id);

        filter.sort(-1);
        QVector<int> source;
        for (const ValueListModel::Row &row : model.rows())
            source.append(row.id);
        QCOMPARE(shownIds(filter), source);
    }

    // Rows a filter lets through again come in at their sorted places.
    void rowsLetThroughAgainComeInSorted()
    {
        ValueListModel model(numbers(50, 4));
        SearchFilter filter;
        filter.setEmptyQueryAcceptsAllDocuments(false);
        filter.setSourceModel(&model);
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Sorted while no row is let through: the filter has to remember the order for rows that
        // come in later.
        filter.sort(0, Qt::DescendingOrder);
        QCOMPARE(filter.rowCount(), 0);
        QCOMPARE(filter.headerData(0, Qt::Horizontal), model.headerData(0, Qt::Horizontal));

        // No new sort() call here, yet all 50 rows have to appear in descending order.
        filter.setEnabled(false);
        QCOMPARE(shownIds(filter), expectedIds(model, Qt::DescendingOrder));
        filter.setEnabled(true);
        QCOMPARE(filter.rowCount(), 0);
    }
};

CORVANTA_TEST_CLASS(SearchFilterRowsTest)
#include "tst_SearchFilterRows.moc"
