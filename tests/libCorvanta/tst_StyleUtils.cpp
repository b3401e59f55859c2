#include "common/TestRegistry.h"

#include "libCorvanta/CocoaTextPainter.h"
#include "libCorvanta/MacStyle.h"
#include "libCorvanta/StyleUtils.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

#include <functional>
#include <QtTest>

class StyleUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void verticalGradientSkipsStopsWithoutColour()
    {
        const QLinearGradient gradient = Corvanta::StyleUtils::verticalGradient(
                0, QColor(254, 254, 254, 240), 0.5, QColor(), 1, QColor(237, 237, 237, 240));
        const QGradientStops expected {{0, QColor(254, 254, 254, 240)},
                                       {1, QColor(237, 237, 237, 240)}};
        QCOMPARE(gradient.stops(), expected);

        // Top to bottom across whatever it fills.
        QImage image(4, 101, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(),
                         Corvanta::StyleUtils::verticalGradient(0, Qt::black, 1, Qt::white));
        painter.end();
        QVERIFY(qGray(image.pixel(2, 0)) < 10);
        QVERIFY(qAbs(qGray(image.pixel(2, 50)) - 128) < 10);
        QVERIFY(qGray(image.pixel(2, 100)) > 245);
        QCOMPARE(image.pixel(0, 50), image.pixel(3, 50));
    }

    void shadowBlursTheOpaquePixelsInItsColour()
    {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(15, 15, 10, 10), Qt::white);
        painter.end();

        const QImage shadow = Corvanta::StyleUtils::shadowImage(image, 6, QColor(0, 0, 255, 128));
        QCOMPARE(shadow.size(), image.size());
        const QColor centre = shadow.pixelColor(20, 20);
        QCOMPARE(centre.blue(), 255);
        QCOMPARE(centre.red(), 0);
        QVERIFY(centre.alpha() > 64 && centre.alpha() <= 128);
        // Spread beyond the shape, fading with distance, never at the far corner.
        const int near = shadow.pixelColor(13, 20).alpha();
        const int farther = shadow.pixelColor(11, 20).alpha();
        QVERIFY(near > 0);
        QVERIFY(farther < near);
        QVERIFY(centre.alpha() > near);
        QCOMPARE(shadow.pixelColor(0, 0).alpha(), 0);
    }

    void blurSpreadsColourAndAlpha_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("box") << int(Corvanta::StyleUtils::BoxBlur);
        QTest::newRow("gaussian, as the sticky note asks") << int(Corvanta::StyleUtils::GaussianBlur);
    }

    void blurSpreadsColourAndAlpha()
    {
        QFETCH(int, mode);
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(20, 20, 20, 20), QColor(200, 40, 40));
        painter.end();

        const QImage blurred = Corvanta::StyleUtils::blurImage(
                image, 14.0, Corvanta::StyleUtils::BlurMode(mode));
        QCOMPARE(blurred.size(), image.size());
        // The edge softens both ways; the hue stays that of the square.
        const QColor inside = blurred.pixelColor(21, 30);
        const QColor outside = blurred.pixelColor(18, 30);
        QVERIFY(inside.alpha() < 255);
        QVERIFY(outside.alpha() > 0);
        QVERIFY(inside.alpha() > outside.alpha());
        QVERIFY(outside.red() > 3 * outside.green());
        QVERIFY(blurred.pixelColor(30, 30).alpha() > inside.alpha());
        QCOMPARE(blurred.pixelColor(0, 0).alpha(), 0);
    }

    void treeViewDropTargetAndBranchDraw()
    {
        const auto paint = [](const std::function<void(QPainter *)> &draw) {
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            draw(&painter);
            painter.end();
            return image;
        };
        const auto changedPixels = [](const QImage &image, const QRect &area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            }
            return count;
        };
        QStyleOption option;
        option.rect = QRect(0, 0, 24, 24);
        option.palette = QApplication::palette();
        const QImage onItem = paint([&](QPainter *painter) {
            Corvanta::MacStyle::drawTreeViewDropTarget(option, painter, false,
                                                       Corvanta::MacStyle::OnItem);
        });
        // A border: the row's edges change, its middle does not.
        QVERIFY(changedPixels(onItem, QRect(0, 10, 3, 4)) > 0);
        QCOMPARE(changedPixels(onItem, QRect(8, 8, 8, 8)), 0);
        const QImage above = paint([&](QPainter *painter) {
            Corvanta::MacStyle::drawTreeViewDropTarget(option, painter, false,
                                                       Corvanta::MacStyle::AboveItem);
        });
        QVERIFY(changedPixels(above, QRect(4, 0, 16, 3)) > 0);
        QCOMPARE(changedPixels(above, QRect(4, 18, 16, 6)), 0);
        const QImage background = paint([&](QPainter *painter) {
            Corvanta::MacStyle::drawTreeViewDropTargetBackground(painter, option.rect);
        });
        QVERIFY(changedPixels(background, QRect(8, 8, 8, 8)) == 64);

        // The closed arrow points right, the open one down.
        const QImage closed = paint([&](QPainter *painter) {
            Corvanta::MacStyle::drawTreeViewBranch(painter, option.rect, QStyle::State_None);
        });
        const QImage open = paint([&](QPainter *painter) {
            Corvanta::MacStyle::drawTreeViewBranch(painter, option.rect, QStyle::State_Open);
        });
        QVERIFY(changedPixels(closed, QRect(0, 0, 24, 24)) > 0);
        QVERIFY(changedPixels(closed, QRect(0, 6, 12, 12)) > changedPixels(closed, QRect(12, 6, 12, 12)));
        QVERIFY(changedPixels(open, QRect(6, 0, 12, 12)) > changedPixels(open, QRect(6, 12, 12, 12)));
    }

    void separatorLineLiesOnTheAskedEdge_data()
    {
        QTest::addColumn<int>("edge");
        QTest::addColumn<QPoint>("on");
        QTest::addColumn<QPoint>("off");
        QTest::newRow("top") << int(Corvanta::MacStyle::TopEdge) << QPoint(10, 2) << QPoint(10, 17);
        QTest::newRow("bottom") << int(Corvanta::MacStyle::BottomEdge) << QPoint(10, 17)
                                << QPoint(10, 2);
        QTest::newRow("left") << int(Corvanta::MacStyle::LeftEdge) << QPoint(2, 10)
                              << QPoint(17, 10);
        QTest::newRow("right") << int(Corvanta::MacStyle::RightEdge) << QPoint(17, 10)
                               << QPoint(2, 10);
    }

    void separatorLineLiesOnTheAskedEdge()
    {
        QFETCH(int, edge);
        QFETCH(QPoint, on);
        QFETCH(QPoint, off);
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Corvanta::MacStyle::drawSeparatorLine(&painter, QRect(2, 2, 16, 16),
                                              Corvanta::MacStyle::Edge(edge));
        painter.end();
        QVERIFY(image.pixel(on) != qRgb(255, 255, 255));
        QCOMPARE(image.pixel(off), qRgb(255, 255, 255));
    }

    void embossedTextHasALightShadowBelow()
    {
        const auto paint = [](bool emboss) {
            QImage image(80, 30, QImage::Format_RGB32);
            image.fill(QColor(128, 128, 128));
            QPainter painter(&image);
            painter.setPen(Qt::black);
            CocoaTextPainter text;
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(14);
            font.setBold(true);
            text.setFont(font);
            text.setEmbossShadow(emboss);
            text.drawText(&painter, image.rect(), Qt::AlignVCenter, QStringLiteral("Head"));
            return image;
        };
        const auto lighterThanBackground = [](const QImage &image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += qGray(image.pixel(x, y)) > 140 ? 1 : 0;
            }
            return count;
        };
        QCOMPARE(lighterThanBackground(paint(false)), 0);
        QVERIFY(lighterThanBackground(paint(true)) > 0);
    }
};

CORVANTA_TEST_CLASS(StyleUtilsTest)
#include "tst_StyleUtils.moc"
