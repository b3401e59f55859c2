#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>

#include "wordPluginInstaller/OpenOfficeVersion.h"
#include "wordPluginInstaller/WordProcessorPluginInstaller.h"

class QWidget;

// Installs, updates and removes the LibreOffice extension through the
// suite's own "unopkg" tool. Its reports go out as signals and are shown in
// message boxes on the thread the installer lives on, so it can work on
// another.
class OpenOfficePluginInstaller : public WordProcessorPluginInstaller
{
    Q_OBJECT

public:
    enum ShouldNotifyUser { DontNotifyUser = 0, NotifyUser = 1 };

    static const QString versionTag;
    static const QString openOfficeExtensionName;
    static const QString openOfficeDirectory;
    // The extension's identifier in the listing of "unopkg".
    static const QString extensionIdentifier;
    static const QList<WordProcessorsSuites> SUPPORTED_SUITES;
    // How long one run of "unopkg" may take.
    static const int UnopkgTimeoutMsecs = 30000;

    OpenOfficePluginInstaller(QWidget *widget, QObject *parent = nullptr);
    ~OpenOfficePluginInstaller() override;

    QList<OpenOfficeVersion> availableOpenOfficeVersions();
    // True when the package of this program's version is installed after.
    bool installOrUpdateOpenOfficePlugin(OpenOfficeVersion::Suite suite, ShouldNotifyUser notify);
    // True when no package is listed after.
    bool uninstallOpenOfficePlugin(OpenOfficeVersion::Suite suite, ShouldNotifyUser notify);
    // The installed package's file name, empty when none.
    QString latestInstalledOpenOfficePluginVersion(OpenOfficeVersion::Suite suite) const;
    QString latestInstalledOpenOfficePluginVersion(const QString &unopkgPath) const;
    // The shipped package for this program's version, empty when none.
    static QString openOfficeVersionReadyForInstall();
    static QString currentExtensionNameWithWildcard();
    // The folder of the shipped packages; the resource folder unless set.
    static QString packageFolder();
    static void setPackageFolder(const QString &folder);
    QString getUnopkgPath(OpenOfficeVersion::Suite suite) const;
    bool couldOpenOfficeBeInstalled(OpenOfficeVersion::Suite suite) const;
    QString toSuite(const QString &text, OpenOfficeVersion::Suite suite) const;
    // Deletes all shipped packages but the one of the greatest name.
    static void removeOldOpenOfficePluginVersions();
    QList<WordProcessorsSuites> allSupportedSuites() const override;

public slots:
    void installLibreOfficePlugin();

signals:
    void information(const QString &title, const QString &message, const QString &info = QString());
    void warning(const QString &title, const QString &message, const QString &info = QString());
    void openOfficeLocationNeeded();

private slots:
    void showInformation(const QString &title, const QString &message,
                         const QString &infoMessage) const;
    void showWarning(const QString &title, const QString &message,
                     const QString &infoMessage) const;

private:
    void locateOnce() const;
    // Reports leave from the thread the installer lives on, whichever
    // thread does the work: their listeners there (the status check, the
    // boxes, the welcome dialog) hear them in order after what the work
    // wrote, and never read what it still writes.
    void reportWarning(const QString &title, const QString &message);
    void reportInformation(const QString &title, const QString &message);
    // Runs "unopkg" with the arguments; its standard output then error.
    static QString runUnopkg(const QString &unopkgPath, const QStringList &arguments);

    QWidget *m_widget;
    mutable QHash<OpenOfficeVersion::Suite, OpenOfficeVersion> m_versions;
    mutable bool m_versionsLocated = false;
    // std::mutex rather than QMutex: the thread sanitizer build sees its
    // ordering.
    mutable std::mutex m_mutex;
};
