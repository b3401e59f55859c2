/*
 * Links menu entries for the office plug-ins with the thread that installs and removes them. The
 * constructor creates hidden entries and starts the thread, whose reports reach
 * updateActionVisibility(); that stores the possible operation and shows or hides the entry. A
 * click sends the stored operation back through setAction() and starts the thread again. Both
 * directions find their entry in m_entries, which is keyed by suite.
 */
#include "ui/menus/OpenOfficePluginMenus.h"

#include <QAction>
#include <QMenu>

OpenOfficePluginMenus::OpenOfficePluginMenus(IOpenOfficePluginInstallerThread *thread, QMenu *menu,
                                             QAction *before, QObject *parent)
    : QObject(parent)
    , m_installerThread(thread)
    , m_menu(menu)
{
    // The thread reports from its worker: the connection queues.
    connect(m_installerThread, &IOpenOfficePluginInstallerThread::setActionVisibility, this,
            &OpenOfficePluginMenus::updateActionVisibility);

    const QList<OpenOfficeVersion> versions = m_installerThread->availableOpenOfficeVersions();
    for (const OpenOfficeVersion &version : versions) {
        // The menu shows it; the controller deletes it.
        auto *action = new QAction;
        // Hidden until a report says that something can be done for this suite.
        action->setVisible(false);
        action->setEnabled(true);
        action->setObjectName(QStringLiteral("action%1PluginInstall")
                                      .arg(OpenOfficeVersion::suiteToString(version.suite)));
        connect(action, &QAction::triggered, this, &OpenOfficePluginMenus::actionTriggered);
        // The action has no parent, so nothing else here would free it; deleteLater() defers the
        // deletion to the event loop.
        connect(this, &QObject::destroyed, action, &QObject::deleteLater);
        m_menu->insertAction(before, action);
        // A later installation of the same suite takes over its reports.
        m_entries.insert(version.suite, MenuEntry {-1, action});
    }
    // Started last, when the connection and the entries are in place for its reports.
    m_installerThread->start();
}

OpenOfficePluginMenus::~OpenOfficePluginMenus() = default;

void OpenOfficePluginMenus::updateActionVisibility(OpenOfficeVersion::Suite suite,
                                                   bool installAvailable, bool uninstallAvailable)
{
    const auto found = m_entries.find(suite);
    if (found == m_entries.end())
        return;
    MenuEntry &entry = found.value();
    QString verb;
    // Install wins if both flags are true: the entry then reads Install and stores 0.
    if (installAvailable) {
        entry.operation = 0;
        verb = QStringLiteral("Install");
    } else if (uninstallAvailable) {
        entry.operation = 1;
        verb = QStringLiteral("Uninstall");
    } else {
        // The verb stays empty here, which does not show because -1 hides the entry below.
        entry.operation = -1;
    }
    entry.action->setText(
            QStringLiteral("%1 %2 Plugin").arg(verb, OpenOfficeVersion::suiteToString(suite)));
    entry.action->setVisible(entry.operation != -1);
    entry.action->setEnabled(true);
}

void OpenOfficePluginMenus::actionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        if (entry.value().action != action)
            continue;
        // Only a stored 1 uninstalls; other values ask for InstallOrUpdate. The action must be set
        // before the thread starts.
        m_installerThread->setAction(entry.key(),
                                     entry.value().operation == 1
                                             ? IOpenOfficePluginInstallerThread::Uninstall
                                             : IOpenOfficePluginInstallerThread::InstallOrUpdate);
        m_installerThread->start();
        return;
    }
}

#include "moc_OpenOfficePluginMenus.cpp"
