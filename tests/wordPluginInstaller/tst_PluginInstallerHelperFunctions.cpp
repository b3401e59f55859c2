#include "common/TestRegistry.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "FakeLibreOffice.h"
#include "ui/menus/WordMenus.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"
#include "wordPluginInstaller/OpenOfficeVersion.h"
#include "wordPluginInstaller/PluginInstallerHelperFunctions.h"
#include "wordPluginInstaller/WordPluginInstallerUtils.h"

// The file-name helpers, the suite values and the Word installer selection.
class PluginInstallerHelperFunctionsTest : public QObject
{
    Q_OBJECT

private slots:
    void findTemplates()
    {
        QTemporaryDir folder;
        for (const char *name :
             {"Corvanta-1.dotm", "Corvanta-2.dot", "Corvanta-3.dot.dotm", "Corvanta-4.dotm.dot",
              "Corvanta-5.DOTM", "Corvanta-6.oxt", ".Corvanta-7.dot", "Other-8.dot"})
            FakeLibreOffice::writeFile(folder.filePath(name), "x");
        QDir(folder.path()).mkdir(QStringLiteral("Corvanta-9.dotm"));

        const QMap<QString, QString> found = PluginInstallerHelperFunctions::findTemplates(
                folder.path(), QStringLiteral("corvanta-<version>*"));
        const QMap<QString, QString> expected {{"Corvanta-1", "Corvanta-1.dotm"},
                                               {"Corvanta-2", "Corvanta-2.dot"},
                                               // ".dotm" first, then ".dot"
                                               {"Corvanta-3", "Corvanta-3.dot.dotm"},
                                               {"Corvanta-4.dotm", "Corvanta-4.dotm.dot"},
                                               // only in that case
                                               {"Corvanta-5.DOTM", "Corvanta-5.DOTM"},
                                               {"Corvanta-6.oxt", "Corvanta-6.oxt"},
                                               {"Corvanta-9", "Corvanta-9.dotm"}};
        QCOMPARE(found, expected);

        QVERIFY(PluginInstallerHelperFunctions::findTemplates(folder.filePath("missing"),
                                                              QStringLiteral("*"))
                        .isEmpty());

        // Several folders: equal keys of both are kept.
        QTemporaryDir second;
        FakeLibreOffice::writeFile(second.filePath("Corvanta-1.dot"), "x");
        const QMap<QString, QString> united = PluginInstallerHelperFunctions::findTemplates(
                QStringList {folder.path(), second.path()}, QStringLiteral("Corvanta-1*"));
        QCOMPARE(united.values("Corvanta-1").size(), 2);
        QVERIFY(united.values("Corvanta-1").contains("Corvanta-1.dot"));
    }

    void readyPackageAndOldOnesRemoved()
    {
        FakeLibreOffice office(QStringLiteral("1.2.3"));
        QVERIFY(OpenOfficePluginInstaller::openOfficeVersionReadyForInstall().isEmpty());
        for (const char *name :
             {"Corvanta-1.2.3.oxt", "Corvanta-1.2.3-b1.oxt", "Corvanta-1.2.10.oxt"})
            office.ship(name);
        QCOMPARE(OpenOfficePluginInstaller::currentExtensionNameWithWildcard(),
                 QStringLiteral("Corvanta-1.2.3*.oxt"));
        QCOMPARE(OpenOfficePluginInstaller::openOfficeVersionReadyForInstall(),
                 QStringLiteral("Corvanta-1.2.3.oxt"));
        OpenOfficePluginInstaller::removeOldOpenOfficePluginVersions();
        QCOMPARE(QDir(office.packages()).entryList(QDir::Files),
                 QStringList {"Corvanta-1.2.3.oxt"});
    }

    void versionFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("suite");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one space") << "LibreOffice 6.0.3" << 1 << "6.0.3" << true;
        QTest::newRow("two spaces") << "LibreOffice  6.0.3" << -1 << "" << false;
        QTest::newRow("any case") << "libreoffice 7.4" << 1 << "7.4" << true;
        QTest::newRow("OpenOffice") << "OpenOffice 4.1.13" << 0 << "4.1.13" << true;
        QTest::newRow("other suite") << "Writer 1.0" << -1 << "1.0" << false;
        QTest::newRow("no version") << "LibreOffice" << -1 << "" << false;
    }

    void versionFromString()
    {
        QFETCH(QString, text);
        QFETCH(int, suite);
        QFETCH(QString, version);
        QFETCH(bool, valid);
        const OpenOfficeVersion parsed = OpenOfficeVersion::fromString(text);
        QCOMPARE(int(parsed.suite), suite);
        QCOMPARE(parsed.isValid(), valid);
        if (valid)
            QCOMPARE(parsed.version, Version(version));
        QVERIFY(parsed.path.isEmpty());
    }

    void toSuite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("suite");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no placeholder") << "The Plugin" << 1 << "The Plugin";
        QTest::newRow("every one") << "[SUITE] and [SUITE]" << 1 << "LibreOffice and LibreOffice";
        QTest::newRow("OpenOffice") << "[SUITE]" << 0 << "OpenOffice";
        QTest::newRow("no suite") << "a [SUITE] b" << -1 << "a  b";
        QTest::newRow("case-sensitive") << "[suite]" << 1 << "[suite]";
    }

    void toSuite()
    {
        QFETCH(QString, text);
        QFETCH(int, suite);
        QFETCH(QString, expected);
        const OpenOfficePluginInstaller installer(nullptr);
        QCOMPARE(installer.toSuite(text, OpenOfficeVersion::Suite(suite)), expected);
    }

    void supportedSuites()
    {
        const OpenOfficePluginInstaller installer(nullptr);
        QCOMPARE(installer.allSupportedSuites(),
                 (QList<WordProcessorPluginInstaller::WordProcessorsSuites> {
                         WordProcessorPluginInstaller::OpenOffice,
                         WordProcessorPluginInstaller::LibreOffice}));
        QCOMPARE(int(WordProcessorPluginInstaller::LibreOffice), 2);
    }

    // No Word on Linux: no installer, and the Tools menu's Word entries
    // stay hidden also after an update check.
    void noWordInstallerOnLinux()
    {
        QCOMPARE(WordPluginInstallerUtils::createPluginInstaller(nullptr), nullptr);
        QWidget window;
        QAction install(QStringLiteral("Install"));
        QAction uninstall(QStringLiteral("Uninstall"));
        QAction update(QStringLiteral("Update"));
        WordMenus menus(&install, &uninstall, &update, &window);
        QCOMPARE(menus.installer(), nullptr);
        menus.updateAndCleanWordPluginInstall();
        QVERIFY(!install.isVisible());
        QVERIFY(!uninstall.isVisible());
        QVERIFY(!update.isVisible());
    }
};

CORVANTA_TEST_CLASS(PluginInstallerHelperFunctionsTest)

#include "tst_PluginInstallerHelperFunctions.moc"
