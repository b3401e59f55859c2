/*
 * Checks how a page's text boxes are cut into a tree of blocks and read back in order, using small
 * hand-placed rectangles whose gaps decide the outcome. Most cases build a tree with segmentBlock,
 * then ask the same segmenter for its leaves, its item order or the item at or after a point. The
 * remaining cases call the line ordering, the overlap helper and the cut selection directly, so a
 * wrong tree can be traced to the step that caused it.
 */
#include "common/TestRegistry.h"

#include "textExtraction/PageSegmentNode.h"
#include "textExtraction/PageSegmenter.h"

#include <QtTest>

#include <memory>

// Lets QVector<PageItem> serve as a test data column and be fetched with QFETCH. It has to stand
// at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(PageItem)

namespace {

// Keeps the order of the items as given, so comparisons on its result also check order.
QList<int> segmenterIndexes(const QVector<PageItem> &items)
{
    QList<int> indexes;
    for (const PageItem &item : items)
        indexes.append(item.index);
    return indexes;
}

// The item indexes of the leaves in reading order, each leaf's items in
// item reading order.
QList<int> segmenterReadingOrder(PageSegmenter &segmenter, PageSegmentNode *root)
{
    QList<int> indexes;
    // Two orderings are combined here: the leaves across the page, then the items inside each
    // leaf. A fault in either shows up in the joined list.
    for (PageSegmentNode *leaf : segmenter.readingOrder(root))
        indexes += segmenterIndexes(segmenter.itemsInReadingOrder(leaf->items()));
    return indexes;
}

} // namespace

class PageSegmenterTest : public QObject
{
    Q_OBJECT

private slots:
    void twoColumnsAreCutFirstAndReadLeftColumnFirst()
    {
        // Columns 20 apart, lines 12 apart (y grows upward: 0 and 2 are the
        // upper lines).
        const QVector<PageItem> items {
                {0, QRectF(0, 122, 100, 10)},
                {1, QRectF(0, 100, 100, 10)},
                {2, QRectF(120, 122, 100, 10)},
                {3, QRectF(120, 100, 100, 10)},
        };
        PageSegmenter segmenter;
        const QRectF page(0, 0, 300, 300);
        // The caller owns the returned tree. The raw child pointers taken from it below are valid
        // only while root lives.
        std::unique_ptr<PageSegmentNode> root(segmenter.segmentBlock(page, items));
        // The root keeps the rectangle passed in, although the items cover only x 0 to 220 and y
        // 100 to 132.
        QCOMPARE(root->boundingRect(), page);
        QCOMPARE(root->children().size(), 2);
        const PageSegmentNode *left = root->children().at(0);
        // A child's rectangle shrinks to its items: y 100 to 132 gives the height of 32.
        QCOMPARE(left->boundingRect(), QRectF(0, 100, 100, 32));
        QCOMPARE(segmenterIndexes(left->items()), (QList<int> {0, 1}));
        QCOMPARE(left->children().size(), 2);
        // Children of a cut across y are stored with the smaller y first, so the lower line, item
        // 1, is child 0. Reading order must therefore visit them in reverse, as the next check
        // shows.
        QCOMPARE(segmenterIndexes(left->children().at(0)->items()), QList<int> {1});
        QCOMPARE(segmenterReadingOrder(segmenter, root.get()), (QList<int> {0, 1, 2, 3}));

        // The printed numbers are left, bottom, right and top, not width and height. Each level
        // indents by one space, and no line feed ends the text.
        QCOMPARE(segmenter.treeToString(root.get()),
                 QStringLiteral("Node (0, 0, 300, 300). Items: 4\n"
                                " Node (0, 100, 100, 132). Items: 2\n"
                                "  Node (0, 100, 100, 110). Items: 1\n"
                                "  Node (0, 122, 100, 132). Items: 1\n"
                                " Node (120, 100, 220, 132). Items: 2\n"
                                "  Node (120, 100, 220, 110). Items: 1\n"
                                "  Node (120, 122, 220, 132). Items: 1"));

        // A point on the right column's lower line, and one between the
        // left column's lines: the line below it follows.
        QCOMPARE(segmenter.nextItemInReadingOrder(root.get(), QPointF(150, 105)).index, 3);
        QCOMPARE(segmenter.nextItemInReadingOrder(root.get(), QPointF(50, 116)).index, 1);
        // The point lies outside the page rectangle, so no item is found.
        QVERIFY(!segmenter.nextItemInReadingOrder(root.get(), QPointF(400, 400)).isValid());
    }

    // Both gaps are 10 wide. Cutting across y keeps each row whole; cutting across x first would
    // read 0, 2, 1, 3.
    void equalGapsAreCutAcrossY()
    {
        const QVector<PageItem> items {
                {0, QRectF(0, 20, 10, 10)},
                {1, QRectF(20, 20, 10, 10)},
                {2, QRectF(0, 0, 10, 10)},
                {3, QRectF(20, 0, 10, 10)},
        };
        PageSegmenter segmenter;
        std::unique_ptr<PageSegmentNode> root(segmenter.segmentBlock(QRectF(0, 0, 30, 30), items));
        QCOMPARE(root->children().size(), 2);
        // Child 0 is the lower row, yet the reading order below starts with the upper one.
        QCOMPARE(segmenterIndexes(root->children().at(0)->items()), (QList<int> {2, 3}));
        QCOMPARE(segmenterReadingOrder(segmenter, root.get()), (QList<int> {0, 1, 2, 3}));
    }

    void smallGapsLeaveOneLeaf_data()
    {
        QTest::addColumn<QVector<PageItem>>("items");
        QTest::newRow("one item") << QVector<PageItem> {{7, QRectF(10, 10, 50, 10)}};
        // Both the horizontal and the vertical gap are 5, which is too small to cut, whereas the
        // gaps of 10 in the previous test are cut.
        QTest::newRow("gaps of 5") << QVector<PageItem> {
                {0, QRectF(0, 15, 50, 10)}, {1, QRectF(0, 0, 50, 10)}, {2, QRectF(55, 0, 50, 10)}};
    }

    void smallGapsLeaveOneLeaf()
    {
        QFETCH(QVector<PageItem>, items);
        PageSegmenter segmenter;
        std::unique_ptr<PageSegmentNode> root(
                segmenter.segmentBlock(QRectF(0, 0, 200, 200), items));
        QVERIFY(root->children().isEmpty());
        // An uncut root is itself the single leaf.
        QCOMPARE(segmenter.readingOrder(root.get()), QList<PageSegmentNode *> {root.get()});
    }

    void pointsInsideALeafFindTheirLine()
    {
        // Lines 4 apart stay in one leaf.
        const QVector<PageItem> items {{2, QRectF(0, 0, 100, 10)},
                                       {0, QRectF(0, 28, 100, 10)},
                                       {1, QRectF(0, 14, 100, 10)}};
        PageSegmenter segmenter;
        // The block reaches down to y -10, which leaves room inside it for a point below the last
        // line.
        std::unique_ptr<PageSegmentNode> root(
                segmenter.segmentBlock(QRectF(0, -10, 100, 50), items));
        QVERIFY(root->children().isEmpty());
        QCOMPARE(segmenter.nextItemInReadingOrder(root.get(), QPointF(50, 30)).index, 0);
        // y 26 falls in the gap between item 1, which ends at 24, and item 0, which starts at 28.
        // The lower line is the answer, whatever order the items were given in.
        QCOMPARE(segmenter.nextItemInReadingOrder(root.get(), QPointF(50, 26)).index, 1);
        QCOMPARE(segmenter.nextItemInReadingOrder(root.get(), QPointF(50, 12)).index, 2);
        // Below the last line nothing follows.
        QVERIFY(!segmenter.nextItemInReadingOrder(root.get(), QPointF(50, -5)).isValid());
    }

    void noItemsGiveTheRootAlone()
    {
        PageSegmenter segmenter;
        const QRectF page(0, 0, 100, 100);
        std::unique_ptr<PageSegmentNode> root(segmenter.segmentBlock(page, {}));
        QCOMPARE(root->boundingRect(), page);
        QVERIFY(root->children().isEmpty());
        QCOMPARE(segmenter.readingOrder(root.get()), QList<PageSegmentNode *> {root.get()});
        // With nothing to find, the result is an invalid item with index -1 and an empty
        // rectangle, not a null pointer.
        const PageItem next = segmenter.nextItemInReadingOrder(root.get(), QPointF(50, 50));
        QCOMPARE(next.index, -1);
        QCOMPARE(next.rect, QRectF(0, 0, 0, 0));
    }

    void itemsOfOneLineReadLeftToRight_data()
    {
        QTest::addColumn<double>("rightY");
        QTest::addColumn<QList<int>>("order");
        // The left item spans y 0 to 10.
        QTest::newRow("overlap 6: one line") << 4.0 << QList<int> {0, 1};
        // The right item spans 5 to 15 and shares exactly half of the height of 10. That is not
        // enough for one line, so the order goes by height and the right item comes first.
        QTest::newRow("overlap 5: the higher first") << 5.0 << QList<int> {1, 0};
        QTest::newRow("no overlap, right one lower") << -20.0 << QList<int> {0, 1};
    }

    void itemsOfOneLineReadLeftToRight()
    {
        QFETCH(double, rightY);
        QFETCH(QList<int>, order);
        // The right item is passed first, so an expected order of 0, 1 can't come from leaving the
        // input untouched.
        const QVector<PageItem> items {{1, QRectF(100, rightY, 50, 10)}, {0, QRectF(0, 0, 50, 10)}};
        PageSegmenter segmenter;
        QCOMPARE(segmenterIndexes(segmenter.itemsInReadingOrder(items)), order);
    }

    void lineOverlap_data()
    {
        QTest::addColumn<QList<double>>("ranges");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // Ranges that merely meet at 10 count as no overlap, and the result is 0, 0 rather than
        // 10, 10.
        QTest::newRow("touching") << QList<double> {0, 10, 10, 20} << 0.0 << 0.0;
        QTest::newRow("apart") << QList<double> {0, 10, 11, 20} << 0.0 << 0.0;
        QTest::newRow("overlapping") << QList<double> {0, 10, 4, 20} << 4.0 << 10.0;
        // The two ends of a range may come in either order: 10, 0 and 20, 4 give the same 4 to 10
        // as the row above.
        QTest::newRow("reversed ends") << QList<double> {10, 0, 20, 4} << 4.0 << 10.0;
        QTest::newRow("contained") << QList<double> {0, 30, 4, 20} << 4.0 << 20.0;
    }

    void lineOverlap()
    {
        QFETCH(QList<double>, ranges);
        QFETCH(double, start);
        QFETCH(double, end);
        QCOMPARE(PageSegmenter::lineOverlap(ranges.at(0), ranges.at(1), ranges.at(2), ranges.at(3)),
                 qMakePair(start, end));
    }

    void selectCutTakesTheWidestGap()
    {
        const QVector<PageItem> items {
                {0, QRectF(0, 0, 10, 1)}, {1, QRectF(14, 0, 10, 1)}, {2, QRectF(30, 0, 10, 1)}};
        const auto points = PageSegmenter::projectionProfile(items, Qt::Horizontal);
        // The gaps along x are 4 (10 to 14) and 6 (24 to 30). The result pairs the middle of the
        // wider one, 27, with its width, 6.
        QCOMPARE(PageSegmenter::selectCut(points), qMakePair(27.0, 6.0));
        // An empty profile has no gap to cut, which is reported as -1 for both position and width.
        QCOMPARE(PageSegmenter::selectCut({}), qMakePair(-1.0, -1.0));
    }
};

CORVANTA_TEST_CLASS(PageSegmenterTest)

#include "tst_PageSegmenter.moc"
