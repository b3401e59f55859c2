#include "common/TestRegistry.h"

#include "libCorvanta/WindowManagementUtils.h"

#include <QWidget>
#include <QtTest>

class WindowManagementUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void unreachableWindows()
    {
        QVERIFY(!WindowManagementUtils::raiseWindow(0, true));
        // The headless platform has no foreign windows to raise.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QWidget widget;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*foreign windows.*"));
            QVERIFY(!WindowManagementUtils::raiseWindow(widget.winId(), true));
        }
    }
};

CORVANTA_TEST_CLASS(WindowManagementUtilsTest)
#include "tst_WindowManagementUtils.moc"
