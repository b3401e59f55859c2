#include "wordPluginInstaller/OpenOfficePluginInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include <memory>
#include <mutex>

#include "shared/account/DefaultEndpoints.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"
#include "wordPluginInstaller/OpenOfficeLocator.h"
#include "wordPluginInstaller/PluginInstallerHelperFunctions.h"

namespace {

std::mutex openOfficePackageFolderMutex;
QString openOfficePackageFolderOverride;

QString openOfficeInstallerText(const char *text)
{
    return QCoreApplication::translate("OpenOfficePluginInstaller", text);
}

QString openOfficeInstallerTitle()
{
    return openOfficeInstallerText("Corvanta Dorazer");
}

// Started and waited for; a run that has not ended by then is killed when
// the returned process goes.
std::unique_ptr<QProcess> openOfficeRunUnopkg(const QString &unopkgPath,
                                              const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(unopkgPath, arguments);
    process->waitForFinished(OpenOfficePluginInstaller::UnopkgTimeoutMsecs);
    return process;
}

QString openOfficeUnopkgOutput(QProcess *process)
{
    QByteArray standardOutput = process->readAllStandardOutput();
    standardOutput.replace('\0', QByteArray());
    QByteArray standardError = process->readAllStandardError();
    standardError.replace('\0', QByteArray());
    return QString::fromLatin1(standardOutput) + QString::fromUtf8(standardError);
}

// The boxes are rich text: line breaks made visible.
QString openOfficeBoxText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return shown;
}

// Not blocking, deleted when closed.
void openOfficeShowBox(QMessageBox::Icon icon, const QString &title, const QString &message,
                       const QString &infoMessage)
{
    auto *box = new QMessageBox(icon, title, openOfficeBoxText(message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    box->setInformativeText(infoMessage);
    box->setModal(true);
    box->open();
}

} // namespace

// The same tag as the helpers'; not copied from theirs, whose initialisation may
// come later.
const QString OpenOfficePluginInstaller::versionTag = QStringLiteral("<version>");
const QString OpenOfficePluginInstaller::openOfficeExtensionName
        = QStringLiteral("Corvanta-<version>.oxt");
const QString OpenOfficePluginInstaller::openOfficeDirectory
        = ShippedResources::fileName(ShippedResources::OpenOfficePluginFolder);
const QString OpenOfficePluginInstaller::extensionIdentifier
        = QStringLiteral("com.corvanta.dorazer.citations");
const QList<WordProcessorPluginInstaller::WordProcessorsSuites>
        OpenOfficePluginInstaller::SUPPORTED_SUITES {WordProcessorPluginInstaller::OpenOffice,
                                                     WordProcessorPluginInstaller::LibreOffice};

OpenOfficePluginInstaller::OpenOfficePluginInstaller(QWidget *widget, QObject *parent)
    : WordProcessorPluginInstaller(parent)
    , m_widget(widget)
{
    // Reports may come from a worker thread; boxes are made where we live.
    connect(this, &OpenOfficePluginInstaller::warning, this,
            &OpenOfficePluginInstaller::showWarning, Qt::QueuedConnection);
    connect(this, &OpenOfficePluginInstaller::information, this,
            &OpenOfficePluginInstaller::showInformation, Qt::QueuedConnection);
}

OpenOfficePluginInstaller::~OpenOfficePluginInstaller() = default;

void OpenOfficePluginInstaller::locateOnce() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    if (m_versionsLocated)
        return;
    for (const OpenOfficeVersion &version : OpenOfficeLocator::findOpenOfficeVersions())
        m_versions.insert(version.suite, version);
    m_versionsLocated = true;
}

QList<OpenOfficeVersion> OpenOfficePluginInstaller::availableOpenOfficeVersions()
{
    locateOnce();
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_versions.values();
}

QString OpenOfficePluginInstaller::getUnopkgPath(OpenOfficeVersion::Suite suite) const
{
    locateOnce();
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_versions.value(suite).path;
}

bool OpenOfficePluginInstaller::couldOpenOfficeBeInstalled(OpenOfficeVersion::Suite suite) const
{
    return !getUnopkgPath(suite).isEmpty();
}

QString OpenOfficePluginInstaller::toSuite(const QString &text,
                                           OpenOfficeVersion::Suite suite) const
{
    QString result = text;
    return result.replace(QLatin1String("[SUITE]"), OpenOfficeVersion::suiteToString(suite));
}

QList<WordProcessorPluginInstaller::WordProcessorsSuites>
OpenOfficePluginInstaller::allSupportedSuites() const
{
    return SUPPORTED_SUITES;
}

QString OpenOfficePluginInstaller::packageFolder()
{
    {
        const std::lock_guard<std::mutex> locker(openOfficePackageFolderMutex);
        if (!openOfficePackageFolderOverride.isEmpty())
            return openOfficePackageFolderOverride;
    }
    return Locations::findResourceDir(openOfficeDirectory);
}

void OpenOfficePluginInstaller::setPackageFolder(const QString &folder)
{
    const std::lock_guard<std::mutex> locker(openOfficePackageFolderMutex);
    openOfficePackageFolderOverride = folder;
}

QString OpenOfficePluginInstaller::currentExtensionNameWithWildcard()
{
    QString name = openOfficeExtensionName;
    return name.replace(versionTag, QCoreApplication::applicationVersion() + QLatin1Char('*'));
}

QString OpenOfficePluginInstaller::openOfficeVersionReadyForInstall()
{
    const QMap<QString, QString> shipped = PluginInstallerHelperFunctions::findTemplates(
            packageFolder(), currentExtensionNameWithWildcard());
    return shipped.isEmpty() ? QString() : shipped.last();
}

void OpenOfficePluginInstaller::removeOldOpenOfficePluginVersions()
{
    const QString folder = packageFolder();
    QMap<QString, QString> shipped
            = PluginInstallerHelperFunctions::findTemplates(folder, openOfficeExtensionName);
    while (shipped.size() > 1) {
        QFile::remove(QDir(folder).filePath(shipped.first()));
        shipped.erase(shipped.begin());
    }
}

QString OpenOfficePluginInstaller::latestInstalledOpenOfficePluginVersion(
        OpenOfficeVersion::Suite suite) const
{
    const QString unopkg = getUnopkgPath(suite);
    return unopkg.isEmpty() ? QString() : latestInstalledOpenOfficePluginVersion(unopkg);
}

QString
OpenOfficePluginInstaller::latestInstalledOpenOfficePluginVersion(const QString &unopkgPath) const
{
    const std::unique_ptr<QProcess> list
            = openOfficeRunUnopkg(unopkgPath, {QStringLiteral("list")});
    QString output = openOfficeUnopkgOutput(list.get());
    const int identifier = output.indexOf(QLatin1String("Identifier: ") + extensionIdentifier);
    if (identifier < 0)
        return QString();
    output.remove(0, identifier);
    const QLatin1String versionLabel("Version: ");
    const int version = output.indexOf(versionLabel);
    if (version < 0)
        return QString();
    output.remove(0, version + versionLabel.size());
    const QString versionText = output.section(QLatin1Char('\n'), 0, 0).simplified();
    QString name = openOfficeExtensionName;
    return name.replace(versionTag, versionText);
}

bool OpenOfficePluginInstaller::installOrUpdateOpenOfficePlugin(OpenOfficeVersion::Suite suite,
                                                                ShouldNotifyUser notify)
{
    const QString package = openOfficeVersionReadyForInstall();
    if (package.isEmpty()) {
        const QString download = QStringLiteral("https://%1/download-corvanta-dorazer/")
                                         .arg(DefaultEndpoints::endpoint(DefaultEndpoints::Live,
                                                                         DefaultEndpoints::Web));
        reportWarning(openOfficeInstallerTitle(),
                      toSuite(openOfficeInstallerText(
                                      "No Corvanta [SUITE] plugin was found which matches this "
                                      "version of Corvanta Dorazer. Please try downloading and "
                                      "re-installing Corvanta Dorazer from ")
                                      + QStringLiteral("<a href=\"%1\">%1</a>").arg(download),
                              suite));
        return false;
    }
    const QString packagePath = QDir(packageFolder()).filePath(package);
    const QString unopkg = getUnopkgPath(suite);
    if (unopkg.isEmpty())
        return false;
    if (!QFile::exists(packagePath)) {
        reportWarning(openOfficeInstallerTitle(),
                      toSuite(openOfficeInstallerText(
                                      "Corvanta couldn't locate the [SUITE] plugin. Please "
                                      "download the latest Corvanta Dorazer again from %1, "
                                      "reinstall it and try again.")
                                      .arg(DefaultEndpoints::endpoint(DefaultEndpoints::Live,
                                                                      DefaultEndpoints::Web)),
                              suite));
        return false;
    }
    // Kept until the listing below has decided, as a slow run may still end.
    const std::unique_ptr<QProcess> add = openOfficeRunUnopkg(
            unopkg, {QStringLiteral("add"), QStringLiteral("--force"), packagePath});
    const QString output = openOfficeUnopkgOutput(add.get());

    if (latestInstalledOpenOfficePluginVersion(suite) == package) {
        if (notify == NotifyUser) {
            const WordProcessorsSuites installed = suite == OpenOfficeVersion::OpenOffice
                    ? WordProcessorPluginInstaller::OpenOffice
                    : WordProcessorPluginInstaller::LibreOffice;
            HandOverOrder::call(this, [this, installed] { emit pluginInstalled(installed); });
        }
        return true;
    }
    if (output.contains(QLatin1String(".py"))) {
        reportWarning(openOfficeInstallerTitle(),
                      toSuite(openOfficeInstallerText(
                                      "Could not Install [SUITE] Plugin. Please re-run the [SUITE] "
                                      "installer, enable the Python-UNO Bridge component and try "
                                      "again."),
                              suite));
    } else {
        // The tool's output is shown as text, never read as markup.
        reportWarning(
                openOfficeInstallerTitle(),
                toSuite(openOfficeInstallerText(
                                "Couldn't Install [SUITE] Plugin\n The [SUITE] unopkg utility "
                                "gave the following output:"),
                        suite)
                        + QLatin1String("\n\n") + output.toHtmlEscaped());
    }
    return false;
}

bool OpenOfficePluginInstaller::uninstallOpenOfficePlugin(OpenOfficeVersion::Suite suite,
                                                          ShouldNotifyUser notify)
{
    const QString unopkg = getUnopkgPath(suite);
    if (unopkg.isEmpty()) {
        if (notify == NotifyUser) {
            reportWarning(
                    openOfficeInstallerText("Couldn't Locate unopkg.exe"),
                    toSuite(openOfficeInstallerText(
                                    "Corvanta couldn't find a valid unopkg.exe file necessary "
                                    "for removing [SUITE] extensions.\n\nPlease try "
                                    "uninstalling by running OpenOffice and selecting "
                                    "Tools->Extension Manager..."),
                            suite));
        }
        return false;
    }
    const QString installed = latestInstalledOpenOfficePluginVersion(unopkg);
    const std::unique_ptr<QProcess> remove
            = openOfficeRunUnopkg(unopkg, {QStringLiteral("remove"), installed});
    if (!latestInstalledOpenOfficePluginVersion(unopkg).isEmpty()) {
        reportWarning(openOfficeInstallerTitle(),
                      toSuite(openOfficeInstallerText(
                                      "The Corvanta [SUITE] Plugin could not be uninstalled.\n\n"
                                      "Please try uninstalling by running [SUITE] and selecting "
                                      "Tools->Extension Manager..."),
                              suite));
        return false;
    }
    if (notify == NotifyUser) {
        reportInformation(
                openOfficeInstallerTitle(),
                toSuite(openOfficeInstallerText("The [SUITE] Plugin was uninstalled."), suite));
    }
    return true;
}

void OpenOfficePluginInstaller::installLibreOfficePlugin()
{
    installOrUpdateOpenOfficePlugin(OpenOfficeVersion::LibreOffice, NotifyUser);
}

void OpenOfficePluginInstaller::reportWarning(const QString &title, const QString &message)
{
    HandOverOrder::call(this, [this, title, message] { emit warning(title, message); });
}

void OpenOfficePluginInstaller::reportInformation(const QString &title, const QString &message)
{
    HandOverOrder::call(this, [this, title, message] { emit information(title, message); });
}

void OpenOfficePluginInstaller::showInformation(const QString &title, const QString &message,
                                                const QString &infoMessage) const
{
    openOfficeShowBox(QMessageBox::Information, title, message, infoMessage);
}

void OpenOfficePluginInstaller::showWarning(const QString &title, const QString &message,
                                            const QString &infoMessage) const
{
    openOfficeShowBox(QMessageBox::Warning, title, message, infoMessage);
}

#include "moc_OpenOfficePluginInstaller.cpp"
