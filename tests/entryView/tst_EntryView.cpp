/*
 * Exercises the view and its header as real widgets, mostly through a fixture that joins a
 * controller, its view and a recording provider. Columns, rows and view options are set up first,
 * then start() brings the table up, and after that mouse, hover, drop or resize events are sent.
 * Results are read from signals, from the header's state and from the queries that reached the
 * provider. Positions are taken from the widgets at run time, because the style influences the
 * geometry.
 */
#include "common/TestRegistry.h"

#include "EntryTableFixture.h"
#include "entryView/EntryController.h"
#include "entryView/EntryHeaderView.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryView.h"
#include "entryView/EntryViewDelegate.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Column 0 is the sortable one; column 1 serves as the click target that cannot be sorted.
QVector<EntryColumnInfo> viewTestColumns()
{
    return {makeColumn(QStringLiteral("a"), EntryColumnInfo::ColumnSortable),
            makeColumn(QStringLiteral("b")), makeColumn(QStringLiteral("c"))};
}

// Returns the first row and the number of rows from the latest report. Earlier reports may stem
// from layout changes, so they are ignored. The spy must hold at least one signal, since last()
// needs an element.
QList<int> lastScrollWindow(const QSignalSpy &spy)
{
    return {spy.last().at(0).toInt(), spy.last().at(1).toInt()};
}

} // namespace

class EntryViewTest : public QObject
{
    Q_OBJECT

private slots:
    // A delegate without a parent is not deleted by Qt's object tree, so the view has to do it.
    // The QPointer turns null when that happens.
    void viewFreesItsItemDelegate()
    {
        auto *view = new EntryView;
        QPointer<EntryViewDelegate> delegate = view->entryDelegate();
        QVERIFY(delegate);
        QVERIFY(!delegate->parent());
        delete view;
        QVERIFY(delegate.isNull());
    }

    void emptyModelReportsNoRows()
    {
        EntryTableFixture fixture(viewTestColumns());
        QVERIFY(fixture.start());
        QSignalSpy scroll(fixture.view(), &EntryView::scrollChanged);
        // The explicit call makes the view report again now that the spy is attached. No rows
        // means start 0 and count 0, not a start of -1.
        fixture.view()->updateVisibleRows();
        QCOMPARE(lastScrollWindow(scroll), (QList<int> {0, 0}));
    }

    void windowCoversVisibleRowsOnly_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("scrollTo");
        QTest::newRow("view taller than its rows") << 3 << 0;
        QTest::newRow("partly visible last row") << 100 << 0;
        // Row 13 begins at pixel 390, so scrolling to 410 cuts off its upper 20 pixels and it must
        // still be counted.
        QTest::newRow("partly visible first row") << 100 << 410;
    }

    void windowCoversVisibleRowsOnly()
    {
        QFETCH(int, rows);
        QFETCH(int, scrollTo);
        EntryTableFixture fixture(viewTestColumns(), rows);
        // A fixed row height lets the test work out the expected rows by plain division.
        fixture.controller->setViewUniformEntryHeight(30);
        QVERIFY(fixture.start());
        if (scrollTo > 0)
            QTRY_VERIFY(fixture.view()->verticalScrollBar()->maximum() >= scrollTo);
        QSignalSpy scroll(fixture.view(), &EntryView::scrollChanged);
        // The scroll bar counts in pixels here. Its maximum had to reach the target first, because
        // setValue clamps to the range.
        fixture.view()->verticalScrollBar()->setValue(scrollTo);
        fixture.view()->updateVisibleRows();
        // Rows are 30 pixels high; partly visible ones count.
        const int lastPixel = scrollTo + fixture.view()->viewport()->height() - 1;
        const int first = scrollTo / 30;
        // With a viewport 200 pixels high and scrollTo 410, the last pixel is 609 and lies in row
        // 20, giving the window 13 with 8 rows. For a view taller than its 3 rows, qMin stops at
        // row 2.
        const int last = qMin(rows - 1, lastPixel / 30);
        QCOMPARE(lastScrollWindow(scroll), (QList<int> {first, last - first + 1}));
        // The provider may get the new window only when the controller's timer fires, so this
        // check waits.
        QTRY_COMPARE(fixture.provider.queries.last().startIndex, first);
    }

    void clickOnUnsortableColumnRemovesTheIndicator()
    {
        QVector<EntryColumnInfo> columns = viewTestColumns();
        // The default sort puts the indicator on column 0 at the start, which gives the click on
        // column 1 something to remove.
        columns[0].flags |= EntryColumnInfo::ColumnDefaultSortAscending;
        EntryTableFixture fixture(columns, 3);
        QVERIFY(fixture.start());
        QCOMPARE(fixture.header()->sortIndicatorSection(), 0);
        QVERIFY(fixture.provider.queries.size() > 0);

        QSignalSpy sorted(fixture.view(), &EntryView::sortColumnChanged);
        QTest::mouseClick(fixture.header()->viewport(), Qt::LeftButton, {},
                          fixture.sectionPoint(1));
        // Removing the indicator is not reported as a sort change; only the header shows it.
        QCOMPARE(sorted.count(), 0);
        QCOMPARE(fixture.header()->sortIndicatorSection(), -1);

        // A sortable column sorts; a second click turns the order.
        QTest::mouseClick(fixture.header()->viewport(), Qt::LeftButton, {},
                          fixture.sectionPoint(0));
        QCOMPARE(sorted.count(), 1);
        QCOMPARE(sorted.last().at(0).toInt(), 0);
        QTest::mouseClick(fixture.header()->viewport(), Qt::LeftButton, {},
                          fixture.sectionPoint(0));
        QCOMPARE(sorted.count(), 2);
        // The two directions are compared with each other, so the test does not depend on which
        // one the first click gives.
        QCOMPARE(sorted.last().at(1).toBool(), !sorted.first().at(1).toBool());
    }

    void defaultSortColumn_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("sortable, descending") << int(EntryColumnInfo::ColumnSortable
                                                     | EntryColumnInfo::ColumnDefaultSortDescending)
                                              << 2 << false;
        // If both directions are flagged, ascending wins.
        QTest::newRow("sortable, both directions")
                << int(EntryColumnInfo::ColumnSortable | EntryColumnInfo::ColumnDefaultSortAscending
                       | EntryColumnInfo::ColumnDefaultSortDescending)
                << 2 << true;
        // A default on a column that is not sortable leaves the table unsorted. The search does
        // not fall back to column 0, although that one is sortable and has a default of its own.
        QTest::newRow("not sortable")
                << int(EntryColumnInfo::ColumnDefaultSortAscending) << -1 << true;
    }

    void defaultSortColumn()
    {
        QFETCH(int, flags);
        QFETCH(int, section);
        QFETCH(bool, ascending);
        QVector<EntryColumnInfo> columns = viewTestColumns();
        // An earlier default loses to the last one in column order.
        columns[0].flags |= EntryColumnInfo::ColumnDefaultSortAscending;
        columns[2].flags = flags;
        EntryTableFixture fixture(columns);
        QVERIFY(fixture.start());
        QCOMPARE(fixture.header()->sortIndicatorSection(), section);
        bool sawSort = false;
        for (const QueryRecord &query : fixture.provider.queries) {
            // Only queries sorting by column 2 matter. In the unsortable case none may appear, so
            // the expected direction of that row goes unused.
            if (query.hasSort && query.sortColumn == 2) {
                sawSort = true;
                QCOMPARE(query.ascending, ascending);
            }
        }
        QCOMPARE(sawSort, section == 2);
    }

    void columnsMenuHidesWithoutReporting()
    {
        // Columns a and d can be hidden freely, b is listed but locked, and c is kept out of the
        // menu and sized by its contents.
        QVector<EntryColumnInfo> columns
                = {makeColumn(QStringLiteral("a"), 0, QString(), QSize(40, -1)),
                   makeColumn(QStringLiteral("b"), EntryColumnInfo::ColumnAlwaysVisible, QString(),
                              QSize(40, -1)),
                   makeColumn(QStringLiteral("c"),
                              EntryColumnInfo::ColumnNotInMenu
                                      | EntryColumnInfo::ColumnResizeToContents),
                   makeColumn(QStringLiteral("d"), 0, QString(), QSize(40, -1))};
        EntryTableFixture fixture(columns, 2);
        fixture.controller->setViewStretchColumnsToFit(true);
        QVERIFY(fixture.start());
        // Moving d to the front makes the on-screen order d, a, b, c, which differs from the
        // logical order and shows which one the menu follows.
        fixture.header()->moveSection(3, 0);

        // The spy is created after the move, so that the move's own report is not counted.
        QSignalSpy reported(fixture.view(), &EntryView::columnsChanged);
        fixture.view()->showColumnsMenu(QPoint(5, 5));
        QMenu *menu = fixture.view()->columnsMenu();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        // In on-screen order; the column kept out of the menu has no entry.
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("D"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("A"));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("B"));
        QVERIFY(!actions.at(2)->isEnabled());
        QVERIFY(actions.at(1)->isChecked());

        const int widthBefore = fixture.header()->sectionSize(3);
        // The second action belongs to column a, which is logical section 0 despite its place in
        // the menu.
        actions.at(1)->toggle();

        QVERIFY(fixture.header()->isSectionHidden(0));
        QCOMPARE(reported.count(), 0);
        // The freed width went to the remaining interactive columns.
        QVERIFY(fixture.header()->sectionSize(3) > widthBefore);
        // Section 0 is hidden and left out of the sum. The other three must fill the view to
        // within 2 pixels.
        const int filled = fixture.header()->sectionSize(3) + fixture.header()->sectionSize(1)
                + fixture.header()->sectionSize(2);
        QVERIFY2(qAbs(filled - fixture.view()->width()) <= 2, qPrintable(QString::number(filled)));

        fixture.view()->showColumnsMenu(QPoint(5, 5));
        // The hidden column keeps its place in the menu, unchecked, and can be shown again from
        // there.
        QVERIFY(!fixture.view()->columnsMenu()->actions().at(1)->isChecked());

        // moveSection expects visual positions, hence the lookup. The order 3, 0, 1, 2 becomes 1,
        // 3, 0, 2, and since hidden column 0 is left out of the report, the expected list is 1, 3,
        // 2.
        fixture.header()->moveSection(fixture.header()->visualIndex(1), 0);
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.last().at(0).value<QList<int>>(), (QList<int> {1, 3, 2}));
    }

    // Double-clicking a divider normally emits a signal that views use to fit the column to its
    // contents. Here it must change neither the width nor the sort indicator.
    void doubleClickOnDividerDoesNothing()
    {
        EntryTableFixture fixture(viewTestColumns(), 3);
        QVERIFY(fixture.start());
        QHeaderView *header = fixture.header();
        header->resizeSection(0, 200);
        const int sortSection = header->sortIndicatorSection();
        QSignalSpy handle(header, &QHeaderView::sectionHandleDoubleClicked);
        QSignalSpy sorted(fixture.view(), &EntryView::sortColumnChanged);
        // The last pixel of section 0 lies in the strip where the header takes a press as a grab
        // of the divider.
        const QPoint divider(header->sectionViewportPosition(0) + header->sectionSize(0) - 1,
                             header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
        QCOMPARE(handle.count(), 0);
        QCOMPARE(header->sectionSize(0), 200);
        QCOMPARE(header->sortIndicatorSection(), sortSection);
    }

    void stretchKeepsProportionsAndMinimums()
    {
        // The given widths act as lower limits when stretching. The icon column follows its
        // contents and has no such limit.
        QVector<EntryColumnInfo> columns
                = {makeColumn(QStringLiteral("a"), 0, QString(), QSize(50, -1)),
                   makeColumn(QStringLiteral("b"), 0, QString(), QSize(40, -1)),
                   makeColumn(QStringLiteral("icon"), EntryColumnInfo::ColumnResizeToContents),
                   makeColumn(QStringLiteral("d"), 0, QString(), QSize(60, -1))};
        EntryTableFixture fixture(columns, 3, QSize(400, 200));
        fixture.controller->setViewStretchColumnsToFit(true);
        QVERIFY(fixture.start());
        QHeaderView *header = fixture.header();
        QVERIFY(header->stretchLastSection());
        // The widths are set to a ratio of 1 to 2, which must survive when the view grows.
        header->resizeSection(0, 100);
        header->resizeSection(1, 200);

        fixture.view()->resize(800, 200);
        QTRY_VERIFY(header->sectionSize(1) > 200);
        const double ratio = double(header->sectionSize(1)) / header->sectionSize(0);
        // Whole pixels cannot hold the ratio exactly, so a small deviation is accepted.
        QVERIFY2(qAbs(ratio - 2.0) < 0.05, qPrintable(QString::number(ratio)));

        // Narrower than the minimums: none goes below its reference width.
        fixture.view()->resize(120, 200);
        QTRY_COMPARE(header->sectionSize(0), 50);
        QCOMPARE(header->sectionSize(1), 40);
        // The last section is also stretched by the header itself, so only its lower limit is
        // checked.
        QVERIFY(header->sectionSize(3) >= 60);
    }

    void hoverIsTrackedOnCellsAndSections()
    {
        EntryTableFixture fixture(viewTestColumns(), 5);
        QVERIFY(fixture.start());
        EntryView *view = fixture.view();
        const QPoint cell = view->visualRect(fixture.index(2, 1)).center();
        QHoverEvent overCell(QEvent::HoverMove, cell, QPoint(0, 0));
        // sendEvent handles the event before it returns, so the result can be read without
        // waiting. For the view, hover events go to the viewport.
        QApplication::sendEvent(view->viewport(), &overCell);
        QCOMPARE(view->hoveredIndex(), fixture.index(2, 1));
        QCOMPARE(view->hoverRow(), 2);
        // Five pixels below the last row there is no cell. Both the index and the row must be
        // reset there, not kept from the previous position.
        const QPoint below(5, view->rowViewportPosition(4) + view->rowHeight(4) + 5);
        QHoverEvent overNothing(QEvent::HoverMove, below, cell);
        QApplication::sendEvent(view->viewport(), &overNothing);
        QVERIFY(!view->hoveredIndex().isValid());
        QCOMPARE(view->hoverRow(), -1);

        auto *header = static_cast<EntryHeaderView *>(fixture.header());
        QHoverEvent overSection(QEvent::HoverMove, fixture.sectionPoint(2), QPoint(0, 0));
        // Unlike the view, the header gets its hover events on the widget itself and not on its
        // viewport.
        QApplication::sendEvent(header, &overSection);
        QCOMPARE(header->hoverSection(), 2);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(header, &leave);
        QCOMPARE(header->hoverSection(), -1);
    }

    void dropsFromElsewhereReachTheProvider()
    {
        // Only a drop whose source is the view itself is swallowed; the
        // offscreen platform ends every drag at once, so that case cannot be
        // produced here, but anything else must still be dropped.
        EntryTableFixture fixture(viewTestColumns(), 5);
        QVERIFY(fixture.start());
        QMimeData data;
        // This is the type the test provider works with; another one would not show that the drop
        // is passed on.
        data.setData(QStringLiteral("application/x-test-rows"), "1");
        const QPoint pos = fixture.view()->visualRect(fixture.index(2, 0)).center();
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event comes first, as in a real drag, and must be accepted before the drop is
        // sent.
        QApplication::sendEvent(fixture.view()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // An event built by hand has no source widget, so it stands for a drag that began outside
        // the view.
        QVERIFY(!drop.source());
        QApplication::sendEvent(fixture.view()->viewport(), &drop);
        QCOMPARE(fixture.provider.drops, 1);
    }
};

CORVANTA_TEST_CLASS(EntryViewTest)
#include "tst_EntryView.moc"
