#include "common/TestRegistry.h"

#include <QtTest>

#include "shared/system/Platform.h"

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void stylingOperatingSystem()
    {
        // Unset, it is the system the program was built for.
        Platform::setStylingOperatingSystem(Platform::NotSet);
        QCOMPARE(Platform::stylingOperatingSystem(), Platform::Linux);
        Platform::setStylingOperatingSystem(Platform::Windows);
        QCOMPARE(Platform::stylingOperatingSystem(), Platform::Windows);
        Platform::setStylingOperatingSystem(Platform::NotSet);
        QCOMPARE(Platform::stylingOperatingSystem(), Platform::Linux);
    }
};

CORVANTA_TEST_CLASS(PlatformTest)
#include "tst_Platform.moc"
