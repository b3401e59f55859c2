#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "FakeLibreOffice.h"
#include "ui/startup/CommandLineOptions.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"
#include "wordPluginInstaller/OpenOfficePluginInstallerThread.h"

namespace {

// The installer's non-blocking boxes that are showing now.
QList<QMessageBox *> openOfficeShownBoxes()
{
    return shownMessageBoxes();
}

// What a signal of the installer carried, the message part of it.
QString openOfficeWarningText(const QSignalSpy &spy, int index = 0)
{
    return spy.value(index).value(1).toString();
}

} // namespace

// The LibreOffice extension installed, updated and removed through fake
// installations whose unopkg replays the real tool's listing.
class OpenOfficePluginInstallerTest : public QObject
{
    Q_OBJECT

private:
    static const OpenOfficeVersion::Suite Libre = OpenOfficeVersion::LibreOffice;

private slots:
    void cleanup()
    {
        for (QMessageBox *box : openOfficeShownBoxes())
            delete box;
    }

    void nothingInstalled()
    {
        FakeLibreOffice office;
        OpenOfficePluginInstallerThread thread(nullptr);
        QSignalSpy visibility(&thread, &IOpenOfficePluginInstallerThread::setActionVisibility);
        QVERIFY(thread.availableOpenOfficeVersions().isEmpty());
        QVERIFY(!thread.installPossible().hasValue());
        thread.start();
        QVERIFY(thread.wait(TestTime::scaled(10000)));
        QCoreApplication::processEvents();
        QCOMPARE(thread.installPossible().valueOr(true), false);
        QCOMPARE(thread.uninstallPossible().valueOr(true), false);
        QCOMPARE(visibility.count(), 0);
    }

    void locating_data()
    {
        QTest::addColumn<QStringList>("installations");
        QTest::addColumn<QString>("located"); // the folder whose unopkg is used, or none
        QTest::newRow("OpenOffice") << QStringList {"libreoffice-a|OpenOffice 4.1.13"} << "";
        QTest::newRow("invalid version") << QStringList {"libreoffice-a|LibreOffice seven"} << "";
        QTest::newRow("two spaces") << QStringList {"libreoffice-a|LibreOffice  7.4"} << "";
        QTest::newRow("no unopkg") << QStringList {"libreoffice-a|LibreOffice 7.4|-"} << "";
        QTest::newRow("outside the patterns") << QStringList {"office|LibreOffice 7.4"} << "";
        QTest::newRow("one") << QStringList {"libreoffice-a|LibreOffice 7.4"} << "libreoffice-a";
        QTest::newRow("the later wins")
                << QStringList {"libreoffice-a|LibreOffice 7.4", "libreoffice-b|LibreOffice 7.3"}
                << "libreoffice-b";
    }

    void locating()
    {
        QFETCH(QStringList, installations);
        QFETCH(QString, located);
        FakeLibreOffice office;
        for (const QString &installation : installations) {
            const QStringList parts = installation.split('|');
            office.addInstallation(parts.at(0), parts.at(1), parts.size() < 3);
        }
        OpenOfficePluginInstaller installer(nullptr);
        const QList<OpenOfficeVersion> versions = installer.availableOpenOfficeVersions();
        if (located.isEmpty()) {
            QVERIFY(versions.isEmpty());
            QVERIFY(!installer.couldOpenOfficeBeInstalled(Libre));
            QVERIFY(!installer.couldOpenOfficeBeInstalled(OpenOfficeVersion::OpenOffice));
            return;
        }
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions.first().suite, Libre);
        QCOMPARE(versions.first().path, office.unopkg(located));
        QCOMPARE(installer.getUnopkgPath(Libre), office.unopkg(located));
        QVERIFY(!installer.couldOpenOfficeBeInstalled(OpenOfficeVersion::OpenOffice));
    }

    // The installer the "--uninstall" option makes is asked for nothing
    // before it removes.
    void uninstallLocatesAtItsFirstLookup()
    {
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.setInstalled("libreoffice", "1.2.3");
        OpenOfficePluginInstaller installer(nullptr);
        QSignalSpy information(&installer, &OpenOfficePluginInstaller::information);
        QVERIFY(installer.uninstallOpenOfficePlugin(Libre,
                                                    OpenOfficePluginInstaller::DontNotifyUser));
        QCOMPARE(office.calls("libreoffice"),
                 (QStringList {"list", "remove Corvanta-1.2.3.oxt", "list"}));
        QVERIFY(office.installed("libreoffice").isEmpty());
        QCOMPARE(information.count(), 0);
    }

    void uninstallOption_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("uninstall") << "--uninstall";
        QTest::newRow("old plug-ins") << "--uninstall-old-plugins";
    }

    void uninstallOption()
    {
        QFETCH(QString, option);
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.setInstalled("libreoffice", "1.2.3");
        QString output;
        QTextStream out(&output);
        CommandLineOptions options;
        QVERIFY(options.handleOptions({"prog", option}, out));
        QVERIFY(office.installed("libreoffice").isEmpty());
        QVERIFY(office.calls("libreoffice").contains("remove Corvanta-1.2.3.oxt"));
    }

    void installed_data()
    {
        QTest::addColumn<int>("notify");
        QTest::newRow("told") << int(OpenOfficePluginInstaller::NotifyUser);
        QTest::newRow("silent") << int(OpenOfficePluginInstaller::DontNotifyUser);
    }

    void installed()
    {
        QFETCH(int, notify);
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.ship("Corvanta-1.2.3.oxt");
        OpenOfficePluginInstaller installer(nullptr);
        QSignalSpy installedSignal(&installer, &WordProcessorPluginInstaller::pluginInstalled);
        QSignalSpy warning(&installer, &OpenOfficePluginInstaller::warning);
        QVERIFY(installer.latestInstalledOpenOfficePluginVersion(Libre).isEmpty());
        office.clearCalls("libreoffice");

        QVERIFY(installer.installOrUpdateOpenOfficePlugin(
                Libre, OpenOfficePluginInstaller::ShouldNotifyUser(notify)));
        QCOMPARE(office.calls("libreoffice"),
                 (QStringList {"add --force " + office.shipped("Corvanta-1.2.3.oxt"), "list"}));
        QCOMPARE(installer.latestInstalledOpenOfficePluginVersion(Libre),
                 QStringLiteral("Corvanta-1.2.3.oxt"));
        QCOMPARE(warning.count(), 0);
        if (notify == OpenOfficePluginInstaller::NotifyUser) {
            QCOMPARE(installedSignal.count(), 1);
            QCOMPARE(installedSignal.first()
                             .first()
                             .value<WordProcessorPluginInstaller::WordProcessorsSuites>(),
                     WordProcessorPluginInstaller::LibreOffice);
        } else {
            QCOMPARE(installedSignal.count(), 0);
        }
    }

    void installFailures_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Python bridge")
                << QByteArray("python")
                << "Could not Install LibreOffice Plugin. Please re-run the LibreOffice installer, "
                   "enable the Python-UNO Bridge component and try again.";
        QTest::newRow("other output")
                << QByteArray("broken")
                << "Couldn't Install LibreOffice Plugin\n The LibreOffice unopkg utility gave the "
                   "following output:\n\nERROR: The package &lt;b&gt;is&lt;/b&gt; damaged\n";
    }

    void installFailures()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, message);
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.ship("Corvanta-1.2.3.oxt");
        office.setMode("libreoffice", mode);
        OpenOfficePluginInstaller installer(nullptr);
        QSignalSpy installedSignal(&installer, &WordProcessorPluginInstaller::pluginInstalled);
        QSignalSpy warning(&installer, &OpenOfficePluginInstaller::warning);
        // Failures are told also to a silent install.
        QVERIFY(!installer.installOrUpdateOpenOfficePlugin(
                Libre, OpenOfficePluginInstaller::DontNotifyUser));
        QCOMPARE(warning.count(), 1);
        QCOMPARE(warning.first().first().toString(), QStringLiteral("Corvanta Dorazer"));
        QCOMPARE(openOfficeWarningText(warning), message);
        QCOMPARE(installedSignal.count(), 0);
    }

    void noShippedPackage()
    {
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.ship("Corvanta-1.2.2.oxt");
        OpenOfficePluginInstaller installer(nullptr);
        QSignalSpy warning(&installer, &OpenOfficePluginInstaller::warning);
        QVERIFY(!installer.installOrUpdateOpenOfficePlugin(Libre,
                                                           OpenOfficePluginInstaller::NotifyUser));
        QCOMPARE(warning.count(), 1);
        QVERIFY2(openOfficeWarningText(warning).startsWith(
                         "No Corvanta LibreOffice plugin was found which matches this version of "
                         "Corvanta Dorazer. Please try downloading and re-installing Corvanta "
                         "Dorazer from <a href=\"https://"),
                 qPrintable(openOfficeWarningText(warning)));
        QVERIFY(openOfficeWarningText(warning).endsWith("/download-corvanta-dorazer/</a>"));
        QVERIFY(office.calls("libreoffice").isEmpty());
    }

    void uninstall_data()
    {
        QTest::addColumn<QString>("installedVersion");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("removeCall");
        QTest::newRow("installed")
                << "1.2.3" << QByteArray() << true << "remove Corvanta-1.2.3.oxt";
        QTest::newRow("nothing installed") << "" << QByteArray() << true << "remove ";
        QTest::newRow("still listed")
                << "1.2.3" << QByteArray("stuck") << false << "remove Corvanta-1.2.3.oxt";
    }

    void uninstall()
    {
        QFETCH(QString, installedVersion);
        QFETCH(QByteArray, mode);
        QFETCH(bool, removed);
        QFETCH(QString, removeCall);
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        if (!installedVersion.isEmpty())
            office.setInstalled("libreoffice", installedVersion);
        office.setMode("libreoffice", mode);
        OpenOfficePluginInstaller installer(nullptr);
        QSignalSpy warning(&installer, &OpenOfficePluginInstaller::warning);
        QSignalSpy information(&installer, &OpenOfficePluginInstaller::information);
        QCOMPARE(installer.uninstallOpenOfficePlugin(Libre, OpenOfficePluginInstaller::NotifyUser),
                 removed);
        QCOMPARE(office.calls("libreoffice"), (QStringList {"list", removeCall, "list"}));
        if (removed) {
            QCOMPARE(warning.count(), 0);
            QCOMPARE(information.count(), 1);
            QCOMPARE(openOfficeWarningText(information),
                     QStringLiteral("The LibreOffice Plugin was uninstalled."));
        } else {
            QCOMPARE(information.count(), 0);
            QCOMPARE(openOfficeWarningText(warning),
                     QStringLiteral("The Corvanta LibreOffice Plugin could not be uninstalled.\n\n"
                                    "Please try uninstalling by running LibreOffice and selecting "
                                    "Tools->Extension Manager..."));
        }
    }

    void uninstallWithoutUnopkg()
    {
        FakeLibreOffice office;
        OpenOfficePluginInstaller installer(nullptr);
        QSignalSpy warning(&installer, &OpenOfficePluginInstaller::warning);
        QVERIFY(!installer.uninstallOpenOfficePlugin(Libre,
                                                     OpenOfficePluginInstaller::DontNotifyUser));
        QCOMPARE(warning.count(), 0);
        QVERIFY(!installer.uninstallOpenOfficePlugin(Libre, OpenOfficePluginInstaller::NotifyUser));
        QCOMPARE(warning.count(), 1);
        QCOMPARE(warning.first().first().toString(), QStringLiteral("Couldn't Locate unopkg.exe"));
    }

    // The check on the worker: an outdated extension is brought up to date
    // without asking, a current one only listed; the menus hear queued.
    void statusCheck_data()
    {
        QTest::addColumn<QString>("installedVersion");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("install");
        QTest::addColumn<bool>("uninstall");
        QTest::newRow("older installed")
                << "1.2.2" << QStringList {"list", "add --force PACKAGE", "list"} << false << true;
        QTest::newRow("same installed") << "1.2.3" << QStringList {"list"} << false << true;
        QTest::newRow("none installed") << "" << QStringList {"list"} << true << false;
    }

    void statusCheck()
    {
        QFETCH(QString, installedVersion);
        QFETCH(QStringList, calls);
        QFETCH(bool, install);
        QFETCH(bool, uninstall);
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.ship("Corvanta-1.2.3.oxt");
        if (!installedVersion.isEmpty())
            office.setInstalled("libreoffice", installedVersion);

        OpenOfficePluginInstallerThread thread(nullptr);
        QSignalSpy installedSignal(thread.installer(),
                                   &WordProcessorPluginInstaller::pluginInstalled);
        QList<QThread *> heardOn;
        QList<QVariantList> heard;
        QObject menus;
        connect(&thread, &IOpenOfficePluginInstallerThread::setActionVisibility, &menus,
                [&](OpenOfficeVersion::Suite suite, bool installVisible, bool uninstallVisible) {
                    heardOn.append(QThread::currentThread());
                    heard.append({int(suite), installVisible, uninstallVisible});
                });
        thread.start();
        QTRY_COMPARE(heard.size(), 1);
        QVERIFY(thread.wait(TestTime::scaled(10000)));
        QCOMPARE(heardOn.first(), QCoreApplication::instance()->thread());
        QCOMPARE(heard.first(), (QVariantList {int(Libre), install, uninstall}));
        QCOMPARE(thread.installPossible().valueOr(!install), install);
        QCOMPARE(thread.uninstallPossible().valueOr(!uninstall), uninstall);
        calls.replaceInStrings("PACKAGE", office.shipped("Corvanta-1.2.3.oxt"));
        QCOMPARE(office.calls("libreoffice"), calls);
        QCOMPARE(office.installed("libreoffice"), installedVersion.isEmpty() ? "" : "1.2.3");
        // Silent: nothing told.
        QTest::qWait(50);
        QCOMPARE(installedSignal.count(), 0);
        QVERIFY(openOfficeShownBoxes().isEmpty());
    }

    // Commands from the menu run on the worker; what they tell comes up in
    // boxes made on the GUI thread that do not block.
    void commandsOnTheWorker()
    {
        FakeLibreOffice office;
        office.addInstallation("libreoffice", "LibreOffice 7.4");
        office.ship("Corvanta-1.2.3.oxt");
        OpenOfficePluginInstallerThread thread(nullptr);
        QList<QVariantList> heard;
        connect(&thread, &IOpenOfficePluginInstallerThread::setActionVisibility, this,
                [&](OpenOfficeVersion::Suite suite, bool installVisible, bool uninstallVisible) {
                    heard.append({int(suite), installVisible, uninstallVisible});
                });

        thread.setAction(Libre, IOpenOfficePluginInstallerThread::InstallOrUpdate);
        thread.start();
        // The report of the install, then the check's own.
        QTRY_COMPARE(heard.size(), 2);
        QVERIFY(heard.contains(QVariantList {int(Libre), false, true}));
        QCOMPARE(office.installed("libreoffice"), QStringLiteral("1.2.3"));
        QVERIFY(openOfficeShownBoxes().isEmpty());

        heard.clear();
        office.setMode("libreoffice", "stuck");
        QVERIFY(thread.wait(TestTime::scaled(10000)));
        thread.setAction(Libre, IOpenOfficePluginInstallerThread::Uninstall);
        thread.start();
        QTRY_COMPARE(openOfficeShownBoxes().size(), 1);
        QTRY_COMPARE(heard.size(), 1);
        QMessageBox *box = openOfficeShownBoxes().first();
        QCOMPARE(box->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->windowTitle(), QStringLiteral("Corvanta Dorazer"));
        QCOMPARE(box->text(),
                 QStringLiteral("The Corvanta LibreOffice Plugin could not be uninstalled.<br><br>"
                                "Please try uninstalling by running LibreOffice and selecting "
                                "Tools-&gt;Extension Manager...")
                         .replace("&gt;", ">"));
        QVERIFY(box->isModal());
        QPointer<QMessageBox> closed = box;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!closed);

        heard.clear();
        office.setMode("libreoffice", "");
        QVERIFY(thread.wait(TestTime::scaled(10000)));
        thread.setAction(Libre, IOpenOfficePluginInstallerThread::Uninstall);
        thread.start();
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.first(), (QVariantList {int(Libre), true, false}));
        QTRY_COMPARE(openOfficeShownBoxes().size(), 1);
        QCOMPARE(openOfficeShownBoxes().first()->icon(), QMessageBox::Information);
        QCOMPARE(openOfficeShownBoxes().first()->text(),
                 QStringLiteral("The LibreOffice Plugin was uninstalled."));
        QVERIFY(thread.wait(TestTime::scaled(10000)));
    }
};

CORVANTA_TEST_CLASS(OpenOfficePluginInstallerTest)

#include "tst_OpenOfficePluginInstaller.moc"
