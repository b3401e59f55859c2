#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "remote/ApiError.h"
#include "services/backup/BackupMetaData.h"
#include "shared/eventloop/MetaObjectConnectionList.h"
#include "ui/startup/RestoreBackupExecutor.h"

class RemoteDataStore;
class ThrobberWidget;

namespace Ui {
class RestoreBackupDialog;
}

// Confirms and runs the restore of a backup: once the user has ticked both
// acknowledgements, the backup is checked, the personal library on the web
// service is deleted, and the start-up manager closes the main window,
// restores the backup through this dialog and starts the sign-in again. The
// dialog has no parent, so that it outlives the main window.
class RestoreBackupDialog : public QDialog, public RestoreBackupExecutor
{
    Q_OBJECT

public:
    explicit RestoreBackupDialog(const BackupMetaData &metaData);
    ~RestoreBackupDialog() override;

    // Hides the spinner, shows the text and closes after msec.
    void rejectMessage(const QString &text, int msec);
    void disconnectDataStoreConnections();
    OnBoardingMessage::Message executeRestoreBackup() override;

    static constexpr int RestartFailedCloseMs = 5000;
    static constexpr int DeletionFailedCloseMs = 3000;
    static constexpr int DeletionCanceledCloseMs = 1000;
    static constexpr int BackupUnusableCloseMs = 5000;

public slots:
    void apply();
    void rejectAndClose();
    void onStateChanged(int state);
    void onClearedPersonalGroup();
    void onClearPersonalFailed(const ApiError &error);
    void onClearPersonalCanceled();
    void onBackupSuccess();
    void onBackupFailure();

private slots:
    void onCheckMessage(const QString &text);
    void onCheckPassed();

private:
    // Runs every check of the restore on a copy of the backup; false (with
    // the reason shown) when the backup cannot be restored.
    bool checkBackup();
    void setSpinnerRunning(bool running);

    Ui::RestoreBackupDialog *m_ui;
    ThrobberWidget *m_throbber;
    BackupMetaData m_metaData;
    QPointer<RemoteDataStore> m_store;
    MetaObjectConnectionList m_storeConnections;
    OnBoardingMessage::Message m_restoreResult = OnBoardingMessage::BackupRestoreFail;
    bool m_checkPassed = false;
    QString m_checkMessage;
};
