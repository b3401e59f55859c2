/*
 * Checks the splash screen by its geometry, its paint events and the colours of its pixels. The
 * tests show a real SplashScreen, wait until it is exposed, grab it as an image and count whitish
 * pixels for the status text and reddish ones for the version. Status text is set directly or
 * pushed through StatusHandler, which delivers it by way of the event loop. The application
 * version is replaced for the whole class, because the splash draws it.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/eventloop/StatusHandler.h"
#include "ui/startup/SplashScreen.h"

#include <QCoreApplication>
#include <QImage>
#include <QtTest>

namespace {

// Counts the paint events a widget receives.
class SplashPaintCounter : public QObject
{
public:
    // Does not own the widget. Declare the counter after the widget, so that it goes first.
    explicit SplashPaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget, so counting does not keep it from
    // painting.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Pixels of the rectangle that match the test.
int countSplashPixels(const QImage &image, const QRect &rect,
                      const std::function<bool(QColor)> &matches)
{
    int count = 0;
    // Both ends are included, because the bottom of a QRect is its last row: top 249 and bottom
    // 277 make 29 rows.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (matches(image.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

// Limits well below 255 let the softened edges of letters count as well.
bool isStatusWhite(QColor colour)
{
    return colour.red() > 200 && colour.green() > 200 && colour.blue() > 200;
}

bool isVersionRed(QColor colour)
{
    return colour.red() > 150 && colour.green() < 120 && colour.blue() < 140;
}

} // namespace

class SplashScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // The old version is kept and put back by cleanupTestCase(), since the application object is
    // shared with other test classes.
    void initTestCase()
    {
        m_version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.19.8"));
    }

    void cleanupTestCase() { QCoreApplication::setApplicationVersion(m_version); }

    void withoutCompositingThePictureIsCropped()
    {
        SplashScreen splash;
        QCOMPARE(splash.textRect(), QRect(QPoint(7, 249), QPoint(467, 277)));
        // From 25 to 499 is 475 pixels and from 25 to 302 is 278, which gives the size of the
        // cropped picture checked next.
        QCOMPARE(splash.imageRect(), QRect(QPoint(25, 25), QPoint(499, 302)));
        QCOMPARE(splash.pixmap().size(), QSize(475, 278));
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, TestTime::scaled(5000)));
        QCOMPARE(splash.size(), QSize(475, 278));
        // The picture's transparent shadow border is cut away.
        const QImage image = splash.grab().toImage();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 255);
        QCOMPARE(image.pixelColor(474, 277).alpha(), 255);
        QVERIFY(countSplashPixels(image, splash.textRect(), isVersionRed) > 0);
    }

    void sameStatusRepaintsOnce()
    {
        SplashScreen splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, TestTime::scaled(5000)));
        // Installed after the window is exposed, so the first paints of showing it are not
        // counted.
        SplashPaintCounter counter(&splash);
        splash.setStatusText(QStringLiteral("Opening library..."));
        const int afterFirst = counter.paints;
        QVERIFY(afterFirst > 0);
        splash.setStatusText(QStringLiteral("Opening library..."));
        // A repaint that was merely scheduled would arrive here and raise the count.
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, afterFirst);
    }

    void emptyStatusKeepsTheVersion()
    {
        SplashScreen splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, TestTime::scaled(5000)));
        const QRect text = splash.textRect();
        // The halves do not overlap: for a text rectangle from 7 to 467 the width is 461, so the
        // status area covers 7 to 236 and the version area starts at the centre, 237.
        const QRect statusArea(text.left(), text.top(), text.width() / 2, text.height());
        const QRect versionArea(text.center().x(), text.top(), text.width() / 2, text.height());

        splash.setStatusText(QStringLiteral("Opening library..."));
        QImage image = splash.grab().toImage();
        // More than 20 pixels asks for real letters and not a few stray matches; after clearing,
        // the count must be exactly 0.
        QVERIFY(countSplashPixels(image, statusArea, isStatusWhite) > 20);
        QVERIFY(countSplashPixels(image, versionArea, isVersionRed) > 20);

        splash.setStatusText(QString());
        QCOMPARE(splash.message(), QString());
        image = splash.grab().toImage();
        QCOMPARE(countSplashPixels(image, statusArea, isStatusWhite), 0);
        QVERIFY(countSplashPixels(image, versionArea, isVersionRed) > 20);
    }

    void statusHandlerReachesTheSplashQueued()
    {
        SplashScreen splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, TestTime::scaled(5000)));
        const QRect text = splash.textRect();
        const QRect statusArea(text.left(), text.top(), text.width() / 2, text.height());

        StatusHandler::push(QStringLiteral("Loading main window..."));
        // Delivered through the event loop, not at once.
        QCOMPARE(splash.statusText(), QString());
        QCOMPARE(countSplashPixels(splash.grab().toImage(), statusArea, isStatusWhite), 0);
        QVERIFY(TestTime::waitFor(
                [&] { return splash.statusText() == QLatin1String("Loading main window..."); }));
        QVERIFY(countSplashPixels(splash.grab().toImage(), statusArea, isStatusWhite) > 20);
        // Balances the push, so the status does not stay on the handler for later tests.
        StatusHandler::pop();
    }

private:
    QString m_version;
};

CORVANTA_TEST_CLASS(SplashScreenTest)
#include "tst_SplashScreen.moc"
