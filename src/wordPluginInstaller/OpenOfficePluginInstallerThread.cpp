#include "wordPluginInstaller/OpenOfficePluginInstallerThread.h"

#include "shared/jobs/HandOverOrder.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"

OpenOfficePluginInstallerThread::OpenOfficePluginInstallerThread(QWidget *widget)
    : IOpenOfficePluginInstallerThread(nullptr)
    , m_installer(new OpenOfficePluginInstaller(widget, this))
{
    connect(m_installer, &WordProcessorPluginInstaller::pluginInstalled, this,
            &OpenOfficePluginInstallerThread::pluginInstalled);
}

OpenOfficePluginInstallerThread::~OpenOfficePluginInstallerThread()
{
    if (m_worker) {
        m_worker->wait();
        HandOverOrder::received(this);
    }
}

QList<OpenOfficeVersion> OpenOfficePluginInstallerThread::availableOpenOfficeVersions()
{
    return m_installer->availableOpenOfficeVersions();
}

void OpenOfficePluginInstallerThread::setAction(OpenOfficeVersion::Suite suite, Action action)
{
    m_suite = suite;
    m_action = action;
}

void OpenOfficePluginInstallerThread::start()
{
    if (isRunning())
        return;
    // The last run, if any, has ended: what it did comes before its
    // thread's end, which Qt orders through its own locks.
    HandOverOrder::received(this);
    m_worker.reset(QThread::create([this] {
        run();
        HandOverOrder::sent(this);
    }));
    m_worker->start();
}

bool OpenOfficePluginInstallerThread::isRunning() const
{
    return m_worker && m_worker->isRunning();
}

bool OpenOfficePluginInstallerThread::wait(int msecs)
{
    if (m_worker && !m_worker->wait(msecs))
        return false;
    HandOverOrder::received(this);
    return true;
}

Option<bool> OpenOfficePluginInstallerThread::installPossible() const
{
    const std::lock_guard<std::mutex> locker(m_optionsMutex);
    return m_installPossible;
}

Option<bool> OpenOfficePluginInstallerThread::uninstallPossible() const
{
    const std::lock_guard<std::mutex> locker(m_optionsMutex);
    return m_uninstallPossible;
}

void OpenOfficePluginInstallerThread::setPossible(bool install, bool uninstall)
{
    const std::lock_guard<std::mutex> locker(m_optionsMutex);
    m_installPossible = install;
    m_uninstallPossible = uninstall;
}

void OpenOfficePluginInstallerThread::run()
{
    switch (m_action) {
    case Uninstall:
        m_installer->uninstallOpenOfficePlugin(m_suite, OpenOfficePluginInstaller::NotifyUser);
        break;
    case InstallOrUpdate:
        m_installer->installOrUpdateOpenOfficePlugin(m_suite,
                                                     OpenOfficePluginInstaller::NotifyUser);
        break;
    case CheckOnly:
        break;
    }
    update();
}

void OpenOfficePluginInstallerThread::update()
{
    const QList<OpenOfficeVersion> versions = m_installer->availableOpenOfficeVersions();
    if (versions.isEmpty()) {
        setPossible(false, false);
        return;
    }
    for (const OpenOfficeVersion &version : versions) {
        const QString installed
                = m_installer->latestInstalledOpenOfficePluginVersion(version.suite);
        const QString ready = OpenOfficePluginInstaller::openOfficeVersionReadyForInstall();
        bool install = false;
        bool uninstall = false;
        if (m_installer->getUnopkgPath(version.suite).isEmpty()) {
            // Neither is possible.
        } else if (!installed.isEmpty()) {
            if (installed != ready) {
                m_installer->installOrUpdateOpenOfficePlugin(
                        version.suite, OpenOfficePluginInstaller::DontNotifyUser);
            }
            uninstall = true;
        } else {
            install = true;
        }
        setPossible(install, uninstall);
        HandOverOrder::post(this,
                            [&] { emit setActionVisibility(version.suite, install, uninstall); });
    }
}

// The suite comes with the report: the run may have gone on to check
// another by the time it arrives, and an install the welcome dialog asked
// for set no action at all.
void OpenOfficePluginInstallerThread::pluginInstalled(
        WordProcessorPluginInstaller::WordProcessorsSuites suite)
{
    emit setActionVisibility(suite == WordProcessorPluginInstaller::OpenOffice
                                     ? OpenOfficeVersion::OpenOffice
                                     : OpenOfficeVersion::LibreOffice,
                             false, true);
}

#include "moc_OpenOfficePluginInstallerThread.cpp"
