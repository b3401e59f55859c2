#pragma once

#include <QThread>

#include <memory>
#include <mutex>

#include "shared/utils/Option.h"
#include "wordPluginInstaller/IOpenOfficePluginInstallerThread.h"
#include "wordPluginInstaller/WordProcessorPluginInstaller.h"

class OpenOfficePluginInstaller;
class QWidget;

// Runs installs, uninstalls and the status check of the LibreOffice
// extension off the GUI thread; the object and its installer live on the
// GUI thread, the runs on a worker.
class OpenOfficePluginInstallerThread : public IOpenOfficePluginInstallerThread
{
    Q_OBJECT

public:
    explicit OpenOfficePluginInstallerThread(QWidget *widget);
    // Waits for a running operation first.
    ~OpenOfficePluginInstallerThread() override;

    OpenOfficePluginInstaller *installer() const { return m_installer; }

    QList<OpenOfficeVersion> availableOpenOfficeVersions() override;
    // Only while no run is in progress.
    void setAction(OpenOfficeVersion::Suite suite, Action action) override;
    // Does nothing while a run is in progress.
    void start() override;
    bool isRunning() const;
    // True when no run is in progress by then.
    bool wait(int msecs);

    // Unset until the first status check has run.
    Option<bool> installPossible() const;
    Option<bool> uninstallPossible() const;

    // The status check: reports for each suite found what is possible, and
    // brings an outdated extension up to date without asking.
    void update();

private slots:
    void pluginInstalled(WordProcessorPluginInstaller::WordProcessorsSuites suite);

private:
    void run();
    void setPossible(bool install, bool uninstall);

    OpenOfficePluginInstaller *m_installer;
    Action m_action = CheckOnly;
    OpenOfficeVersion::Suite m_suite = OpenOfficeVersion::NoSuite;
    // Written by the run, read on the GUI thread. std::mutex rather than
    // QMutex: the thread sanitizer build sees its ordering.
    mutable std::mutex m_optionsMutex;
    Option<bool> m_installPossible;
    Option<bool> m_uninstallPossible;
    std::unique_ptr<QThread> m_worker;
};
