/*
 * Drives an EntryController through a recording provider and checks which queries arrive, when
 * they arrive, and how column state is captured and applied. Setting a provider grants five
 * immediate deliveries; once they are spent, further changes are merged into one query that a
 * timer sends. The delivery tests therefore note the number of recorded queries after setProvider,
 * which already delivers one itself, and count from there. The column state tests capture a state
 * from the controller, alter it or the header, apply it and read the header back.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "TestEntryProvider.h"
#include "entryView/EntryController.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryView.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Columns 0 and 1 are sortable, 2 and 3 are not. With four columns the valid sections are 0 to 3,
// which makes 4 the first index beyond the header.
QVector<EntryColumnInfo> sortableColumns()
{
    return {makeColumn(QStringLiteral("a"), EntryColumnInfo::ColumnSortable),
            makeColumn(QStringLiteral("b"), EntryColumnInfo::ColumnSortable),
            makeColumn(QStringLiteral("c")), makeColumn(QStringLiteral("d"))};
}

} // namespace

class EntryControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // A null provider is ignored as a whole: no signal is sent, the old provider and its query
    // stay in use, and the delivery budget is not refilled.
    void nullProviderChangesNothing()
    {
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        EntryQuery providerQuery;
        // The provider hands out this object as its query, which lets the test compare addresses
        // instead of contents.
        provider.queryObject = &providerQuery;
        // With no row count announced the model stays empty, and no scroll report from a filling
        // view disturbs the query counts.
        provider.announceCount = false;
        controller.setProvider(&provider);
        QCOMPARE(controller.query(), &providerQuery);
        // These four changes and the delivery made inside setProvider use up the budget of five.
        // The index alternates between the two sortable columns.
        for (int i = 0; i < 4; ++i)
            controller.sortColumnChanged(i % 2, true);
        const int delivered = provider.queries.size();

        QSignalSpy changed(&controller, &EntryController::providerChanged);
        controller.setProvider(nullptr);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(controller.provider(), &provider);
        QCOMPARE(controller.query(), &providerQuery);
        // The budget of immediate deliveries was spent and stays spent.
        controller.sortColumnChanged(0, false);
        // A refilled budget would have delivered the change at once, and the count would already
        // be one higher here. Instead it arrives later, by the timer.
        QCOMPARE(provider.queries.size(), delivered);
        QTRY_COMPARE(provider.queries.size(), delivered + 1);
    }

    // The provider hears from the controller twice: synchronously inside setProvider, with an
    // empty window, and again once the queued row count has filled the view.
    void firstQueryArrivesBeforeSetProviderReturns()
    {
        QWidget window;
        window.resize(400, 300);
        EntryController controller(&window);
        controller.view()->resize(400, 300);
        window.show();
        // The window must be on screen before the provider is set, because the first query also
        // reports whether the view is visible.
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        TestEntryProvider provider(sortableColumns(), 50);
        QSignalSpy changed(&controller, &EntryController::providerChanged);
        controller.setProvider(&provider);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!provider.queries.isEmpty());
        // This is the latest query delivered during setProvider. The reference is read before the
        // event loop runs again, since a later query may move the stored records.
        const QueryRecord &first = provider.queries.last();
        QVERIFY(first.hasScroll);
        // The model has no rows before the provider's count arrives.
        QCOMPARE(first.startIndex, 0);
        QCOMPARE(first.numRows, 0);
        QVERIFY(first.viewVisible);
        QCOMPARE(controller.model()->rowCount(), 0);

        // The queued count fills the view, whose new window is delivered too.
        QTRY_COMPARE(controller.model()->rowCount(), 50);
        const QueryRecord &filled = provider.queries.last();
        QVERIFY(filled.hasScroll);
        QCOMPARE(filled.startIndex, 0);
        // More than one row shows that the window grew with the view; fewer than 50 shows that it
        // covers the visible part and not the whole model.
        QVERIFY(filled.numRows > 1);
        QVERIFY(filled.numRows < 50);
    }

    void laterChangesAreCoalescedByTheTimer()
    {
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        provider.announceCount = false;
        controller.setProvider(&provider);
        const int afterSet = provider.queries.size();

        // The provider's own scroll report was the first of five.
        for (int i = 1; i <= 4; ++i) {
            // Each call is delivered before it returns. At i = 4 the count is afterSet + 4 and the
            // budget is empty.
            controller.scrollChanged(i, 10);
            QCOMPARE(provider.queries.size(), afterSet + i);
            QCOMPARE(provider.queries.last().startIndex, i);
        }

        QElapsedTimer elapsed;
        elapsed.start();
        // With the budget spent, neither change goes out now. The count stays at afterSet + 4
        // until the timer sends a single query as number afterSet + 5.
        controller.scrollChanged(20, 10);
        controller.sortColumnChanged(1, false);
        QCOMPARE(provider.queries.size(), afterSet + 4);
        QTRY_COMPARE_WITH_TIMEOUT(provider.queries.size(), afterSet + 5, 2000);
        const qint64 waited = elapsed.elapsed();
        // The lower bound shows that delivery waited for the timer and not just for the next pass
        // of the event loop. The upper bound is scaled to allow for slow machines.
        QVERIFY2(waited >= 90, qPrintable(QString::number(waited)));
        QVERIFY2(waited <= TestTime::scaled(1000), qPrintable(QString::number(waited)));
        // Both changes travel in one query.
        const QueryRecord &coalesced = provider.queries.last();
        QVERIFY(coalesced.hasScroll && coalesced.hasSort);
        QCOMPARE(coalesced.startIndex, 20);
        QCOMPARE(coalesced.sortColumn, 1);
        QVERIFY(!coalesced.ascending);

        // The timer's delivery does not restore the budget.
        controller.scrollChanged(30, 10);
        QCOMPARE(provider.queries.size(), afterSet + 5);
        QTRY_COMPARE_WITH_TIMEOUT(provider.queries.size(), afterSet + 6, 2000);

        // A new provider gets a fresh budget.
        TestEntryProvider next(sortableColumns());
        next.announceCount = false;
        controller.setProvider(&next);
        // The old budget was empty, so an immediate delivery to the new provider can only come
        // from a new allowance.
        const int nextAfterSet = next.queries.size();
        controller.scrollChanged(5, 10);
        QCOMPARE(next.queries.size(), nextAfterSet + 1);
    }

    // After setProvider four immediate deliveries are left. If queryModified drew on them, the
    // fifth pass would have to wait for the timer, and so would the scroll change at the end.
    void queryModifiedDeliversWithoutSpendingTheBudget()
    {
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        provider.announceCount = false;
        controller.setProvider(&provider);
        const int afterSet = provider.queries.size();
        for (int i = 0; i < 6; ++i) {
            // The flag has to be set before queryModified, which delivers the query synchronously
            // and then clears it. That is why it is set again in each pass.
            controller.query()->setRefreshAll(true);
            controller.queryModified();
            QVERIFY(provider.queries.last().refreshAll);
            // Cleared after each delivery.
            QVERIFY(!controller.query()->shouldRefreshAll());
        }
        QCOMPARE(provider.queries.size(), afterSet + 6);
        controller.scrollChanged(3, 10);
        QCOMPARE(provider.queries.size(), afterSet + 7);
    }

    void mismatchedColumnStateIsRefused_data()
    {
        QTest::addColumn<int>("columnDelta");
        QTest::addColumn<int>("sortColumn");
        // Each row breaks one rule only. The first two give 3 and 5 columns for a header of 4 but
        // keep a valid sort column; the last has the right size but sorts by section 4.
        QTest::newRow("one column fewer") << -1 << 0;
        QTest::newRow("one column more") << 1 << 0;
        QTest::newRow("sort column beyond the header") << 0 << 4;
    }

    // A refused state must leave the header untouched, with no widths, hidden flags or sort order
    // applied before the mismatch is found.
    void mismatchedColumnStateIsRefused()
    {
        QFETCH(int, columnDelta);
        QFETCH(int, sortColumn);
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        controller.setProvider(&provider);
        QHeaderView *header = controller.view()->horizontalHeader();
        // Descending on section 1 differs from the ascending order put into the altered state, so
        // a partly applied sort would show.
        header->setSortIndicator(1, Qt::DescendingOrder);
        header->resizeSection(2, 77);
        const EntryController::ColumnsDisplayState before = controller.currentColumnDisplayState();
        QCOMPARE(before.columns.size(), 4);
        QCOMPARE(before.sortColumn, 1);

        EntryController::ColumnsDisplayState state = before;
        if (columnDelta < 0)
            state.columns.removeLast();
        else if (columnDelta > 0)
            state.columns.append(EntryController::ColumnsDisplayState::Column());
        for (auto &column : state.columns) {
            // Width 33 and the hidden flag act as markers: if a refused state were applied even in
            // part, they would turn up in the comparison below.
            column.width = 33;
            column.hidden = true;
        }
        state.sortColumn = sortColumn;
        state.sortOrder = Qt::AscendingOrder;
        QVERIFY(!controller.applyColumnDisplayState(state));

        const EntryController::ColumnsDisplayState after = controller.currentColumnDisplayState();
        QCOMPARE(after.sortColumn, 1);
        QCOMPARE(after.sortOrder, Qt::DescendingOrder);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(after.columns.at(i).width, before.columns.at(i).width);
            QCOMPARE(after.columns.at(i).hidden, false);
        }
    }

    // A sort column of -1 is a valid value meaning no sort. It is accepted, hides the indicator,
    // and is captured as -1 again.
    void sortColumnMinusOneRemovesTheIndicator()
    {
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        controller.setProvider(&provider);
        QHeaderView *header = controller.view()->horizontalHeader();
        header->setSortIndicator(0, Qt::AscendingOrder);

        EntryController::ColumnsDisplayState state = controller.currentColumnDisplayState();
        state.sortColumn = -1;
        QVERIFY(controller.applyColumnDisplayState(state));
        QVERIFY(!header->isSortIndicatorShown());
        // Captured while hidden, whatever section the indicator last pointed at.
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(controller.currentColumnDisplayState().sortColumn, -1);
    }

    void appliedSortReachesTheProvider()
    {
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        controller.setProvider(&provider);
        EntryController::ColumnsDisplayState state = controller.currentColumnDisplayState();
        state.sortColumn = 1;
        state.sortOrder = Qt::DescendingOrder;
        QVERIFY(controller.applyColumnDisplayState(state));
        // The sort may go out at once or by the timer, depending on the budget left, so the test
        // waits for it.
        QTRY_VERIFY(!provider.queries.isEmpty() && provider.queries.last().hasSort);
        QCOMPARE(provider.queries.last().sortColumn, 1);
        QVERIFY(!provider.queries.last().ascending);
    }

    // The state stores width and visibility by logical column. Visual positions are not part of
    // it, and applying it leaves them alone.
    void capturedStateRestoresSizesNotOrder()
    {
        QWidget window;
        EntryController controller(&window);
        TestEntryProvider provider(sortableColumns());
        controller.setProvider(&provider);
        QHeaderView *header = controller.view()->horizontalHeader();
        // Four different widths reveal a value that is restored to the wrong column.
        header->resizeSection(0, 60);
        header->resizeSection(1, 70);
        header->resizeSection(2, 80);
        header->resizeSection(3, 90);
        header->setSectionHidden(2, true);
        const EntryController::ColumnsDisplayState saved = controller.currentColumnDisplayState();
        // No sort was ever set: the state says so, and can be applied again.
        QCOMPARE(saved.sortColumn, -1);
        QCOMPARE(saved.columns.at(1).width, 70);
        QVERIFY(saved.columns.at(2).hidden);

        // The user moves and resizes columns and shows the hidden one.
        header->moveSection(0, 3);
        header->setSectionHidden(2, false);
        header->resizeSection(0, 150);
        header->resizeSection(1, 20);
        QVERIFY(controller.applyColumnDisplayState(saved));

        // Section 2 is left out of the width checks because QHeaderView reports a size of 0 for a
        // hidden section.
        QCOMPARE(header->sectionSize(0), 60);
        QCOMPARE(header->sectionSize(1), 70);
        QCOMPARE(header->sectionSize(3), 90);
        QVERIFY(header->isSectionHidden(2));
        QVERIFY(!header->isSectionHidden(0));
        // The on-screen order stays as the user left it.
        QCOMPARE(header->visualIndex(0), 3);
    }

    void layoutCallsReachTheView()
    {
        QWidget window;
        EntryController controller(&window);
        // Each value is read back from the controller and from the header that uses it, which
        // catches a setter that only stores its argument. No provider is needed for this.
        controller.setViewUniformEntryHeight(31);
        QCOMPARE(controller.viewUniformEntryHeight(), 31);
        QCOMPARE(controller.view()->verticalHeader()->defaultSectionSize(), 31);
        controller.setViewHeaderHeight(27);
        QCOMPARE(controller.viewHeaderHeight(), 27);
        QCOMPARE(controller.view()->horizontalHeader()->sizeHint().height(), 27);
        controller.setViewStretchColumnsToFit(true);
        QVERIFY(controller.viewStretchColumnsToFit());
    }
};

// The moc output is included below the class because Q_OBJECT is used in a .cpp file; without it
// the class would lack its meta object code.
CORVANTA_TEST_CLASS(EntryControllerTest)
#include "tst_EntryController.moc"
