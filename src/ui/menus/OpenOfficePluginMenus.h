#pragma once

#include <QHash>
#include <QObject>

#include "wordPluginInstaller/IOpenOfficePluginInstallerThread.h"

class QAction;
class QMenu;

// One Tools menu entry per OpenOffice or LibreOffice installation, turned
// into an install or an uninstall command as the installer thread reports
// what is possible.
class OpenOfficePluginMenus : public QObject
{
    Q_OBJECT

public:
    struct MenuEntry
    {
        int operation = -1; // -1 none, 0 install, 1 uninstall
        QAction *action = nullptr;
    };

    // The entries go in front of before.
    OpenOfficePluginMenus(IOpenOfficePluginInstallerThread *thread, QMenu *menu, QAction *before,
                          QObject *parent);
    ~OpenOfficePluginMenus() override;

protected slots:
    void updateActionVisibility(OpenOfficeVersion::Suite suite, bool installAvailable,
                                bool uninstallAvailable);
    void actionTriggered();

private:
    QHash<OpenOfficeVersion::Suite, MenuEntry> m_entries;
    IOpenOfficePluginInstallerThread *m_installerThread;
    QMenu *m_menu;
};
