/*
 * Handles the backup, restore and reset commands of the main window. Opening the restore menu
 * suspends automatic backups and rebuilds its entries; closing it resumes them, so the two
 * handlers must run as a pair. A chosen entry carries its backup's meta data, or leads to a file
 * dialog, and both ways end in one validity test before the restore dialog is started. Creating a
 * backup opens a progress dialog first and then hands it to the backup service as the observer.
 */
#include "ui/mainWindow/MainWindow.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "data/RemoteDataStore.h"
#include "services/backup/BackupService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "ui/dialogs/BackupDialog.h"
#include "ui/dialogs/ResetDialog.h"
#include "ui/dialogs/RestoreBackupDialog.h"
#include "ui/menus/HelpMenuController.h"

void MainWindow::showRestoreBackupMenu()
{
    BackupService::instance()->suspendAutoBackups();
    const BackupMetaDatas backups = BackupService::instance()->listBackups();
    QMenu *menu = m_helpMenuController->restoreBackupMenu();
    // The entries belong to the menu, so clear() deletes the previous ones.
    menu->clear();
    // The last backup in the list is set apart. With three backups the menu reads 0, 1, separator,
    // 2, separator, "Other..."; with none, only the final separator and "Other..." are added.
    for (int i = 0; i < backups.size(); ++i) {
        if (i == backups.size() - 1)
            menu->addSeparator();
        auto *action = new QAction(backups.at(i).toDisplayString(), menu);
        action->setData(QVariant::fromValue(backups.at(i)));
        menu->addAction(action);
    }
    menu->addSeparator();
    m_otherBackupAction = new QAction(tr("Other..."), menu);
    menu->addAction(m_otherBackupAction);
}

void MainWindow::hideRestoreBackupMenu()
{
    BackupService::instance()->resumeAutoBackups();
}

void MainWindow::restoreBackupAction(QAction *action)
{
    BackupMetaData metaData;
    if (action && action == m_otherBackupAction) {
        const QString fileName = QFileDialog::getOpenFileName(
                this, tr("Restore Backup"), Locations::lastDocumentsLocation(),
                tr("Corvanta backup (*.zip)"));
        if (fileName.isEmpty())
            return;
        metaData = BackupMetaData::forFileOrPath(fileName);
    } else if (action) {
        metaData = action->data().value<BackupMetaData>();
    }

    // This also catches a null action, for which metaData is still as default-constructed.
    if (metaData.timestamp.isNull()) {
        LOG << "Got invalid meta data in restoreBackupAction";
        QMessageBox::critical(this, tr("Failed to read backup file"),
                              tr("The selected file is not a valid backup."), QMessageBox::Ok);
        return;
    }
    // Run from the event loop, so that the menu has closed before the modal
    // dialog starts. It has no parent: it outlives the window.
    auto *dialog = new RestoreBackupDialog(metaData);
    // With no parent to delete it, the dialog has to free itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(dialog, "exec", Qt::QueuedConnection);
}

void MainWindow::createBackup()
{
    QString fileName = QFileDialog::getSaveFileName(this, tr("Create Backup"),
                                                    Locations::lastDocumentsLocation(),
                                                    tr("Corvanta backup (*.zip)"));
    if (fileName.isEmpty())
        return;
    // "notes" becomes "notes.zip", while "notes.ZIP" is kept as typed.
    if (!fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        fileName += QLatin1String(".zip");

    auto *dialog = new BackupDialog(this);
    dialog->setWindowTitle(tr("Create Backup"));
    dialog->showMessage(tr("Initializing Backup..."));
    dialog->show();

    BackupProgressObserverInfo observer;
    observer.receiver = dialog;
    observer.messageSlot = SLOT(showMessage(QString));
    // Success and failure both end in finishedBackup(), so the dialog is released either way.
    observer.succeededSlot = SLOT(finishedBackup());
    observer.failedSlot = SLOT(finishedBackup());
    if (!BackupService::instance()->createUserBackup(fileName, observer)) {
        // Another backup took its place: the dialog must not wait forever
        // for an end that never comes.
        dialog->showMessage(tr("The backup could not be started. Please try again."));
        dialog->finishedBackup();
    }
}

void MainWindow::showResetDialog()
{
    // A store that exists but is not open is passed as null, just like a missing one.
    RemoteDataStore *store = m_store && m_store->isOpen() ? m_store.data() : nullptr;
    QScopedPointer<ResetDialog> dialog(ResetDialog::create(ResetDialog::ResetFromCloud, this,
                                                           store));
    // create() may give no dialog, and then nothing is shown.
    if (dialog)
        dialog->exec();
}
