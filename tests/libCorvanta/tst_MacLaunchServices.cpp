/*
 * Checks that one call hides a window and brings up another, with or without making it active, and
 * that either of the two may be null. The widgets are real windows, so showing and activating them
 * takes time and is waited for.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "libCorvanta/MacLaunchServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

class MacLaunchServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void hidesOneWindowAndBringsUpTheOther_data()
    {
        QTest::addColumn<bool>("activate");
        QTest::newRow("activate") << true;
        QTest::newRow("raise only") << false;
    }

    void hidesOneWindowAndBringsUpTheOther()
    {
        QFETCH(bool, activate);
        QWidget toHide;
        toHide.resize(100, 60);
        toHide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toHide, TestTime::scaled(5000)));
        toHide.activateWindow();
        // The window to hide has to be active first, or the later check would not prove that the
        // focus moved.
        QTRY_COMPARE(QApplication::activeWindow(), &toHide);

        QWidget toFocus;
        auto *field = new QLineEdit(&toFocus);
        toFocus.resize(100, 60);
        // A child given: its window is the one brought up.
        MacLaunchServices::hideWidgetAndSwitchFocus(field, &toHide, activate);
        QVERIFY(!toHide.isVisible());
        QVERIFY(toFocus.isVisible());
        // Without activation the new window must merely be visible; which one is active is left
        // open.
        if (activate)
            QTRY_COMPARE(QApplication::activeWindow(), &toFocus);
    }

    void nothingToBringUp()
    {
        QWidget toHide;
        toHide.show();
        MacLaunchServices::hideWidgetAndSwitchFocus(nullptr, &toHide, true);
        QVERIFY(!toHide.isVisible());
        // Nothing to hide: the window only comes up.
        QWidget window;
        MacLaunchServices::hideWidgetAndSwitchFocus(&window, nullptr, false);
        QVERIFY(window.isVisible());
    }
};

CORVANTA_TEST_CLASS(MacLaunchServicesTest)
#include "tst_MacLaunchServices.moc"
