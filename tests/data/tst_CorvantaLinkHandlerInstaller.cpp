/*
 * Installs, recognises and removes the desktop entry that offers the program for corvanta links
 * and PDF files on Linux. The launcher's path comes from the CORVANTA_GENERIC variable, and the
 * entry is written below XDG_DATA_HOME. The tests share that one file, so cleanup() removes it
 * after each of them and the next one starts without an entry.
 */
#include "common/TestRegistry.h"
#include "common/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include "data/CorvantaLinkHandlerInstaller.h"

class CorvantaLinkHandlerInstallerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test run has its own data folder: never the user's desktop.
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        // A failure here keeps Qt Test from running the test functions. Without the variable, the
        // standard data folder would be the one in the user's home.
        QVERIFY(!dataHome.isEmpty());
        QVERIFY(QDir::homePath() != QStringLiteral("/root"));
        QCOMPARE(CorvantaLinkHandlerInstaller::linuxPathToApplications(),
                 QDir(dataHome).absolutePath() + QStringLiteral("/applications/"));
    }

    // Also runs when no entry is left; the result is ignored because removeHandler() then returns
    // false.
    void cleanup() { CorvantaLinkHandlerInstaller::removeHandler(); }

    void installsDesktopEntry()
    {
        ScopedEnvironment environment;
        environment.set("CORVANTA_GENERIC", "/opt/corvanta/bin/corvanta-dorazer");
        QVERIFY(!CorvantaLinkHandlerInstaller::isHandlerInstalled());
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        QVERIFY(CorvantaLinkHandlerInstaller::isHandlerInstalled());

        QFile file(CorvantaLinkHandlerInstaller::desktopFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The launcher is quoted but %u stays outside the quotes, since field codes are not
        // expanded inside a quoted argument.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Corvanta Dorazer\n"
                                "Exec=\"/opt/corvanta/bin/corvanta-dorazer\" %u\n"
                                "Terminal=false\n"
                                "NoDisplay=true\n"
                                "MimeType=x-scheme-handler/corvanta;application/pdf;\n"));
        QVERIFY(file.fileName().startsWith(
                CorvantaLinkHandlerInstaller::linuxPathToApplications()));

        // Installing again is harmless.
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        QVERIFY(CorvantaLinkHandlerInstaller::isHandlerInstalled());
    }

    void movedProgramNeedsNewEntry()
    {
        ScopedEnvironment environment;
        environment.set("CORVANTA_GENERIC", "/opt/old/corvanta-dorazer");
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        environment.set("CORVANTA_GENERIC", "/opt/new/corvanta-dorazer");
        // The old entry is still on disk, so its presence is not enough: it has to name the
        // current launcher.
        QVERIFY(!CorvantaLinkHandlerInstaller::isHandlerInstalled());
    }

    void removesEntry()
    {
        // Removing reports false when there was nothing to remove, and true below once an entry
        // exists.
        QVERIFY(!CorvantaLinkHandlerInstaller::removeHandler());
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        QVERIFY(CorvantaLinkHandlerInstaller::removeHandler());
        QVERIFY(!QFile::exists(CorvantaLinkHandlerInstaller::desktopFilePath()));
        QVERIFY(!CorvantaLinkHandlerInstaller::isHandlerInstalled());
    }

    // Paths with characters the Exec key reserves stay one argument.
    void execQuoting_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("exec");

        QTest::newRow("blank") << "/opt/Corvanta Dorazer/run"
                               << "Exec=\"/opt/Corvanta Dorazer/run\" %u";
        // Two layers of escaping apply. Quoting puts a backslash before the double quote, then the
        // rule for string values doubles that backslash, so the file holds two backslashes and the
        // quote.
        QTest::newRow("double quote") << "/opt/a\"b/run"
                                      << "Exec=\"/opt/a\\\\\"b/run\" %u";
        QTest::newRow("dollar and backtick") << "/opt/$x`y`/run"
                                             << "Exec=\"/opt/\\\\$x\\\\`y\\\\`/run\" %u";
        // One backslash becomes two by quoting and four by the string rule.
        QTest::newRow("backslash") << "/opt/a\\b/run"
                                   << "Exec=\"/opt/a\\\\\\\\b/run\" %u";
        // The percent sign in the path is doubled, so only the %u at the end is a field code.
        QTest::newRow("field code") << "/opt/100%u/run"
                                    << "Exec=\"/opt/100%%u/run\" %u";
        // Written as a backslash and an n. A real line break would end the Exec line in the middle
        // of the path.
        QTest::newRow("line break") << "/opt/a\nb/run"
                                    << "Exec=\"/opt/a\\nb/run\" %u";
    }

    void execQuoting()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, exec);
        const QStringList lines
                = CorvantaLinkHandlerInstaller::desktopEntry(launcher).split(QLatin1Char('\n'));
        // Compares the whole filtered list, so a second Exec line would fail as well as a wrong
        // one.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Exec="))), QStringList {exec});
    }

    void supportedExtensions()
    {
        QCOMPARE(CorvantaLinkHandlerInstaller::supportedExtensions(),
                 QStringList {QStringLiteral(".pdf")});
    }
};

CORVANTA_TEST_CLASS(CorvantaLinkHandlerInstallerTest)
#include "tst_CorvantaLinkHandlerInstaller.moc"
