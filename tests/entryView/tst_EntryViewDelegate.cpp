#include "common/TestRegistry.h"

#include "EntryTableFixture.h"
#include "entryView/CellDelegatePool.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryViewDelegate.h"
#include "shared/text/ShownText.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Column 0 has widget cells, column 1 painted cells, column 2 none (its
// provider answers null), column 3 no delegate name at all.
QVector<EntryColumnInfo> pooledColumns()
{
    return {makeColumn(QStringLiteral("widget"), 0, QStringLiteral("widget")),
            makeColumn(QStringLiteral("paint"), 0, QStringLiteral("paint")),
            makeColumn(QStringLiteral("none"), 0, QStringLiteral("none")),
            makeColumn(QStringLiteral("title"))};
}

QSet<int> rowsOf(const QList<QPair<int, int>> &updates, int column)
{
    QSet<int> rows;
    for (const auto &update : updates) {
        if (update.second == column)
            rows.insert(update.first);
    }
    return rows;
}

bool isUniform(const QImage &image, const QRect &rect)
{
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// The longest text of an item the style is asked to draw or measure.
class TextLengthStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
            longest = qMax(longest, item->text.size());
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
            longest = qMax(longest, item->text.size());
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable int longest = 0;
};

// Records what a delegate writes back.
class RecordingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        writes.append(qMakePair(role, value));
        return QStandardItemModel::setData(index, value, role);
    }
    QList<QPair<int, QVariant>> writes;
};

} // namespace

class EntryViewDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void columnWithoutCellDelegatesPaintsStandardButCannotEdit()
    {
        EntryTableFixture fixture(pooledColumns(), 3);
        QVERIFY(fixture.start());
        EntryViewDelegate *delegate = fixture.view()->entryDelegate();
        QVERIFY(delegate->cellPool(2));
        QCOMPARE(delegate->cellPool(2)->slotCount(), 0);
        QVERIFY(!delegate->delegateForCell(fixture.index(0, 2)));
        QVERIFY(delegate->delegateForCell(fixture.index(0, 0)));

        // Painted the standard way: its text is there.
        fixture.view()->setAlternatingRowColors(false);
        const QImage image = fixture.view()->viewport()->grab().toImage();
        QVERIFY(!isUniform(image, fixture.view()->visualRect(fixture.index(0, 2))));

        const QRect cell = fixture.view()->visualRect(fixture.index(0, 2));
        QTest::mouseClick(fixture.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(fixture.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        QVERIFY(fixture.view()->viewport()->findChildren<QLineEdit *>().isEmpty());
        // Not for want of trying: the cell is editable as far as the model goes.
        QVERIFY(fixture.index(0, 2).flags() & Qt::ItemIsEditable);
        fixture.view()->edit(fixture.index(0, 2));
        QVERIFY(fixture.view()->viewport()->findChildren<QLineEdit *>().isEmpty());
    }

    void columnWithoutPoolEditsInALineEdit()
    {
        EntryTableFixture fixture(pooledColumns(), 3);
        QVERIFY(fixture.start());
        EntryViewDelegate *delegate = fixture.view()->entryDelegate();
        delegate->setColumnDelegates(3, QString(), QString(), nullptr);
        QVERIFY(!delegate->cellPool(3));

        const QRect cell = fixture.view()->visualRect(fixture.index(1, 3));
        QTest::mouseClick(fixture.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(fixture.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = fixture.view()->viewport()->findChild<QLineEdit *>()));
        QCOMPARE(editor->text(), QStringLiteral("r1c3"));
        QCOMPARE(editor->geometry(), cell.adjusted(2, 2, -2, -2));

        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("edited"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(fixture.provider.acceptedEntries.size(), 1);
        QCOMPARE(fixture.provider.acceptedEntries.at(0).first, 1);
        QCOMPARE(fixture.provider.acceptedEntries.at(0).second.data(3), QStringLiteral("edited"));
        QCOMPARE(fixture.provider.acceptedEntries.at(0).second.data(0), QStringLiteral("r1c0"));

        // The text goes back with the edit role.
        RecordingModel recorder(1, 1);
        QLineEdit lineEdit;
        lineEdit.setText(QStringLiteral("typed"));
        delegate->setModelData(&lineEdit, &recorder, recorder.index(0, 0));
        QCOMPARE(recorder.writes.size(), 1);
        QCOMPARE(recorder.writes.at(0).first, int(Qt::EditRole));
        QCOMPARE(recorder.writes.at(0).second.toString(), QStringLiteral("typed"));
    }

    void invalidEntryPaintsNothing()
    {
        EntryTableFixture fixture(pooledColumns(), 4);
        fixture.provider.entries()[1] = Entry();
        QVERIFY(fixture.start());
        EntryView *view = fixture.view();
        view->setAlternatingRowColors(false);
        QCoreApplication::processEvents();

        const QImage image = view->viewport()->grab().toImage();
        const int width = view->viewport()->width();
        const QRect validRow(0, view->rowViewportPosition(0), width, view->rowHeight(0));
        const QRect invalidRow(0, view->rowViewportPosition(1), width, view->rowHeight(1));
        QVERIFY(!isUniform(image, validRow));
        QVERIFY(isUniform(image, invalidRow));
        const QPoint belowRows(width / 2, view->rowViewportPosition(3) + view->rowHeight(3) + 2);
        QCOMPARE(image.pixel(invalidRow.topLeft()), image.pixel(belowRows));

        // Not even the selection background of a selected cell.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = QRect(0, 0, 60, 30);
        option.state |= QStyle::State_Selected | QStyle::State_Enabled;
        for (int column : {0, 3}) {
            QImage cell(60, 30, QImage::Format_ARGB32);
            for (int row : {1, 0}) {
                cell.fill(Qt::magenta);
                QPainter painter(&cell);
                view->entryDelegate()->paint(&painter, option, fixture.index(row, column));
                painter.end();
                QCOMPARE(isUniform(cell, cell.rect())
                                 && cell.pixel(0, 0) == QColor(Qt::magenta).rgb(),
                         row == 1);
            }
        }
    }

    // A value imported whole, of any length: the cell lays out no more of
    // it than a line can show, while its entry keeps the whole of it.
    void aLongValueIsLaidOutAsFarAsALineShows_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("a pooled column without cell delegates") << 2;
        QTest::newRow("a column without a pool") << 3;
    }

    void aLongValueIsLaidOutAsFarAsALineShows()
    {
        QFETCH(int, column);
        const int length = 16 * 1024 * 1024 - 1;
        EntryTableFixture fixture(pooledColumns(), 3);
        QStringList texts = fixture.provider.entries()[0].data();
        texts[column] = QString(length, QLatin1Char('w'));
        fixture.provider.entries()[0] = Entry();
        fixture.provider.entries()[0].init(texts, QIcon(), 1000);
        QVERIFY(fixture.start());
        EntryView *view = fixture.view();
        EntryViewDelegate *delegate = view->entryDelegate();
        if (column == 3)
            delegate->setColumnDelegates(3, QString(), QString(), nullptr);
        TextLengthStyle style;
        view->setStyle(&style);
        const auto restoreStyle = qScopeGuard([view] { view->setStyle(nullptr); });
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        QImage cell(300, 30, QImage::Format_ARGB32);
        QPainter painter(&cell);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = cell.rect();
        delegate->paint(&painter, option, fixture.index(0, column));
        painter.end();
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(style.longest <= ShownText::maxCharacters + 1,
                 qPrintable(QString::number(style.longest)));
        // Seconds when the whole value was laid out; a wide margin for a
        // loaded machine.
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));

        const Entry entry = fixture.index(0, column).data(EntryModel::EntryRole).value<Entry>();
        QCOMPARE(entry.data(column).size(), length);
    }

    void scrollingByOneRowHandsOneRowPerPooledColumn()
    {
        EntryTableFixture fixture(pooledColumns(), 100);
        fixture.controller->setViewUniformEntryHeight(30);
        QVERIFY(fixture.start());
        QTRY_VERIFY(fixture.view()->verticalScrollBar()->maximum() > 30);
        EntryViewDelegate *delegate = fixture.view()->entryDelegate();
        const CellDelegatePool *pool = delegate->cellPool(0);
        const int first = pool->firstRow();
        const int count = pool->rowCount();
        QVERIFY(count > 3);

        fixture.provider.cellUpdates.clear();
        fixture.view()->verticalScrollBar()->setValue(30);
        QCOMPARE(pool->firstRow(), first + 1);
        QSet<int> expected;
        for (int row = pool->firstRow(); row < pool->firstRow() + pool->rowCount(); ++row) {
            if (row >= first + count)
                expected.insert(row);
        }
        QCOMPARE(expected.size(), 1);
        QCOMPARE(fixture.provider.cellUpdates.size(), 2);
        QCOMPARE(rowsOf(fixture.provider.cellUpdates, 0), expected);
        QCOMPARE(rowsOf(fixture.provider.cellUpdates, 1), expected);

        // Widgets of rows that stay visible wait out of sight until painted.
        EntryCellDelegate *stayed = delegate->delegateForCell(fixture.index(first + 2, 0));
        QVERIFY(stayed);
        QCOMPARE(stayed->widget()->pos(), QPoint(-9999, -9999));
        const QRect cell = fixture.view()->visualRect(fixture.index(first + 2, 0));
        QTRY_COMPARE(stayed->widget()->geometry(), cell);
    }

    void poolsKeepSlotsAndGrowPastTheLargestWindow()
    {
        EntryTableFixture fixture(pooledColumns(), 100, QSize(400, 300));
        fixture.controller->setViewUniformEntryHeight(30);
        QVERIFY(fixture.start());
        EntryViewDelegate *delegate = fixture.view()->entryDelegate();
        const int slotsBefore = delegate->cellPool(0)->slotCount();
        QCOMPARE(slotsBefore, delegate->cellPool(0)->rowCount());
        QCOMPARE(delegate->cellPool(1)->slotCount(), slotsBefore);
        const int made = fixture.provider.cellDelegatesMade;

        fixture.view()->resize(400, 150);
        QTRY_VERIFY(delegate->cellPool(0)->rowCount() < slotsBefore);
        QCOMPARE(delegate->cellPool(0)->slotCount(), slotsBefore);
        QCOMPARE(fixture.provider.cellDelegatesMade, made);

        fixture.window.resize(400, 500);
        fixture.view()->resize(400, 500);
        QTRY_VERIFY(delegate->cellPool(0)->rowCount() > slotsBefore);
        const int grown = delegate->cellPool(0)->rowCount();
        QCOMPARE(delegate->cellPool(0)->slotCount(), grown);
        QCOMPARE(fixture.provider.cellDelegatesMade, made + 2 * (grown - slotsBefore));
    }

    void scrollChangedWithTheStoredWindowDoesNothing()
    {
        EntryTableFixture fixture(pooledColumns(), 50);
        QVERIFY(fixture.start());
        EntryViewDelegate *delegate = fixture.view()->entryDelegate();
        const CellDelegatePool *pool = delegate->cellPool(0);
        fixture.provider.cellUpdates.clear();
        const int made = fixture.provider.cellDelegatesMade;

        delegate->scrollChanged(pool->firstRow(), pool->rowCount());
        QVERIFY(fixture.provider.cellUpdates.isEmpty());
        QCOMPARE(fixture.provider.cellDelegatesMade, made);

        delegate->scrollChanged(pool->firstRow() + 1, pool->rowCount());
        QCOMPARE(fixture.provider.cellUpdates.size(), 2);
    }

    void customRowHeights()
    {
        EntryTableFixture fixture(pooledColumns(), 6);
        fixture.provider.cellDelegateHeight = 32;
        fixture.controller->setViewVariableHeightEntries();
        QVERIFY(fixture.start());
        EntryView *view = fixture.view();
        QTRY_COMPARE(view->rowHeight(2), 32);

        // A cell delegate asks for its current row.
        EntryCellDelegate *cell = view->entryDelegate()->delegateForCell(fixture.index(2, 0));
        QVERIFY(cell);
        QCOMPARE(cell->row(), 2);
        cell->setRowCustomHeight(70);
        QTRY_COMPARE(view->rowHeight(2), 70);
        QCOMPARE(view->rowHeight(1), 32);

        view->entryDelegate()->setRowCustomHeight(2, -1);
        QCOMPARE(view->entryDelegate()->rowCustomHeight(2), -1);
        QTRY_COMPARE(view->rowHeight(2), 32);

        // A uniform height ignores custom ones.
        fixture.controller->setViewUniformEntryHeight(36);
        QTRY_COMPARE(view->rowHeight(2), 36);
        view->entryDelegate()->setRowCustomHeight(2, 70);
        QCoreApplication::processEvents();
        QCOMPARE(view->rowHeight(2), 36);
        QCOMPARE(view->entryDelegate()->rowCustomHeight(2), 70);
    }

    void automaticHeightsComeFromTheDelegates()
    {
        QVector<EntryColumnInfo> columns = pooledColumns();
        columns[3].headerDelegateName = QStringLiteral("header");
        EntryTableFixture fixture(columns, 6);
        fixture.provider.cellDelegateHeight = 33;
        QVERIFY(fixture.start());
        QTRY_COMPARE(fixture.controller->viewUniformEntryHeight(), 33);
        QCOMPARE(fixture.view()->rowHeight(4), 33);
        QCOMPARE(fixture.controller->viewHeaderHeight(), 30);
        QTRY_COMPARE(fixture.header()->height(), 30);
    }
};

CORVANTA_TEST_CLASS(EntryViewDelegateTest)
#include "tst_EntryViewDelegate.moc"
