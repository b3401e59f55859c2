/*
 * Tests a round button with a cross in two ways. The data-driven test calls the static paint
 * function on an image and samples single pixels, so it needs no window. The other drives a real
 * button with mouse events and grabs its picture after the press and after the release. Both
 * compare against the same two grey faces.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/ClearButton.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

class ClearButtonTest : public QObject
{
    Q_OBJECT

    static const QColor lightFace() { return QColor(186, 186, 186); }
    static const QColor darkFace() { return QColor(138, 138, 138); }

private slots:
    // A grey disc over the rectangle with a white cross in a square of its
    // width: in a rectangle wider than tall the cross sits low.
    void paintsDiscAndCross_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QPoint>("discPoint");
        QTest::addColumn<QPoint>("crossPoint");
        QTest::newRow("square") << QSize(20, 20) << false << QPoint(10, 2) << QPoint(10, 10);
        QTest::newRow("square, pressed")
                << QSize(20, 20) << true << QPoint(10, 2) << QPoint(10, 10);
        // The cross's square is 40 by 40 here, so its centre (20, 20) falls below the
        // 20-pixel-high image. The rectangle's own centre (20, 10) therefore shows bare disc,
        // while (14, 14) lies on the diagonal x = y.
        QTest::newRow("wide") << QSize(40, 20) << false << QPoint(20, 10) << QPoint(14, 14);
    }

    void paintsDiscAndCross()
    {
        QFETCH(QSize, size);
        QFETCH(bool, pressed);
        QFETCH(QPoint, discPoint);
        QFETCH(QPoint, crossPoint);
        QImage image(size, QImage::Format_RGB32);
        // Blue, black and red are all different, so a corner left unpainted would stay blue and a
        // pen left changed would no longer be red.
        image.fill(Qt::blue);
        QPainter painter(&image);
        painter.setBackground(Qt::black);
        painter.setPen(Qt::red);
        ClearButton::paint(&painter, QRectF(QPointF(0, 0), size), pressed);
        QCOMPARE(painter.pen().color(), QColor(Qt::red));
        painter.end();

        QCOMPARE(image.pixelColor(discPoint), pressed ? darkFace() : lightFace());
        // The faces have red values of 186 and 138, so anything above 230 must come from the
        // cross, with some room for smoothed edges.
        QVERIFY2(image.pixelColor(crossPoint).red() > 230,
                 qPrintable(image.pixelColor(crossPoint).name()));
        // Erased to the background outside the disc.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    }

    void pressedUnderTheMouseShowsTheDarkFace()
    {
        QWidget window;
        auto *button = new ClearButton(QSize(20, 20), &window);
        button->move(10, 10);
        button->resize(button->sizeHint());
        window.resize(60, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QSignalSpy clicked(button, &QAbstractButton::clicked);

        QTest::mouseMove(button, QPoint(10, 10));
        // The hover state has to be in place before the press, and the move may take a turn of the
        // event loop to arrive.
        QTRY_VERIFY(button->isHovered());
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(button->grab().toImage().pixelColor(10, 2), darkFace());
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
        // The mouse is still over the button, so this also shows that hovering without a press
        // gives the light face.
        QCOMPARE(button->grab().toImage().pixelColor(10, 2), lightFace());
        QCOMPARE(clicked.count(), 1);

        QTest::mouseMove(&window, QPoint(55, 55));
        QTRY_VERIFY(!button->isHovered());
    }
};

CORVANTA_TEST_CLASS(ClearButtonTest)
#include "tst_ClearButton.moc"
