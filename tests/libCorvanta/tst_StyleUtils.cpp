#include "common/TestRegistry.h"

#include "libCorvanta/CocoaTextPainter.h"
#include "libCorvanta/MacStyle.h"
#include "libCorvanta/StyleUtils.h"

#include <QPainter>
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
