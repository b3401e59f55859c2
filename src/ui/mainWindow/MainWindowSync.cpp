/*
 * Passes the store's sync reports on to the window and opens the dialogs in which the user settles
 * conflicts. connectSync joins the store's signals to the slots here, and each report of a sync's
 * start or end then runs through synchronising, which updates the header, the actions and the
 * folder indicators. The start-up sync is a small state machine beside this: m_startupSync goes
 * from Due through Running to Over, and its end may release a welcome dialog that was held back.
 * The other methods carry account, proxy and Zotero settings to the objects that act on them.
 */
#include "ui/mainWindow/MainWindow.h"

#include <QCoreApplication>
#include <QTimer>

#include "data/AnnotationService.h"
#include "data/DocumentConflictResolver.h"
#include "data/FiltersModel.h"
#include "data/RemoteDataStore.h"
#include "data/sync/StickyNoteConflictResolver.h"
#include "importExport/ZoteroSync.h"
#include "shared/settings/Settings.h"
#include "ui/deduplication/DocumentConflictResolutionDialog.h"
#include "ui/dialogs/ErrorDialog.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/startup/StartupManager.h"
#include "ui/deduplication/StickyNoteConflictResolutionDialog.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/jobs/JobTracker.h"
#include "ui/preferences/ProxySettingsForm.h"
#include "ui_MainWindow.h"

// The store's sync reports and conflict requests, and the account commands.
void MainWindow::connectSync()
{
    if (m_store) {
        connect(m_store.data(), &RemoteDataStore::synchronising, this, &MainWindow::synchronising);
        // The resolvers live only while the store's call runs: answered at once.
        connect(m_store.data(), &RemoteDataStore::conflictResolutionRequested, this,
                QOverload<DocumentConflictResolver *>::of(&MainWindow::resolveSyncConflicts),
                Qt::DirectConnection);
        // Sticky notes report their conflicts through the annotation service, not the store. Both
        // slots share one name, so QOverload picks the one that fits the signal.
        if (AnnotationService *annotations = m_store->annotationService())
            connect(annotations, &AnnotationService::conflictResolutionRequested, this,
                    QOverload<StickyNoteConflictResolver *>::of(&MainWindow::resolveSyncConflicts),
                    Qt::DirectConnection);
    }
    // Unique, so that running connectSync again does not make one click sign out twice. The
    // store's connections above are not unique and expect a store that has not been connected yet.
    connect(ui->actionSignOut, &QAction::triggered, this, &MainWindow::signOut,
            Qt::UniqueConnection);
    connect(ui->actionQuit, &QAction::triggered, this, &QWidget::close, Qt::UniqueConnection);
}

void MainWindow::synchronising(bool isSyncing, SynchronizeJob::Pointer job)
{
    dismissLoginNotification();
    ui->headerWidget->updateUIonSync(isSyncing);
    for (ActionFactory::Action id : {ActionFactory::EmptyTrash, ActionFactory::Synchronize}) {
        if (QAction *action = m_windowActions.value(id))
            action->setEnabled(!isSyncing);
    }
    // A report may come without a job; the tracker is then left alone.
    if (job)
        m_jobTracker->jobsStarted(QList<SynchronizeJob::Pointer> {job},
                                  tr("Synchronizing - Step %1 of %2"));

    // The indicators are counted up and down, so each report of a start needs its report of an
    // end, or a folder would go on showing activity.
    if (m_filtersModel && m_folderItemActionDelegate) {
        const QList<Filter *> filters = m_filtersModel->topLevelFilters();
        for (Filter *filter : filters) {
            // inherits() compares class names from the meta-object and accepts subclasses too, so
            // a class derived from Group also gets the indicator.
            if (!filter->inherits("Group") && !filter->inherits("FilterCollection")
                && !filter->inherits("DeletedFilter"))
                continue;
            if (isSyncing)
                m_folderItemActionDelegate->incrementActivityIndicator(filter);
            else
                m_folderItemActionDelegate->decrementActivityIndicator(filter);
        }
    }

    // The zero timer lets this report reach its other receivers before the quit action closes the
    // window.
    if (!isSyncing
        && QCoreApplication::arguments().contains(QStringLiteral("--sync-then-quit")))
        QTimer::singleShot(0, ui->actionQuit, &QAction::trigger);
}

// Only on the store the window was shown with: nothing is synced once it
// is gone, and the wait ends all the same.
void MainWindow::startStartupSync(const QPointer<RemoteDataStore> &store)
{
    if (m_startupSync != StartupSync::Due)
        return;
    // Set before syncAll, because endStartupSyncWhenIdle ends nothing unless the state is Running.
    m_startupSync = StartupSync::Running;
    // Connected before syncAll so that no report of this sync is missed. The QPointer is null if
    // the store has been destroyed meanwhile.
    if (store && store == m_store) {
        // Queued: the store's state is looked at once its report is over.
        m_startupSyncConnection = connect(
                store.data(), &RemoteDataStore::synchronising, this,
                [this](bool running) {
                    if (!running)
                        endStartupSyncWhenIdle();
                },
                Qt::QueuedConnection);
        store->syncAll();
    }
    // A sync that did not start brings nothing to wait for.
    endStartupSyncWhenIdle();
}

void MainWindow::endStartupSyncWhenIdle()
{
    // Reached both directly after syncAll and from the queued reports. If a sync is under way, the
    // direct call returns here and a later report ends the wait; if none started, the direct call
    // ends it at once. The state check lets that happen only once.
    if (m_startupSync != StartupSync::Running || (m_store && m_store->isSyncing()))
        return;
    m_startupSync = StartupSync::Over;
    disconnect(m_startupSyncConnection);
    m_startupSyncConnection = QMetaObject::Connection();
    if (!m_welcomeWaitsForStartupSync)
        return;
    // Cleared before the dialog is shown, so the wait releases it a single time.
    m_welcomeWaitsForStartupSync = false;
    displayWelcomeAndCitationPluginDialog();
}

void MainWindow::dismissLoginNotification()
{
    const Notification::Pointer shown = ui->notificationBar->currentNotification();
    if (shown && shown->dismissWhenSync())
        ui->notificationBar->dismissNotification();
}

void MainWindow::resolveSyncConflicts(DocumentConflictResolver *resolver)
{
    // The dialog is a child of the window. Should the window be destroyed while the dialog is in
    // use, the QPointer turns null and the delete below does nothing instead of deleting twice.
    QPointer<DocumentConflictResolutionDialog> dialog(
            new DocumentConflictResolutionDialog(eventLog(), this));
    dialog->resolveConflicts(resolver);
    delete dialog.data();
}

void MainWindow::resolveSyncConflicts(StickyNoteConflictResolver *resolver)
{
    QPointer<StickyNoteConflictResolutionDialog> dialog(
            new StickyNoteConflictResolutionDialog(this));
    dialog->resolve(resolver);
    delete dialog.data();
}

void MainWindow::showSyncErrorHelp(const QString &summary, const QString &details,
                                   const Option<SyncError> &error)
{
    ErrorDialog dialog(this);
    dialog.setSummary(summary);
    dialog.setDetails(details);
    if (error.hasValue())
        dialog.setError(error.value());
    dialog.exec();
}

void MainWindow::updateProxySettings()
{
    // The proxy is set first, so that the sync started next already uses it.
    ProxySettingsForm::setApplicationProxy();
    if (m_store)
        m_store->syncAll();
}

void MainWindow::updateZoteroDbSyncSettings()
{
    // The window makes its Zotero database sync with the store; without a
    // store there is nothing to follow the database into.
    if (!m_zoteroSync)
        return;
    // The path goes in before the switch, so that enabling works on the database now chosen.
    m_zoteroSync->setSqlitePath(
            Settings::global()->value(Settings::Zotero_SqliteFilePath).toString());
    m_zoteroSync->setEnabled(Settings::global()->value(Settings::Zotero_SyncEnabled).toBool());
}

void MainWindow::signOut()
{
    if (StartupManager *startup = StartupManager::instance())
        startup->signOutAndRestart(false);
    else
        qWarning() << "No start-up manager to sign out through";
}
