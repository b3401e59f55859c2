/*
 * Cuts a page's items into a tree at the widest empty band, again and again, and reads the tree
 * back in reading order. segmentBlock() projects the items on both axes, picks a cut and recurses
 * into the halves until no gap is wide enough. readingOrder() sorts siblings by position as it
 * walks, while nextItemInReadingOrder() starts from the node under a point. Y grows upwards
 * throughout, so of two stacked blocks the one with the larger y is read first.
 */
#include "textExtraction/PageSegmenter.h"

#include <algorithm>
#include <cmath>

#include "textExtraction/LeafNodeCollector.h"
#include "textExtraction/PageSegmentNode.h"

namespace {

// Gaps and line overlaps up to this many page units do not count.
const double PageSegmenterMinimumGap = 5.0;

QString pageSegmenterNumber(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'g', -1, QLatin1Char(' '));
}

} // namespace

// The caller owns the root and frees the tree with it. The root keeps the rectangle given; the
// nodes below it get the tight bounds of their items.
PageSegmentNode *PageSegmenter::segmentBlock(const QRectF &rect, const QVector<PageItem> &items)
{
    auto *root = new PageSegmentNode(rect, items);
    segmentBlock(root, 0);
    return root;
}

void PageSegmenter::segmentBlock(PageSegmentNode *node, int depth)
{
    const QVector<PageItem> items = node->items();
    // The vertical profile finds gaps between rows, the horizontal one gaps between columns.
    const QPair<double, double> cutY = selectCut(projectionProfile(items, Qt::Vertical));
    const QPair<double, double> cutX = selectCut(projectionProfile(items, Qt::Horizontal));
    // The second value of a cut is the width of its gap. Gaps of 12 in y and 20 in x cut between
    // columns; on a tie the cut between rows wins.
    const bool vertical = cutX.second > cutY.second;
    const QPair<double, double> cut = vertical ? cutX : cutY;
    // A profile without a gap reports width -1, so it ends the recursion here too.
    if (cut.second <= PageSegmenterMinimumGap)
        return;

    QVector<PageItem> first;
    QVector<PageItem> second;
    partitionItems(items, &first, &second, cut.first, vertical);
    const QPair<QRectF, QRectF> rects = splitRect(node->boundingRect(), cut.first, vertical);
    for (const auto &part : {qMakePair(rects.first, first), qMakePair(rects.second, second)}) {
        auto *child = new PageSegmentNode(part.first, part.second);
        // The bounds become those of the items alone. A point in the gap then lies in no child,
        // and nodeAtPoint() answers with this node.
        child->shrinkBoundingRect();
        node->addChild(child);
        // One item cannot hold a gap, so it stays a leaf.
        if (part.second.size() >= 2)
            segmentBlock(child, depth + 1);
    }
}

// The root must not be null here. The leaves returned still belong to the tree.
QList<PageSegmentNode *> PageSegmenter::readingOrder(PageSegmentNode *root)
{
    LeafNodeCollector collector;
    visitInReadingOrder(root, &collector);
    return collector.leaves();
}

QVector<PageItem> PageSegmenter::itemsInReadingOrder(const QVector<PageItem> &items)
{
    QVector<PageItem> sorted = items;
    // Merge sort: the comparator is not a strict weak order, which an
    // introsort may answer by reading past the range.
    std::stable_sort(sorted.begin(), sorted.end(), itemReadingOrderLessThan);
    return sorted;
}

// The innermost node around the point decides. In a leaf it is the item under the point, or else
// the next one below; between children it is the first item of the first child that reaches past
// the point.
PageItem PageSegmenter::nextItemInReadingOrder(PageSegmentNode *root, QPointF point)
{
    PageSegmentNode *node = nodeAtPoint(root, point);
    if (!node)
        return PageItem::invalid();

    const QVector<PageSegmentNode *> children = node->children();
    if (children.isEmpty()) {
        const QVector<PageItem> items = itemsInReadingOrder(node->items());
        for (const PageItem &item : items) {
            if (item.rect.contains(point))
                return item;
        }
        // The y of an item is its lower edge. With items 10 high at y 80 and 60, a point at y 75
        // passes over the first and gets the second.
        for (const PageItem &item : items) {
            if (item.rect.y() < point.y())
                return item;
        }
        return PageItem::invalid();
    }

    const bool columns = hasColumnLayout(node);
    for (PageSegmentNode *child : children) {
        const QRectF rect = child->boundingRect();
        const bool beyond = columns ? rect.x() + rect.width() > point.x()
                                    : rect.y() + rect.height() > point.y();
        if (!beyond)
            continue;
        // The child may itself be divided, so its first leaf in reading order supplies the item.
        const QList<PageSegmentNode *> leaves = readingOrder(child);
        if (leaves.isEmpty())
            return PageItem::invalid();
        const QVector<PageItem> items = itemsInReadingOrder(leaves.first()->items());
        return items.isEmpty() ? PageItem::invalid() : items.first();
    }
    return PageItem::invalid();
}

QString PageSegmenter::treeToString(PageSegmentNode *root)
{
    QString text;
    appendTree(&text, root, 0);
    return text;
}

void PageSegmenter::appendTree(QString *text, PageSegmentNode *node, int depth)
{
    if (!node)
        return;
    // The line break goes before each node but the first, so the text does not end with one.
    if (!text->isEmpty())
        text->append(QLatin1Char('\n'));
    text->append(QString(depth, QLatin1Char(' ')));
    text->append(QStringLiteral("Node %1. Items: %2")
                         .arg(rectCoordStr(node->boundingRect()))
                         .arg(node->items().size()));
    for (PageSegmentNode *child : node->children())
        appendTree(text, child, depth + 1);
}

// Each item becomes two events, +1 where it starts and -1 where it ends, so a running sum tells
// how many items cover a position. Items at 0 to 10 and 30 to 40 give 0 +1, 10 -1, 30 +1, 40 -1.
QVector<ProjectionPoint> PageSegmenter::projectionProfile(const QVector<PageItem> &items,
                                                          Qt::Orientation orientation)
{
    QVector<ProjectionPoint> points;
    points.reserve(items.size() * 2);
    for (const PageItem &item : items) {
        if (orientation == Qt::Vertical) {
            points.append({item.rect.y(), 1});
            points.append({item.rect.y() + item.rect.height(), -1});
        } else {
            points.append({item.rect.x(), 1});
            points.append({item.rect.x() + item.rect.width(), -1});
        }
    }
    // Equal positions may come out in either order. Two touching items then show a gap of width 0
    // or none, and neither leads to a cut.
    std::sort(points.begin(), points.end(), projPointPosLessThan);
    return points;
}

// Returns the middle and the width of the widest stretch where the running sum is 0, or -1 for
// both. For items at 0 to 10 and 30 to 40 the sum drops to 0 at 10 and rises at 30, giving middle
// 20 and width 20.
QPair<double, double> PageSegmenter::selectCut(const QVector<ProjectionPoint> &points)
{
    QPair<double, double> best(-1, -1);
    const int n = points.size();
    int depth = 0;
    bool inGap = false;
    double gapStart = 0;
    for (int i = 0; i < n; ++i) {
        const ProjectionPoint &point = points.at(i);
        depth += point.delta;
        // The outermost events bound the items as a whole; the sum reaching 0 at the last one is
        // the margin, not a gap.
        if (i == 0 || i == n - 1)
            continue;
        if (depth == 0) {
            inGap = true;
            gapStart = point.position;
        } else if (inGap) {
            inGap = false;
            const double width = point.position - gapStart;
            // Strictly wider, so of equal gaps the one at the lowest position is kept.
            if (width > best.second)
                best = qMakePair((point.position + gapStart) * 0.5, width);
        }
    }
    return best;
}

bool PageSegmenter::verticalPartition(const QRectF &itemRect, double cut)
{
    return cut > itemRect.x() + itemRect.width();
}

bool PageSegmenter::horizontalPartition(const QRectF &itemRect, double cut)
{
    return cut > itemRect.y() + itemRect.height();
}

// The first part is the left or the lower one. A cut from the middle of a gap crosses no item and
// leaves some on both sides, which is what makes the recursion end; an item crossing any other cut
// would go to the second part.
void PageSegmenter::partitionItems(const QVector<PageItem> &items, QVector<PageItem> *first,
                                   QVector<PageItem> *second, double cut, bool vertical)
{
    for (const PageItem &item : items) {
        const bool inFirst = vertical ? verticalPartition(item.rect, cut)
                                      : horizontalPartition(item.rect, cut);
        (inFirst ? first : second)->append(item);
    }
}

// The halves meet at the cut: x 0 and width 100 cut at 40 give widths 40 and 60.
QPair<QRectF, QRectF> PageSegmenter::splitRect(const QRectF &rect, double cut, bool vertical)
{
    if (vertical)
        return qMakePair(QRectF(rect.x(), rect.y(), cut - rect.x(), rect.height()),
                         QRectF(cut, rect.y(), rect.x() + rect.width() - cut, rect.height()));
    return qMakePair(QRectF(rect.x(), rect.y(), rect.width(), cut - rect.y()),
                     QRectF(rect.x(), cut, rect.width(), rect.y() + rect.height() - cut));
}

QPair<double, double> PageSegmenter::lineOverlap(double a1, double a2, double b1, double b2)
{
    if (a1 > a2)
        std::swap(a1, a2);
    if (b1 > b2)
        std::swap(b1, b2);
    const double start = std::max(a1, b1);
    const double end = std::min(a2, b2);
    return end > start ? qMakePair(start, end) : qMakePair(0.0, 0.0);
}

QPair<double, double> PageSegmenter::xOverlap(const QRectF &r1, const QRectF &r2)
{
    return lineOverlap(r1.x(), r1.x() + r1.width(), r2.x(), r2.x() + r2.width());
}

QPair<double, double> PageSegmenter::yOverlap(const QRectF &r1, const QRectF &r2)
{
    return lineOverlap(r1.y(), r1.y() + r1.height(), r2.y(), r2.y() + r2.height());
}

// Visits a node before its children; a false from the visitor is passed up through all levels and
// stops the walk.
bool PageSegmenter::visitInReadingOrder(PageSegmentNode *node, NodeVisitor *visitor)
{
    if (!visitor->visit(node))
        return false;
    QVector<PageSegmentNode *> children = node->children();
    // Sorts a copy, so the tree keeps its own order. The sort is needed because a cut between rows
    // stores the lower half first.
    std::stable_sort(children.begin(), children.end(), readingOrderLessThan);
    for (PageSegmentNode *child : qAsConst(children)) {
        if (!visitInReadingOrder(child, visitor))
            return false;
    }
    return true;
}

// Blocks that share some x range are read from top to bottom, others from left to right, whatever
// their heights.
bool PageSegmenter::readingOrderLessThan(const PageSegmentNode *a, const PageSegmentNode *b)
{
    const QRectF ra = a->boundingRect();
    const QRectF rb = b->boundingRect();
    const QPair<double, double> overlap = xOverlap(ra, rb);
    if (overlap.second > overlap.first)
        return ra.y() > rb.y();
    return ra.x() < rb.x();
}

// Items sharing more than the minimum gap in height count as one line and go from left to right.
// Items 10 high at y 100 and 103 share 7 and do so; at y 100 and 106 they share 4, and the higher
// one comes first.
bool PageSegmenter::itemReadingOrderLessThan(const PageItem &p, const PageItem &q)
{
    const QPair<double, double> overlap = yOverlap(p.rect, q.rect);
    if (overlap.second - overlap.first > PageSegmenterMinimumGap)
        return p.rect.x() < q.rect.x();
    return p.rect.y() > q.rect.y();
}

bool PageSegmenter::projPointPosLessThan(const ProjectionPoint &a, const ProjectionPoint &b)
{
    return a.position < b.position;
}

// Returns the innermost node around the point, or null when the point is outside this node.
PageSegmentNode *PageSegmenter::nodeAtPoint(PageSegmentNode *node, QPointF point)
{
    if (!node || !node->boundingRect().contains(point))
        return nullptr;
    for (PageSegmentNode *child : node->children()) {
        if (PageSegmentNode *found = nodeAtPoint(child, point))
            return found;
    }
    return node;
}

bool PageSegmenter::hasColumnLayout(const PageSegmentNode *node)
{
    const QVector<PageItem> items = node->items();
    return items.size() >= 2
            && items.at(1).rect.x() < items.at(0).rect.x() + items.at(0).rect.width();
}

// The tolerance is relative to the smaller value, so only 0 itself is nearly equal to 0.
static bool pageSegmenterNearlyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// The far edges are sums that may differ by rounding, so an inner rectangle flush with the outer
// one still counts as inside.
bool PageSegmenter::fuzzyContains(const QRectF &outer, const QRectF &inner)
{
    const auto inside = [](double lower, double upper) {
        return lower < upper || pageSegmenterNearlyEqual(lower, upper);
    };
    return inside(outer.x(), inner.x()) && inside(outer.y(), inner.y())
            && inside(inner.x() + inner.width(), outer.x() + outer.width())
            && inside(inner.y() + inner.height(), outer.y() + outer.height());
}

// True for an empty list.
bool PageSegmenter::rectContainsItems(const QRectF &rect, const QVector<PageItem> &items)
{
    return std::all_of(items.cbegin(), items.cend(),
                       [&rect](const PageItem &item) { return fuzzyContains(rect, item.rect); });
}

// Prints two corners, not a size: x 10, y 20, width 30 and height 40 give (10, 20, 40, 60).
QString PageSegmenter::rectCoordStr(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
            .arg(pageSegmenterNumber(rect.x()), pageSegmenterNumber(rect.y()),
                 pageSegmenterNumber(rect.x() + rect.width()),
                 pageSegmenterNumber(rect.y() + rect.height()));
}
