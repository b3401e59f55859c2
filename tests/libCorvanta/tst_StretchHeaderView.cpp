#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "libCorvanta/StretchHeaderView.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// A table of four columns: an icon column of fixed width, then stretching
// ones at 2:1:1.
struct StretchHeaderTable
{
    StretchHeaderTable()
        : model(3, 4)
    {
        header = new Corvanta::StretchHeaderView(Qt::Horizontal, &view);
        view.setHorizontalHeader(header);
        view.setModel(&model);
        header->setMainAbstractItemView(&view);
        header->QHeaderView::setMinimumSectionSize(16);
        header->setStretchFactor(1, 2);
        header->setStretchFactor(2, 1);
        header->setStretchFactor(3, 1);
        header->setMinimumSectionSize(3, 120);
        header->resizeSection(0, 24);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000)));
    }

    int shownWidth() const
    {
        int width = 0;
        for (int section = 0; section < header->count(); ++section)
            width += header->sectionSize(section);
        return width;
    }

    QStandardItemModel model;
    QTableView view;
    Corvanta::StretchHeaderView *header = nullptr;
};

class StretchHeaderViewTest : public QObject
{
    Q_OBJECT

private slots:
    void restoresWhatWasSavedUnderTheKey()
    {
        QSettings().remove(QStringLiteral("HeaderViewStates"));
        {
            StretchHeaderTable table;
            table.header->resizeSection(1, 170);
            table.header->setSortIndicator(2, Qt::DescendingOrder);
            table.header->saveState(QStringLiteral("documents/table"));
        }
        StretchHeaderTable table;
        QCOMPARE(table.header->restoreState(QStringLiteral("never saved")), 0);
        QVERIFY(table.header->sectionSize(1) != 170);
        QCOMPARE(table.header->restoreState(QStringLiteral("documents/table")),
                 int(Corvanta::StretchHeaderView::SectionSizesRestored
                     | Corvanta::StretchHeaderView::SortIndicatorRestored));
        QCOMPARE(table.header->sectionSize(1), 170);
        QCOMPARE(table.header->sortIndicatorSection(), 2);
        QCOMPARE(table.header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void smartResizeFitsTheSectionsOnce()
    {
        StretchHeaderTable table;
        const int available = table.view.viewport()->width();
        table.header->smartResizeColumns();
        QCOMPARE(table.shownWidth(), available);
        QCOMPARE(table.header->sectionSize(0), 24);
        // Two to one, within rounding; the minimum of the last holds.
        QVERIFY(qAbs(table.header->sectionSize(1) - 2 * table.header->sectionSize(2)) <= 2);
        QVERIFY(table.header->sectionSize(3) >= 120);

        // Once: a wider view keeps the sizes...
        const int before = table.header->sectionSize(1);
        table.view.resize(800, 200);
        QTRY_COMPARE(table.view.viewport()->width(), available + 300);
        QCOMPARE(table.header->sectionSize(1), before);
        // ...until the header follows the width.
        table.header->setDynamicResize(true);
        QCOMPARE(table.shownWidth(), available + 300);
        table.view.resize(600, 200);
        QTRY_COMPARE(table.shownWidth(), table.view.viewport()->width());
    }

    void fixedSectionTakesItsContentsWidth()
    {
        StretchHeaderTable table;
        table.model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Id"));
        const int narrow = table.header->sectionSizeFromContents(0, true);
        table.model.setHeaderData(0, Qt::Horizontal, QStringLiteral("A much longer caption"));
        const int wide = table.header->sectionSizeFromContents(0, true);
        QVERIFY(wide - narrow
                >= table.header->fontMetrics().horizontalAdvance(QStringLiteral(" much longer ")));
    }
};

CORVANTA_TEST_CLASS(StretchHeaderViewTest)
#include "tst_StretchHeaderView.moc"
