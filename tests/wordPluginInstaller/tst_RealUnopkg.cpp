#include "common/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "FakeLibreOffice.h"
#include "common/ScopedEnvironment.h"
#include "wordPluginInstaller/OpenOfficeLocator.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"

// The extension the build makes, installed, listed and removed by Debian's
// own LibreOffice in a temporary profile (`make libreoffice-test` installs
// it; skipped without it).
class RealUnopkgTest : public QObject
{
    Q_OBJECT

private slots:
    void installListAndRemove()
    {
        const QString program = QStringLiteral("/usr/lib/libreoffice/program");
        if (!QFileInfo(program + "/unopkg").isExecutable())
            QSKIP("LibreOffice is not installed (make libreoffice-test installs it)");

        // Outside the test's private folder: unopkg may run as another user.
        QTemporaryDir home(QStringLiteral("/tmp/corvanta-unopkg-XXXXXX"));
        ScopedEnvironment environment;
        environment.set("HOME", home.path().toUtf8());
        const QString savedVersion = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral(CORVANTA_VERSION));
        const QStringList savedPatterns = OpenOfficeLocator::installationPatterns();
        QTemporaryDir wrapper;
        if (geteuid() == 0) {
            // unopkg refuses to work for root on a user profile: the same
            // tool, run as "nobody", through an installation of one script.
            QVERIFY(QDir(wrapper.path()).mkpath("libreoffice/program"));
            QVERIFY(QFile::copy(program + "/bootstraprc",
                                wrapper.path() + "/libreoffice/program/bootstraprc"));
            const QString script = wrapper.path() + "/libreoffice/program/unopkg";
            FakeLibreOffice::writeFile(
                    script,
                    "#!/bin/sh\ncd / && exec setpriv --reuid=nobody --regid=nogroup "
                    "--clear-groups env HOME=\"$HOME\" TMPDIR=\"$HOME\" "
                            + program.toUtf8() + "/unopkg \"$@\"\n");
            QFile::setPermissions(script,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther);
            QVERIFY(QProcess::execute("chown", {"nobody:nogroup", home.path()}) == 0);
            OpenOfficeLocator::setInstallationPatterns({wrapper.path() + "/libreoffice"});
        } else {
            OpenOfficeLocator::setInstallationPatterns({QFileInfo(program).path()});
        }
        auto restore = qScopeGuard([&] {
            QCoreApplication::setApplicationVersion(savedVersion);
            OpenOfficeLocator::setInstallationPatterns(savedPatterns);
        });

        const QString package = QStringLiteral("Corvanta-%1.oxt").arg(CORVANTA_VERSION);
        QCOMPARE(OpenOfficePluginInstaller::openOfficeVersionReadyForInstall(), package);
        OpenOfficePluginInstaller installer(nullptr);
        QCOMPARE(installer.availableOpenOfficeVersions().size(), 1);
        QCOMPARE(installer.availableOpenOfficeVersions().first().version, Version("7.4"));
        QSignalSpy warning(&installer, &OpenOfficePluginInstaller::warning);
        QSignalSpy installed(&installer, &WordProcessorPluginInstaller::pluginInstalled);
        QVERIFY(installer.latestInstalledOpenOfficePluginVersion(OpenOfficeVersion::LibreOffice)
                        .isEmpty());

        QVERIFY2(installer.installOrUpdateOpenOfficePlugin(OpenOfficeVersion::LibreOffice,
                                                           OpenOfficePluginInstaller::NotifyUser),
                 qPrintable(warning.value(0).value(1).toString()));
        QCOMPARE(installed.count(), 1);
        QCOMPARE(installer.latestInstalledOpenOfficePluginVersion(OpenOfficeVersion::LibreOffice),
                 package);

        QVERIFY2(installer.uninstallOpenOfficePlugin(OpenOfficeVersion::LibreOffice,
                                                     OpenOfficePluginInstaller::DontNotifyUser),
                 qPrintable(warning.value(0).value(1).toString()));
        QVERIFY(installer.latestInstalledOpenOfficePluginVersion(OpenOfficeVersion::LibreOffice)
                        .isEmpty());
        QCOMPARE(warning.count(), 0);
    }
};

CORVANTA_TEST_CLASS(RealUnopkgTest)

#include "tst_RealUnopkg.moc"
