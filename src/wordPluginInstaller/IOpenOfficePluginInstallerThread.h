#pragma once

#include <QList>
#include <QObject>

#include "wordPluginInstaller/OpenOfficeVersion.h"

// What the Tools menu needs of the OpenOffice/LibreOffice installer thread:
// the suites found, an operation to run off the GUI thread, and its reports
// of what is possible for a suite afterwards.
class IOpenOfficePluginInstallerThread : public QObject
{
    Q_OBJECT

public:
    enum Action { InstallOrUpdate = 0, Uninstall = 1, CheckOnly = 2 };

    explicit IOpenOfficePluginInstallerThread(QObject *parent = nullptr);
    ~IOpenOfficePluginInstallerThread() override;

    virtual QList<OpenOfficeVersion> availableOpenOfficeVersions() = 0;
    // Chooses what the next run does.
    virtual void setAction(OpenOfficeVersion::Suite suite, Action action) = 0;
    // Runs the chosen operation, then the status check that reports.
    virtual void start() = 0;

signals:
    // Emitted from the worker thread.
    void setActionVisibility(OpenOfficeVersion::Suite suite, bool installVisible,
                             bool uninstallVisible);
};
