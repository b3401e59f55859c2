/*
 * Decides which of the three Word plug-in entries are visible and runs the installer behind them.
 * The decision is made in updateAndCleanWordPluginInstall(), which compares the installed plug-in
 * with the one ready to install; the install and uninstall slots do their work first and then call
 * it to refresh the entries. The update slot is that same call with updating switched on. Without
 * an installer these calls return early and leave the entries as they are.
 */
#include "ui/menus/WordMenus.h"

#include <QAction>
#include <QWidget>

#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/dialogs/MessageDialog.h"
#include "wordPluginInstaller/WordPluginInstallerUtils.h"

WordMenus::WordMenus(QAction *install, QAction *uninstall, QAction *update, QWidget *parent)
    : QObject(parent)
    , m_installAction(install)
    , m_uninstallAction(uninstall)
    , m_updateAction(update)
    , m_parentWidget(parent)
{
    // Hides all three entries at once, so that none shows before a first check has been made.
    showEntries(false, false, false);
    // Null where no supported Word is installed, as always on Linux: the
    // entries then stay hidden unless an installer is given.
    m_installer = WordPluginInstallerUtils::createPluginInstaller(parent);
    connect(m_installAction, &QAction::triggered, this, &WordMenus::installWordPlugin);
    connect(m_updateAction, &QAction::triggered, this, &WordMenus::updateWordPlugin);
    connect(m_uninstallAction, &QAction::triggered, this, &WordMenus::uninstallWordPlugin);
}

WordMenus::~WordMenus()
{
    delete m_installer;
}

void WordMenus::setInstaller(WordPluginInstaller *installer)
{
    // Without this test, passing in the installer already held would delete it and then store the
    // dangling pointer.
    if (installer == m_installer)
        return;
    delete m_installer;
    m_installer = installer;
}

// Four outcomes: no plug-in offers install; a Word that is too old removes the plug-in and offers
// install; an outdated plug-in offers uninstall and update; a current one offers uninstall only.
void WordMenus::updateAndCleanWordPluginInstall(AutoUpdateMode updateMode,
                                                WordPluginInstaller::FeedbackMode feedbackMode)
{
    if (!m_installer)
        return;
    const QString readyVersion = m_installer->pluginVersionReadyForInstall();
    const QString lastRunPlatform
            = Settings::global()->value(Settings::General_LastRunPlatform).toString();
    const QString installedVersion = m_installer->latestInstalledWordPluginVersion();

    if (installedVersion.isEmpty()) {
        showEntries(true, false, false);
    } else if (!m_installer->compatibleVersionOfWordInstalled()) {
        showEntries(true, false, false);
        MessageDialog::information(
                m_parentWidget, tr("Corvanta Dorazer"),
                tr("The Corvanta plugin requires Microsoft Word %1 or later.")
                        .arg(m_installer->minimumSupportedWordVersion()),
                tr("Please upgrade to a supported version of MS Word and re-install the "
                   "Corvanta plugin through Corvanta Dorazer's 'Tools' menu. Sorry for the "
                   "inconvenience."),
                QMessageBox::Ok);
        // Silent, because the message above has already told the user; the install entry is
        // visible again by now.
        m_installer->uninstall(WordPluginInstaller::Silent);
    } else {
        // The main window stores the system it ran on when it closes: a
        // different system now asks for a fresh install.
        const bool outdated = installedVersion != readyVersion
                || (!lastRunPlatform.isEmpty()
                    && lastRunPlatform != Platform::operatingSystemVersionString());
        // Versions are compared for equality, not order: installed 1.2 with 1.3 ready is outdated,
        // and so is 1.4 with 1.3 ready. An empty stored platform, as before any was saved, does
        // not count as a change.
        if (outdated) {
            showEntries(false, true, true);
            // The update entry goes away only if the update reports success; otherwise it stays,
            // so the user can try again.
            if (updateMode == AutoUpdate && m_installer->checkWordVersionAndUpdate(feedbackMode))
                m_updateAction->setVisible(false);
        } else {
            m_installer->migrateWord();
            showEntries(false, true, false);
        }
    }
    // Runs after each of the outcomes above, even when no current plug-in was found.
    m_installer->removeOldWordPluginVersions();
}

void WordMenus::installWordPlugin()
{
    if (!m_installer)
        return;
    // The refresh that follows uses NoAutoUpdate, so an install that fails or is declined does not
    // lead straight into an update attempt.
    m_installer->checkWordVersionAndInstall();
    updateAndCleanWordPluginInstall(NoAutoUpdate, WordPluginInstaller::Silent);
}

void WordMenus::uninstallWordPlugin()
{
    if (!m_installer)
        return;
    // Kept across runs, so that the plug-in is not offered again unasked.
    Settings::global()->setValue(Settings::General_CanceledWordInstall, QStringLiteral("true"),
                                 Settings::PersistentStorage, Settings::SyncNow);
    m_installer->uninstall(WordPluginInstaller::ShowFeedback);
    updateAndCleanWordPluginInstall(NoAutoUpdate, WordPluginInstaller::Silent);
}

// Nothing is updated unless the check still finds the plug-in outdated; unlike the default call,
// this one shows feedback.
void WordMenus::updateWordPlugin()
{
    updateAndCleanWordPluginInstall(AutoUpdate, WordPluginInstaller::ShowFeedback);
}

void WordMenus::showEntries(bool install, bool uninstall, bool update)
{
    m_installAction->setVisible(install);
    m_uninstallAction->setVisible(uninstall);
    m_updateAction->setVisible(update);
}

#include "moc_WordMenus.cpp"
