#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/UiMouse.h"

#include "shared/settings/Settings.h"
#include "ui/chrome/SplitterHandleFuzzer.h"
#include "ui/chrome/SplitterHandleToggle.h"
#include "ui/chrome/SplitterToggle.h"

#include <QHoverEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A pane whose preferred width the test chooses.
class SplitterTestPane : public QWidget
{
public:
    explicit SplitterTestPane(int hintedWidth)
        : m_hintedWidth(hintedWidth)
    { }
    QSize sizeHint() const override { return QSize(m_hintedWidth, 100); }

private:
    int m_hintedWidth;
};

// A shown toggle splitter: a fixed pane 1000 wide, the collapsible pane closed.
struct ToggleSplitterFixture
{
    explicit ToggleSplitterFixture(int hintedWidth)
        : splitter(new SplitterToggle(Qt::Horizontal))
        , fixed(new QWidget)
        , collapsible(new SplitterTestPane(hintedWidth))
    {
        splitter->addWidget(fixed);
        splitter->addWidget(collapsible);
        splitter->setPanes(fixed, collapsible);
        splitter->resize(1000 + splitter->handleWidth(), 300);
        splitter->show();
        splitter->setSizes({1000, 0});
    }
    ~ToggleSplitterFixture() { delete splitter; }

    SplitterToggle *splitter;
    QWidget *fixed;
    SplitterTestPane *collapsible;
};

} // namespace

class SplitterToggleTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { Settings::global()->clear(); }

    void reopensWhereTheHandleStood_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("hintedWidth");
        QTest::addColumn<int>("expectedPosition");

        QTest::newRow("room for the pane") << QVariant(600) << 300 << 600;
        QTest::newRow("pane wider than the room") << QVariant(600) << 450 << 550;
        QTest::newRow("nothing stored") << QVariant() << 300 << 700;
    }

    // Reopening uses the remembered position while the pane fits beside it,
    // else the fixed width less the pane's hint, which is then remembered; the
    // destructor stores it and the next splitter starts from it.
    void reopensWhereTheHandleStood()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, hintedWidth);
        QFETCH(int, expectedPosition);
        if (stored.isValid())
            Settings::global()->setValue(Settings::View_SplitterBeforeHide, stored);

        {
            ToggleSplitterFixture fixture(hintedWidth);
            QCOMPARE(fixture.fixed->width(), 1000);
            QVERIFY(!fixture.splitter->isCollapsablePaneVisible());

            fixture.splitter->ensureCollapsablePaneIsVisible();
            QCOMPARE(fixture.splitter->sizes().first(), expectedPosition);
            QVERIFY(fixture.splitter->isCollapsablePaneVisible());
            QCOMPARE(fixture.splitter->handlePosition(), expectedPosition);
        }
        QCOMPARE(storedGlobalSetting("view/splitterBeforeHide").toInt(), expectedPosition);
        SplitterToggle next;
        QCOMPARE(next.handlePosition(), expectedPosition);
    }

    // Collapsing remembers the fixed pane's width; toggling back returns there.
    void collapsingRemembersTheFixedWidth()
    {
        ToggleSplitterFixture fixture(300);
        fixture.splitter->setSizes({640, 360});
        fixture.splitter->togglePaneVisibility();
        QCOMPARE(fixture.splitter->sizes().last(), 0);
        QCOMPARE(fixture.splitter->handlePosition(), 640);
        fixture.splitter->togglePaneVisibility();
        QCOMPARE(fixture.splitter->sizes().first(), 640);
    }

    void unknownPositionIsStoredAsMinusOne()
    {
        {
            SplitterToggle untouched;
        }
        QCOMPARE(storedGlobalSetting("view/splitterBeforeHide").toInt(), -1);
        SplitterToggle next;
        QCOMPARE(next.handlePosition(), -1);
    }

    void clickInTheArrowBandOnly_data()
    {
        QTest::addColumn<int>("offsetFromCentre");
        QTest::addColumn<bool>("clicks");

        QTest::newRow("centre") << 0 << true;
        QTest::newRow("20 above") << -20 << true;
        QTest::newRow("20 below") << 20 << true;
        QTest::newRow("21 above") << -21 << false;
        QTest::newRow("21 below") << 21 << false;
    }

    void clickInTheArrowBandOnly()
    {
        QFETCH(int, offsetFromCentre);
        QFETCH(bool, clicks);
        ToggleSplitterFixture fixture(300);
        fixture.splitter->setSizes({700, 300});
        auto *handle = qobject_cast<SplitterHandleToggle *>(fixture.splitter->handle(1));
        QVERIFY(handle);
        QSignalSpy clicked(handle, &SplitterHandleToggle::clicked);

        const QPoint at(handle->width() / 2, handle->height() / 2 + offsetFromCentre);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
        // Under the Linux look the click toggles the pane.
        QCOMPARE(fixture.splitter->isCollapsablePaneVisible(), !clicks);
    }

    // A press followed by a move is a drag, never a click.
    void pressAndMoveDrags()
    {
        ToggleSplitterFixture fixture(300);
        fixture.splitter->setSizes({700, 300});
        auto *handle = qobject_cast<SplitterHandleToggle *>(fixture.splitter->handle(1));
        QSignalSpy clicked(handle, &SplitterHandleToggle::clicked);

        const QPoint centre(0, handle->height() / 2);
        sendUiMouse(handle, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        sendUiMouse(handle, QEvent::MouseMove, centre - QPoint(100, 0), Qt::NoButton,
                    Qt::LeftButton);
        sendUiMouse(handle, QEvent::MouseButtonRelease, centre - QPoint(100, 0), Qt::LeftButton,
                    Qt::NoButton);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(fixture.splitter->sizes().first(), 600);
    }

    void fuzzerTakesPressesNearTheHandle_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("drags");

        QTest::newRow("2 pixels left") << 2 << true;
        QTest::newRow("3 pixels left") << 3 << false;
    }

    // The press lands on the pane beside a 1-pixel handle; within the
    // tolerance the fuzzer hands it and the following drag to the handle.
    void fuzzerTakesPressesNearTheHandle()
    {
        QFETCH(int, distance);
        QFETCH(bool, drags);
        QSplitter splitter(Qt::Horizontal);
        splitter.setHandleWidth(1);
        auto *left = new QWidget;
        auto *right = new QWidget;
        splitter.addWidget(left);
        splitter.addWidget(right);
        splitter.resize(401, 200);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter, TestTime::scaled(5000)));
        splitter.setSizes({200, 200});
        auto *fuzzer = new SplitterHandleFuzzer(&splitter);

        const QPoint press(200 - distance, 100);
        QCOMPARE(fuzzer->handleAt(left->mapToGlobal(press)), drags ? 1 : -1);
        sendUiMouse(left, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        sendUiMouse(left, QEvent::MouseMove, QPoint(150, 100), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        sendUiMouse(left, QEvent::MouseButtonRelease, QPoint(150, 100), Qt::LeftButton,
                    Qt::NoButton);
        QCoreApplication::sendPostedEvents();

        // The handle moves as if grabbed 2 pixels inside its left edge.
        QCOMPARE(splitter.sizes().first(), drags ? 150 + distance + 2 : 200);
        // The drag has ended: a later move does nothing.
        sendUiMouse(left, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(splitter.sizes().first(), drags ? 150 + distance + 2 : 200);
    }

    void fuzzerSetsTheCursorOnce()
    {
        QSplitter splitter(Qt::Horizontal);
        splitter.setHandleWidth(1);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(401, 200);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter, TestTime::scaled(5000)));
        splitter.setSizes({200, 200});
        new SplitterHandleFuzzer(&splitter);
        QVERIFY(!QApplication::overrideCursor());

        auto hover = [&splitter](const QPoint &at) {
            QHoverEvent event(QEvent::HoverMove, at, at);
            QApplication::sendEvent(&splitter, &event);
        };
        hover(QPoint(199, 50));
        hover(QPoint(201, 60));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SplitHCursor);
        // One restore takes it off: it was set once.
        hover(QPoint(100, 50));
        QVERIFY(!QApplication::overrideCursor());

        hover(QPoint(200, 50));
        QVERIFY(QApplication::overrideCursor());
        QEvent leave(QEvent::HoverLeave);
        QApplication::sendEvent(&splitter, &leave);
        QVERIFY(!QApplication::overrideCursor());
    }
};

CORVANTA_TEST_CLASS(SplitterToggleTest)
#include "tst_SplitterToggle.moc"
