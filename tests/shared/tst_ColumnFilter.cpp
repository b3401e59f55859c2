#include "common/TestRegistry.h"

#include "shared/ColumnFilter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QtTest>

// A flat table that records what the proxy forwards to it.
class ColumnFilterSource : public QStandardItemModel
{
    Q_OBJECT

public:
    ColumnFilterSource(int rows, int columns)
        : QStandardItemModel(rows, columns)
    {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        }
        for (int column = 0; column < columns; ++column)
            setHeaderData(column, Qt::Horizontal, QStringLiteral("H%1").arg(column));
    }

    void sort(int column, Qt::SortOrder order) override
    {
        sorts.append({column, order});
    }

    bool dropMimeData(const QMimeData *data, Qt::DropAction, int row, int column,
                      const QModelIndex &parent) override
    {
        droppedData = data;
        droppedUrls = data ? data->urls() : QList<QUrl>();
        droppedFormats = data ? data->formats() : QStringList();
        droppedText = data ? data->data(QStringLiteral("text/plain")) : QByteArray();
        droppedRow = row;
        droppedColumn = column;
        droppedParentValid = parent.isValid();
        return true;
    }

    QList<QPair<int, Qt::SortOrder>> sorts;
    const QMimeData *droppedData = nullptr;
    QList<QUrl> droppedUrls;
    QStringList droppedFormats;
    QByteArray droppedText;
    int droppedRow = -2;
    int droppedColumn = -2;
    bool droppedParentValid = true;
};

static QStringList columnFilterRowTexts(const QAbstractItemModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

class ColumnFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Qt::Orientation>();
    }

    void showsTheChosenColumnsInOrder()
    {
        ColumnFilterSource source(3, 5);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(filter.columnCount(), 0);
        QCOMPARE(filter.rowCount(), 3);

        filter.setColumns({4, 1, 1});
        QCOMPARE(filter.columnCount(), 3);
        QCOMPARE(columnFilterRowTexts(filter, 2),
                 (QStringList {QStringLiteral("r2c4"), QStringLiteral("r2c1"), QStringLiteral("r2c1")}));
        QCOMPARE(filter.headerData(0, Qt::Horizontal).toString(), QStringLiteral("H4"));
        QCOMPARE(filter.headerData(3, Qt::Horizontal), QVariant());
        QVERIFY(!filter.setHeaderData(3, Qt::Horizontal, QStringLiteral("x")));
        QVERIFY(filter.setHeaderData(1, Qt::Horizontal, QStringLiteral("Renamed")));
        QCOMPARE(source.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Renamed"));
        // A column listed twice maps back to its first proxy column.
        QCOMPARE(filter.mapFromSource(source.index(1, 1)), filter.index(1, 1));
        QCOMPARE(filter.mapFromSource(source.index(1, 0)), QModelIndex());
        QCOMPARE(filter.mapToSource(filter.index(1, 2)), source.index(1, 1));
        QCOMPARE(filter.mapToSource(filter.index(1, 3)), QModelIndex());
    }

    void emptyColumnListSortsNothing()
    {
        ColumnFilterSource source(2, 3);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        filter.setColumns({});
        QCOMPARE(filter.columnCount(), 0);
        QCOMPARE(filter.currentSortColumn(), -1);
        QVERIFY(source.sorts.isEmpty());
    }

    void sortOutOfRangeIsIgnored_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("minus one") << -1;
        QTest::newRow("column count") << 2;
    }

    void sortOutOfRangeIsIgnored()
    {
        QFETCH(int, column);
        ColumnFilterSource source(2, 4);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        filter.setColumns({3, 2});
        filter.sort(1, Qt::DescendingOrder);
        source.sorts.clear();

        filter.sort(column, Qt::AscendingOrder);
        QVERIFY(source.sorts.isEmpty());
        QCOMPARE(filter.currentSortColumn(), 1);
        QCOMPARE(filter.sortOrder(), Qt::DescendingOrder);
    }

    void droppedSortColumnMovesToTheFirstShown()
    {
        ColumnFilterSource source(2, 5);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        filter.setColumns({0, 3});
        filter.sort(1, Qt::DescendingOrder);
        QCOMPARE(source.sorts.last(), qMakePair(3, Qt::DescendingOrder));

        // Column 3 leaves: the source is sorted by the new first column, in
        // the kept order.
        filter.setColumns({4, 2});
        QCOMPARE(source.sorts.last(), qMakePair(4, Qt::DescendingOrder));
        QCOMPARE(filter.currentSortColumn(), 0);
        // Still shown, at another position.
        filter.setColumns({2, 4});
        QCOMPARE(source.sorts.last(), qMakePair(4, Qt::DescendingOrder));
        QCOMPARE(filter.currentSortColumn(), 1);
    }

    void headerChangesMapToShownSections_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none shown") << 0 << 1 << QList<int>();
        QTest::newRow("one shown") << 3 << 3 << QList<int> {1, 1};
        QTest::newRow("reordered") << 2 << 4 << QList<int> {0, 2};
    }

    void headerChangesMapToShownSections()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QList<int>, expected);
        ColumnFilterSource source(2, 5);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        filter.setColumns({4, 3, 2});
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy spy(&filter, &QAbstractItemModel::headerDataChanged);
        emit source.headerDataChanged(Qt::Horizontal, start, end);
        // A change in no shown section says nothing: no inverted range.
        if (expected.isEmpty()) {
            QCOMPARE(spy.count(), 0);
            return;
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), expected.at(0));
        QCOMPARE(spy.at(0).at(2).toInt(), expected.at(1));
    }

    void fileReferenceDropsReachTheSourceAsPaths_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QList<QUrl>>("expected");
        QTest::addColumn<bool>("converted");
        const QUrl first = QUrl::fromLocalFile(QStringLiteral("/.file/id=/home/me/a.pdf"));
        const QUrl second = QUrl::fromLocalFile(QStringLiteral("/.file/id=/home/me/b c.pdf"));
        const QUrl plain = QUrl::fromLocalFile(QStringLiteral("/home/me/plain.pdf"));
        QTest::newRow("two references")
                << QList<QUrl> {first, second}
                << QList<QUrl> {QUrl(QStringLiteral("/home/me/a.pdf")),
                                QUrl(QStringLiteral("/home/me/b c.pdf"))}
                << true;
        QTest::newRow("mixed, reference first")
                << QList<QUrl> {first, plain}
                << QList<QUrl> {QUrl(QStringLiteral("/home/me/a.pdf")),
                                QUrl(QStringLiteral("/home/me/plain.pdf"))}
                << true;
        QTest::newRow("plain files") << QList<QUrl> {plain, first} << QList<QUrl> {plain, first}
                                     << false;
        QTest::newRow("no urls") << QList<QUrl>() << QList<QUrl>() << false;
    }

    void fileReferenceDropsReachTheSourceAsPaths()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QList<QUrl>, expected);
        QFETCH(bool, converted);
        ColumnFilterSource source(2, 5);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        filter.setColumns({4, 1});

        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        data.setData(QStringLiteral("text/plain"), "dragged text");
        QVERIFY(filter.dropMimeData(&data, Qt::CopyAction, 1, 1, filter.index(0, 0)));
        QCOMPARE(source.droppedUrls, expected);
        QCOMPARE(source.droppedData == &data, !converted);
        QCOMPARE(source.droppedText, QByteArray("dragged text"));
        QVERIFY(source.droppedFormats.contains(QStringLiteral("text/plain")));
        QCOMPARE(source.droppedRow, 1);
        QCOMPARE(source.droppedColumn, 1);
        QVERIFY(!source.droppedParentValid);
    }

    // A view reads rows from the source at once: the proxy must have
    // announced them by then, and must hold its persistent indexes on
    // their rows when the source rearranges them.
    void sourceChangesReachViewsAtOnce()
    {
        ColumnFilterSource source(3, 4);
        ColumnFilter filter;
        filter.setSourceModel(&source);
        filter.setColumns({2, 0});
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTableView view;
        view.setModel(&filter);
        view.resize(300, 200);
        view.show();
        QSignalSpy inserted(&filter, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);

        source.appendRow({new QStandardItem(QStringLiteral("n0")), new QStandardItem,
                          new QStandardItem(QStringLiteral("n2")), new QStandardItem});
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(view.model()->rowCount(), 4);
        QCOMPARE(view.model()->index(3, 0).data().toString(), QStringLiteral("n2"));

        source.setData(source.index(1, 2), QStringLiteral("edited"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), filter.index(1, 0));
        source.setData(source.index(1, 3), QStringLiteral("hidden column"));
        QCOMPARE(changed.count(), 1);

        const QPersistentModelIndex kept = filter.index(0, 1);
        source.removeRows(1, 2);
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(kept.data().toString(), QStringLiteral("r0c0"));

        // A layout change: the persistent index follows its source row.
        source.QStandardItemModel::sort(0, Qt::AscendingOrder);
        QCOMPARE(kept.row(), 1);
        QCOMPARE(kept.data().toString(), QStringLiteral("r0c0"));

        // Removing a shown source column drops it from the list.
        source.removeColumn(0);
        QCOMPARE(filter.columns(), QList<int> {1});
        QCOMPARE(filter.index(1, 0).data().toString(), QStringLiteral("r0c2"));
        QTest::qWait(1);
    }
};

CORVANTA_TEST_CLASS(ColumnFilterTest)
#include "tst_ColumnFilter.moc"
