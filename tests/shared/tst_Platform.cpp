/*
 * Checks the static Platform functions: the operating system used for styling and its icon prefix,
 * the running system's version, the distribution-build flag and the desktop environment. The
 * styling system and the flag are state shared through Platform itself, so a value one test leaves
 * behind reaches the next. The expected values take Linux as the system of the build.
 */
#include "common/TestRegistry.h"
#include "common/ScopedEnvironment.h"

#include <QSysInfo>
#include <QtTest>

#include "shared/system/Platform.h"

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot after every test function and data row, failed ones included, so an
    // override never outlives its row.
    void cleanup() { Platform::setStylingOperatingSystem(Platform::NotSet); }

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

    void iconPrefix_data()
    {
        QTest::addColumn<int>("os");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("windows") << int(Platform::Windows) << "windows";
        QTest::newRow("linux") << int(Platform::Linux) << "linux";
        QTest::newRow("mac") << int(Platform::Mac) << "mac";
        // The prefix follows the resolved system, so an unset one gives the build's name and not
        // "unknown".
        QTest::newRow("unset is the build's system") << int(Platform::NotSet) << "linux";
        // iconPrefix() casts 7 to the enum as it is, which reaches the fallback name.
        QTest::newRow("out of range") << 7 << "unknown";
    }

    void iconPrefix()
    {
        QFETCH(int, os);
        QFETCH(QString, prefix);
        Platform::setStylingOperatingSystem(Platform::OperatingSystem(os));
        QCOMPARE(Platform::stylingOperatingSystemIconPrefix(), prefix);
    }

    void operatingSystemVersion()
    {
        const Version version = Platform::osVersion();
        QVERIFY(version.isValid());
        QVERIFY(version.majorVersion() > 0);
        // A kernel release may carry a suffix, so only its beginning is compared: 5.15.0 matches
        // 5.15.0-91-generic.
        QVERIFY2(QSysInfo::kernelVersion().startsWith(version.toString()),
                 qPrintable(version.toString()));
        QCOMPARE(Platform::operatingSystemVersionString(),
                 QStringLiteral("Linux-") + version.toString());
    }

    void unixDistroBuild()
    {
        QVERIFY(!Platform::isUnixDistroBuild());
        Platform::setUnixDistroBuild(true);
        QVERIFY(Platform::isUnixDistroBuild());
        // cleanup() does not touch this flag, so the test puts it back itself.
        Platform::setUnixDistroBuild(false);
        QVERIFY(!Platform::isUnixDistroBuild());
        QVERIFY(Platform::guiPlatform() != Platform::WindowsXpGui);
    }

    void desktopEnvironment_data()
    {
        QTest::addColumn<QByteArray>("kdeSessionVersion");
        QTest::addColumn<int>("environment");
        QTest::newRow("KDE 4") << QByteArray("4") << int(Platform::Kde4Desktop);
        QTest::newRow("KDE 5") << QByteArray("5") << int(Platform::OtherDesktop);
        QTest::newRow("not KDE") << QByteArray() << int(Platform::OtherDesktop);
        // The whole value has to be a number: "4a" must not be read as 4.
        QTest::newRow("not a number") << QByteArray("4a") << int(Platform::OtherDesktop);
    }

    void desktopEnvironment()
    {
        QFETCH(QByteArray, kdeSessionVersion);
        QFETCH(int, environment);
        ScopedEnvironment scoped;
        scoped.set("KDE_SESSION_VERSION", kdeSessionVersion);
        // The rows run in one process, so the answer has to follow the variable's present value,
        // not one remembered from the row before.
        QCOMPARE(int(Platform::linuxDesktopEnvironment()), environment);
    }

    void warnNotImplemented()
    {
        // The expectation has to be set before the call; the test fails if this exact text is not
        // logged.
        QTest::ignoreMessage(QtWarningMsg, "void f() is not implemented on this platform.");
        Platform::warnNotImplemented(QStringLiteral("void f()"));
    }
};

CORVANTA_TEST_CLASS(PlatformTest)
#include "tst_Platform.moc"
