#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "ui/delegates/ItemActionDelegate.h"

#include <QtTest>

// The horizontal layout every action delegate uses, on lists of actions
// given by type and size.
class LayoutOnlyActionDelegate : public ItemActionDelegate
{
public:
    QList<ViewAction> layoutActions(const QModelIndex &, const QSize &,
                                    const QRect &) const override
    {
        return {};
    }
    void paint(QPainter *, const QStyleOptionViewItem &, const ViewAction &) const override { }
    void actionClicked(const QAbstractItemView *, const ViewAction &, const QPoint &) override { }
};

class ItemActionDelegateTest : public QObject
{
    Q_OBJECT

    static QList<ViewAction> actions(const QList<int> &types, const QList<QSize> &sizes)
    {
        QList<ViewAction> list;
        for (int i = 0; i < types.size(); ++i) {
            ViewAction action;
            action.type = types.at(i);
            action.rect = QRect(QPoint(0, 0), sizes.at(i));
            list.append(action);
        }
        return list;
    }

private slots:
    void layoutHorizontally_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::addColumn<bool>("missingContent");

        // Nothing moves without a content action.
        QTest::newRow("no content action")
                << QList<int> {5, 3, 5} << QList<QSize> {{10, 1}, {16, 16}, {5, 16}}
                << QSize(200, 20) << 0 << 0
                << QList<QRect> {{0, 0, 10, 1}, {0, 0, 16, 16}, {0, 0, 5, 16}} << true;

        // Measuring (a null cell): the content keeps its place after the
        // leading actions and grows by one pixel each way; the trailing
        // actions follow it; the line height leaves the content out.
        QTest::newRow("measuring pass")
                << QList<int> {5, 0, 1, 5} << QList<QSize> {{10, 1}, {100, 20}, {16, 16}, {5, 16}}
                << QSize(0, 0) << 0 << 0
                << QList<QRect> {{0, 7, 10, 1}, {10, 0, 101, 21}, {110, 0, 16, 16}, {126, 0, 5, 16}}
                << false;
        QTest::newRow("measuring with margin and spacing")
                << QList<int> {32, 0, 64} << QList<QSize> {{16, 16}, {40, 10}, {16, 16}}
                << QSize(0, 0) << 2 << 2
                << QList<QRect> {{2, 0, 16, 16}, {20, 0, 41, 11}, {62, 0, 16, 16}} << false;

        // A real cell: leading actions from the margin with the spacing,
        // trailing ones packed at the right edge, the content between.
        QTest::newRow("real cell") << QList<int> {32, 64, 0, 1, 5}
                                   << QList<QSize> {{16, 16}, {16, 16}, {50, 10}, {16, 16}, {5, 16}}
                                   << QSize(200, 30) << 2 << 2
                                   << QList<QRect> {{2, 7, 16, 16},
                                                    {20, 7, 16, 16},
                                                    {QPoint(38, 0), QPoint(176, 29)},
                                                    {177, 7, 16, 16},
                                                    {193, 7, 5, 16}}
                                   << false;
        QTest::newRow("real cell, content alone")
                << QList<int> {0} << QList<QSize> {{50, 10}} << QSize(120, 18) << 2 << 2
                << QList<QRect> {{QPoint(2, 0), QPoint(117, 17)}} << false;
        // The last content action is the content; an earlier one is placed
        // like any leading action.
        QTest::newRow("last type 0 is the content")
                << QList<int> {0, 0} << QList<QSize> {{8, 8}, {50, 10}} << QSize(100, 20) << 0 << 0
                << QList<QRect> {{0, 6, 8, 8}, {QPoint(8, 0), QPoint(99, 19)}} << false;
        // No room left: the content shrinks to one pixel column at x.
        QTest::newRow("squeezed content")
                << QList<int> {5, 0, 1} << QList<QSize> {{40, 1}, {50, 10}, {16, 16}}
                << QSize(30, 20) << 0 << 0
                << QList<QRect> {{0, 9, 40, 1}, {QPoint(40, 0), QPoint(40, 19)}, {14, 2, 16, 16}}
                << false;
    }

    void layoutHorizontally()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QSize, size);
        QFETCH(int, margin);
        QFETCH(int, spacing);
        QFETCH(QList<QRect>, expected);
        QFETCH(bool, missingContent);

        LogCapture log;
        LayoutOnlyActionDelegate delegate;
        QList<ViewAction> laidOut = actions(types, sizes);
        ItemActionDelegate::LayoutOption option;
        option.margin = margin;
        option.spacing = spacing;
        delegate.layoutHorizontally(laidOut, size, option);

        QList<QRect> rects;
        for (const ViewAction &action : laidOut)
            rects.append(action.rect);
        QCOMPARE(rects, expected);
        const QString warning = QStringLiteral("layoutHorizontally() - Missing content action");
        if (missingContent)
            QTRY_VERIFY2(log.text().contains(warning), qPrintable(log.text()));
        else
            QVERIFY(!log.text().contains(warning));
    }
};

CORVANTA_TEST_CLASS(ItemActionDelegateTest)
#include "tst_ItemActionDelegate.moc"
