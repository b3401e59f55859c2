/*
 * Tests PDF points, rectangles and links in page coordinates, where y grows upwards and a larger y
 * is nearer the top of the page. Many tests are data-driven: a slot ending in _data fills a table,
 * and the slot of the same name without that ending runs once per row and fetches the columns by
 * name. One reading order, by page, then height, then left edge, decides between points and
 * returns in the top left point of a list and in the order of rectangles. Default-constructed
 * objects are invalid and stand for "no result".
 */
#include "common/TestRegistry.h"

#include "localData/PdfLink.h"
#include "localData/PdfLinkTarget.h"
#include "localData/PdfPoint.h"
#include "localData/PdfRect.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

template<typename T>
QString debugText(const T &value)
{
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which flushes its stream
    // into the string, so the text is complete before it is read. QDebug adds a space after a
    // value, hence the trimming below.
    QDebug(&text) << value;
    return text.trimmed();
}

// Takes edges instead of a size and puts the origin at the lower edge, so the height is positive:
// rectOnPage(4, 10, 20, 50, 60) holds QRectF(10, 50, 10, 10). The bounding functions have to turn
// this upward form into the downward one.
PdfRect rectOnPage(quint16 page, double left, double right, double bottom, double top)
{
    return PdfRect(page, QRectF(left, bottom, right - left, top - bottom));
}

} // namespace

class PdfGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void pointReadingOrder_data()
    {
        QTest::addColumn<PdfPoint>("a");
        QTest::addColumn<PdfPoint>("b");
        QTest::addColumn<bool>("aLessThanB");
        // Storing both directions catches an operator that calls each of two points less than the
        // other, which would break sorting.
        QTest::addColumn<bool>("bLessThanA");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("higher on the page first")
                << PdfPoint(3, {10, 500}) << PdfPoint(3, {400, 100}) << true << false;
        QTest::newRow("same height: left first")
                << PdfPoint(3, {10, 100}) << PdfPoint(3, {400, 100}) << true << false;
        QTest::newRow("earlier page first, wherever on the page")
                << PdfPoint(2, {500, 0}) << PdfPoint(3, {0, 800}) << true << false;
        QTest::newRow("equal points")
                << PdfPoint(1, {5, 5}) << PdfPoint(1, {5, 5}) << false << false;
        // Comparisons with NaN are false, so neither height is greater. An operator that took this
        // for equal heights would go on to x and report 0 < 10.
        QTest::newRow("NaN y never orders by x")
                << PdfPoint(1, {0, nan}) << PdfPoint(1, {10, 5}) << false << false;
    }

    void pointReadingOrder()
    {
        QFETCH(PdfPoint, a);
        QFETCH(PdfPoint, b);
        QFETCH(bool, aLessThanB);
        QFETCH(bool, bLessThanA);
        QCOMPARE(a < b, aLessThanB);
        QCOMPARE(b < a, bLessThanA);
    }

    void pointBasics()
    {
        QVERIFY(!PdfPoint().isValid());
        PdfPoint point(2, {10.7, -3.9});
        QVERIFY(point.isValid());
        // x and y truncate towards zero: 10 + 2 + (-3).
        QCOMPARE(qHash(point), 9u);
        // Validity hangs on the page number: 0 makes the point invalid although its coordinates
        // are unchanged.
        point.setPageNumber(0);
        QVERIFY(!point.isValid());
        QCOMPARE(debugText(PdfPoint(3, {1.5, 2})), QStringLiteral("PdfPoint(3, (1.5, 2))"));
    }

    void rectCornersAndArea_data()
    {
        QTest::addColumn<PdfRect>("rect");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("area");

        QTest::newRow("corners upwards")
                << PdfRect(1, QPointF(0, 0), QPointF(10, 20)) << 10.0 << 20.0 << 200.0;
        // The size keeps its sign, second corner minus first, so the height is 0 - 20 = -20. The
        // area drops it: 10 * 20 = 200.
        QTest::newRow("corners downwards")
                << PdfRect(1, QPointF(0, 20), QPointF(10, 0)) << 10.0 << -20.0 << 200.0;
        QTest::newRow("size") << PdfRect(1, QPointF(5, 5), QSizeF(-2, 3)) << -2.0 << 3.0 << 6.0;
        // The fallback is a valid rectangle, unlike PdfRect(), with both sizes negative: -9.9 *
        // -9.9 = 98.01. QCOMPARE allows doubles a small relative error, so rounding in the product
        // does no harm.
        QTest::newRow("default fallback") << PdfRect::defaultPdfRect() << -9.9 << -9.9 << 98.01;
    }

    void rectCornersAndArea()
    {
        QFETCH(PdfRect, rect);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, area);
        QVERIFY(rect.isValid());
        QCOMPARE(rect.rect().width(), width);
        QCOMPARE(rect.rect().height(), height);
        QCOMPARE(rect.area(), area);
        // The second corner is the origin plus the signed size, so it can lie below the first:
        // origin (0, 20) with size (10, -20) gives (10, 0).
        const PdfPoint second = rect.bottomRightPoint();
        QCOMPARE(second.point(), QPointF(rect.rect().x() + width, rect.rect().y() + height));
        QCOMPARE(second.pageNumber(), rect.pageNumber());
    }

    void rectContainsOnlyOnItsPage()
    {
        const PdfRect rect(2, QRectF(0, 0, 10, 10));
        QVERIFY(rect.contains(PdfPoint(2, {5, 5})));
        // The same coordinates on another page are outside.
        QVERIFY(!rect.contains(PdfPoint(1, {5, 5})));
        QVERIFY(!rect.contains(PdfPoint(2, {15, 5})));
        QVERIFY(!PdfRect().isValid());
        // x2 and y2 are the second corner, not the size: 1 + 3 = 4 and 2 - 4 = -2.
        QCOMPARE(debugText(PdfRect(1, QRectF(1, 2, 3, -4))),
                 QStringLiteral("PdfRect(1, (x1: 1, y1:2, x2:4, y2:-2))"));
    }

    void rectEquality_data()
    {
        QTest::addColumn<PdfRect>("a");
        QTest::addColumn<PdfRect>("b");
        QTest::addColumn<bool>("equal");

        QTest::newRow("within fuzz")
                << PdfRect(1, QRectF(1, 5, 2, 2)) << PdfRect(1, QRectF(1 + 1e-14, 5, 2, 2)) << true;
        // A relative tolerance shrinks to nothing at zero, so even 1e-300 differs from it. The
        // other values are alike, which leaves x alone to decide this row.
        QTest::newRow("zero only equals zero")
                << PdfRect(1, QRectF(0, 5, 2, 2)) << PdfRect(1, QRectF(1e-300, 5, 2, 2)) << false;
        QTest::newRow("other page")
                << PdfRect(1, QRectF(1, 5, 2, 2)) << PdfRect(2, QRectF(1, 5, 2, 2)) << false;
        // Same origin and same absolute size, but one rectangle goes up from y = 5 and the other
        // down, so the sign of the height has to count.
        QTest::newRow("other height")
                << PdfRect(1, QRectF(1, 5, 2, 2)) << PdfRect(1, QRectF(1, 5, 2, -2)) << false;
    }

    void rectEquality()
    {
        QFETCH(PdfRect, a);
        QFETCH(PdfRect, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    void pdfNormalized_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("expected");

        // PDF orientation puts the origin at the upper left corner, with a positive width and a
        // negative height. A rectangle already in that form must come back unchanged.
        QTest::newRow("already in PDF orientation")
                << QRectF(5, 100, 50, -30) << QRectF(5, 100, 50, -30);
        QTest::newRow("upwards") << QRectF(5, 70, 50, 30) << QRectF(5, 100, 50, -30);
        // x runs from 55 back to 5 and y from 70 up to 100, so the left edge is 5, the upper edge
        // 100 and the size 50 by -30.
        QTest::newRow("leftwards") << QRectF(55, 70, -50, 30) << QRectF(5, 100, 50, -30);
    }

    void pdfNormalized()
    {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, expected);
        QCOMPARE(PdfRect::pdfNormalized(rect), expected);
    }

    void boundingRect_data()
    {
        QTest::addColumn<QList<PdfRect>>("rects");
        QTest::addColumn<PdfRect>("expected");

        QTest::newRow("none") << QList<PdfRect>() << PdfRect();
        // Together they span x from 10 to 40 and y from 10 to 60, so the result starts at (10, 60)
        // and measures 30 by -50.
        QTest::newRow("two on one page")
                << QList<PdfRect> {rectOnPage(4, 10, 20, 50, 60), rectOnPage(4, 30, 40, 10, 20)}
                << PdfRect(4, QRectF(10, 60, 30, -50));
        // A single rectangle is normalized too, not handed back as it came.
        QTest::newRow("one, made normal") << QList<PdfRect> {rectOnPage(2, 0, 10, 0, 10)}
                                          << PdfRect(2, QRectF(0, 10, 10, -10));
        // A rectangle belongs to one page, so a list that mixes pages has no bounding rectangle
        // and gives the invalid default.
        QTest::newRow("across pages")
                << QList<PdfRect> {rectOnPage(1, 0, 10, 0, 10), rectOnPage(2, 0, 10, 0, 10)}
                << PdfRect();
        // The first two share a page and the third does not, so comparing only the first pair
        // would miss it.
        QTest::newRow("a later rectangle on another page")
                << QList<PdfRect> {rectOnPage(1, 0, 10, 0, 10), rectOnPage(1, 5, 20, 0, 10),
                                   rectOnPage(3, 0, 1, 0, 1)}
                << PdfRect();
    }

    void boundingRect()
    {
        QFETCH(QList<PdfRect>, rects);
        QFETCH(PdfRect, expected);
        const PdfRect result = PdfRect::boundingRect(rects);
        QCOMPARE(result.isValid(), expected.isValid());
        QCOMPARE(result.pageNumber(), expected.pageNumber());
        QCOMPARE(result.rect(), expected.rect());
    }

    void boundingRectPerPage()
    {
        QVERIFY(PdfRect::boundingRectPerPage({}).isEmpty());

        QList<PdfRect> result = PdfRect::boundingRectPerPage({rectOnPage(2, 0, 10, 0, 10),
                                                              rectOnPage(1, 0, 5, 0, 5),
                                                              rectOnPage(2, 20, 30, 40, 50)});
        // The checks below go by index. Sorting first leaves the function free to return the pages
        // in any order.
        std::sort(result.begin(), result.end(), [](const PdfRect &a, const PdfRect &b) {
            return a.pageNumber() < b.pageNumber();
        });
        QCOMPARE(result.size(), 2);
        QCOMPARE(result.at(0), PdfRect(1, QRectF(0, 5, 5, -5)));
        // The two rectangles of page 2 were not neighbours in the input. They span x from 0 to 30
        // and y from 0 to 50.
        QCOMPARE(result.at(1), PdfRect(2, QRectF(0, 50, 30, -50)));
    }

    void topLeftPointOfList_data()
    {
        QTest::addColumn<QList<PdfRect>>("rects");
        QTest::addColumn<PdfPoint>("expected");

        QTest::newRow("none") << QList<PdfRect>() << PdfPoint();
        // The corner with the larger y wins, 300 over 100, whatever its place in the list.
        QTest::newRow("highest corner") << QList<PdfRect> {PdfRect(1, QRectF(50, 100, 20, -10)),
                                                           PdfRect(1, QRectF(10, 300, 20, -10))}
                                        << PdfPoint(1, {10, 300});
        // The corners are (50, 100) and (50 + 20, 100 + 10). The higher one is returned as it is,
        // so x is 70 and not the left edge, 50.
        QTest::newRow("upward rectangle: its second corner is higher")
                << QList<PdfRect> {PdfRect(1, QRectF(50, 100, 20, 10))} << PdfPoint(1, {70, 110});
        // The page is compared before the height: y = 10 on page 2 comes before y = 800 on page 3.
        QTest::newRow("earlier page wins") << QList<PdfRect> {PdfRect(3, QRectF(0, 800, 5, -5)),
                                                              PdfRect(2, QRectF(100, 10, 5, -5))}
                                           << PdfPoint(2, {100, 10});
    }

    void topLeftPointOfList()
    {
        QFETCH(QList<PdfRect>, rects);
        QFETCH(PdfPoint, expected);
        const PdfPoint point = PdfRect::topLeftPoint(rects);
        QCOMPARE(point.pageNumber(), expected.pageNumber());
        QCOMPARE(point.point(), expected.point());
    }

    void rectOrderFollowsTopLeftPoint()
    {
        QVERIFY(PdfRect(1, QRectF(0, 500, 1, -1)) < PdfRect(1, QRectF(0, 100, 1, -1)));
        // The rectangle on page 2 is higher up, yet it must not sort before one on page 1.
        QVERIFY(!(PdfRect(2, QRectF(0, 500, 1, -1)) < PdfRect(1, QRectF(0, 100, 1, -1))));
    }

    void linkTargetValidity_data()
    {
        QTest::addColumn<PdfLinkTarget>("target");
        QTest::addColumn<bool>("valid");

        QTest::newRow("none") << PdfLinkTarget() << false;
        // A page number does not make a target of type None valid.
        QTest::newRow("none with a page")
                << PdfLinkTarget(PdfLinkTarget::None, 3, QRectF()) << false;
        QTest::newRow("url") << PdfLinkTarget(QUrl(QStringLiteral("https://example.org/a")))
                             << true;
        // The bracket of the IPv6 host is never closed, so QUrl rejects the address and the target
        // is invalid with it.
        QTest::newRow("invalid url") << PdfLinkTarget(QUrl(QStringLiteral("http://[::1"))) << false;
        QTest::newRow("page 0") << PdfLinkTarget(PdfLinkTarget::Page, 0, QRectF()) << false;
        QTest::newRow("page 1") << PdfLinkTarget(PdfLinkTarget::Page, 1, QRectF()) << true;
        QTest::newRow("rect") << PdfLinkTarget(PdfLinkTarget::Rect, 4, QRectF(1, 2, 3, 4)) << true;
    }

    void linkTargetValidity()
    {
        QFETCH(PdfLinkTarget, target);
        QFETCH(bool, valid);
        QCOMPARE(target.isValid(), valid);
        // The source rectangle is valid here, so the validity of the link depends on the target
        // alone.
        const PdfLink link(PdfRect(1, QRectF(0, 0, 10, 10)), target);
        QCOMPARE(link.isValid(), valid);
        // Only valid links equal anything, themselves included.
        QCOMPARE(link == link, valid);
        // Now the source is the invalid default, and the links must differ even in the rows with a
        // valid target.
        QCOMPARE(PdfLink(PdfRect(), target) == PdfLink(PdfRect(), target), false);
    }

    void linkEquality()
    {
        const PdfLinkTarget target(PdfLinkTarget::Point, 2, QRectF(10, 20, 0, 0));
        const PdfLink link(PdfRect(1, QRectF(0, 0, 10, 10)), target);
        // Zero is only fuzzily equal to an exact zero.
        QVERIFY(link != PdfLink(PdfRect(1, QRectF(0, 1e-15, 10, 10)), target));
        QVERIFY(link == PdfLink(PdfRect(1, QRectF(0, 0, 10, 10)), target));
        // From here on one property changes at a time: the type of the target, then its page, then
        // the page of the source.
        QVERIFY(link
                != PdfLink(PdfRect(1, QRectF(0, 0, 10, 10)),
                           PdfLinkTarget(PdfLinkTarget::Page, 2, QRectF(10, 20, 0, 0))));
        QVERIFY(link
                != PdfLink(PdfRect(1, QRectF(0, 0, 10, 10)),
                           PdfLinkTarget(PdfLinkTarget::Point, 3, QRectF(10, 20, 0, 0))));
        QVERIFY(link != PdfLink(PdfRect(2, QRectF(0, 0, 10, 10)), target));
        QCOMPARE(link.source(), PdfRect(1, QRectF(0, 0, 10, 10)));
        QCOMPARE(link.target(), target);
    }

    void linkTargetDebugText_data()
    {
        QTest::addColumn<PdfLinkTarget>("target");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << PdfLinkTarget() << QStringLiteral("PdfLinkTarget(None)");
        QTest::newRow("url") << PdfLinkTarget(QUrl(QStringLiteral("https://example.org/a")))
                             << QStringLiteral("PdfLinkTarget(Url url:https://example.org/a)");
        // Page targets print the rectangle in Qt's own QRectF format, position first and then
        // width x height.
        QTest::newRow("page") << PdfLinkTarget(PdfLinkTarget::Page, 2, QRectF(1, 2, 3, 4))
                              << QStringLiteral("PdfLinkTarget(Page page:2, rect:QRectF(1,2 3x4))");
    }

    void linkTargetDebugText()
    {
        QFETCH(PdfLinkTarget, target);
        QFETCH(QString, text);
        QCOMPARE(debugText(target), text);
    }
};

CORVANTA_TEST_CLASS(PdfGeometryTest)
#include "tst_PdfGeometry.moc"
