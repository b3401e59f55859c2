#include "RestoreBackupDialog.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QTimer>

#include "data/RemoteDataStore.h"
#include "services/backup/BackupService.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/system/SupportLink.h"
#include "ui/startup/StartupManager.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"
#include "ui_RestoreBackupDialog.h"

RestoreBackupDialog::RestoreBackupDialog(const BackupMetaData &metaData)
    : QDialog(nullptr)
    , m_ui(new Ui::RestoreBackupDialog)
    , m_metaData(metaData)
    , m_store(qobject_cast<RemoteDataStore *>(IDatabaseService::instance()->dataStore().data()))
{
    m_ui->setupUi(this);
    m_throbber = new ThrobberWidget(m_ui->waitWidget);
    auto *waitLayout = new QHBoxLayout(m_ui->waitWidget);
    waitLayout->setContentsMargins(0, 0, 0, 0);
    waitLayout->addWidget(m_throbber);

    QUrl article = SupportLink::supportSite();
    article.setPath(QStringLiteral("/app/answers/detail/a_id/19630/kw/backup/"));
    // What the user is about to lose, before the rest: the library goes
    // back to the moment the backup was made.
    QString since;
    if (metaData.timestamp.isValid()) {
        const QString made
                = QLocale().toString(metaData.timestamp.toLocalTime(), QLocale::LongFormat);
        since = tr("<b>This backup was made on %1.</b> Everything you have changed in your "
                   "library since then will be gone: documents added or edited, and notes and "
                   "highlights made after the backup.")
                        .arg(made.toHtmlEscaped());
    } else {
        since = tr("<b>When this backup was made is not known.</b> Everything you have changed "
                   "in your library since then will be gone: documents added or edited, and "
                   "notes and highlights made after the backup.");
    }
    m_ui->helpLabel->setText(
            since + QStringLiteral("<br><br>")
            + tr("To restore a local backup, Corvanta will delete your existing library from your "
                 "computer and the web, before restoring the backup you selected. This is to make "
                 "sure there are no conflicts with your library in the cloud.<br><br>Please note "
                 "that local backups only restore your library metadata, and not attached PDF "
                 "files. <a href='%1'>More info...</a><br><br>This action can not be undone.")
                      .arg(article.toString(QUrl::FullyEncoded).toHtmlEscaped()));
    m_ui->checkBox1->setText(tr("I understand that my library in the cloud will be replaced with "
                                "the contents of the selected backup."));
    m_ui->checkBox2->setText(tr("I understand that this action can not be undone."));
    m_ui->progressWidget->hide();
    m_ui->applyButton->setEnabled(false);
    m_ui->cancelRestoreButton->show();

    connect(m_ui->cancelButton, &QPushButton::clicked, this, &RestoreBackupDialog::rejectAndClose);
    connect(m_ui->applyButton, &QPushButton::clicked, this, &RestoreBackupDialog::apply);
    connect(m_ui->checkBox1, &CustomLabelCheckBox::stateChanged, this,
            &RestoreBackupDialog::onStateChanged);
    connect(m_ui->checkBox2, &CustomLabelCheckBox::stateChanged, this,
            &RestoreBackupDialog::onStateChanged);
    if (!m_store)
        return;
    connect(m_ui->cancelRestoreButton, &QPushButton::clicked, m_store.data(),
            &RemoteDataStore::cancelClearPersonal);
    connect(m_store.data(), &RemoteDataStore::clearedPersonalStatus, m_ui->progressLabel,
            &QLabel::setText, Qt::QueuedConnection);
    m_storeConnections.append(connect(m_store.data(), &RemoteDataStore::clearedPersonalGroup, this,
                                      &RestoreBackupDialog::onClearedPersonalGroup,
                                      Qt::QueuedConnection));
    m_storeConnections.append(connect(m_store.data(), &RemoteDataStore::clearedPersonalError, this,
                                      &RestoreBackupDialog::onClearPersonalFailed,
                                      Qt::QueuedConnection));
    m_storeConnections.append(connect(m_store.data(), &RemoteDataStore::clearPersonalCanceled, this,
                                      &RestoreBackupDialog::onClearPersonalCanceled,
                                      Qt::QueuedConnection));
}

RestoreBackupDialog::~RestoreBackupDialog()
{
    disconnectDataStoreConnections();
    delete m_ui;
}

void RestoreBackupDialog::onStateChanged(int state)
{
    Q_UNUSED(state)
    m_ui->applyButton->setEnabled(m_ui->checkBox1->checkState() == Qt::Checked
                                  && m_ui->checkBox2->checkState() == Qt::Checked);
}

void RestoreBackupDialog::apply()
{
    setSpinnerRunning(true);
    m_ui->progressWidget->show();
    m_ui->confirmWidget->hide();
    if (!m_store) {
        disconnectDataStoreConnections();
        rejectMessage(tr("No library is open."), DeletionFailedCloseMs);
        return;
    }
    // Deleting the web library is only worth it with a backup that can take
    // its place: an unusable one would leave the user with neither.
    if (!checkBackup())
        return;
    m_store->clearPersonal();
}

bool RestoreBackupDialog::checkBackup()
{
    m_ui->progressLabel->setText(tr("Checking backup..."));
    m_ui->cancelRestoreButton->setEnabled(false);
    m_checkPassed = false;
    m_checkMessage.clear();
    BackupService::instance()->checkBackup(m_metaData, {this, SLOT(onCheckMessage(QString)),
                                                        SLOT(onCheckPassed()), nullptr});
    m_ui->cancelRestoreButton->setEnabled(true);
    if (m_checkPassed)
        return true;
    LOG << "The backup" << m_metaData.path << "cannot be restored:" << m_checkMessage;
    disconnectDataStoreConnections();
    const QString reason
            = m_checkMessage.isEmpty() ? tr("The backup could not be read.") : m_checkMessage;
    rejectMessage(tr("%1 Nothing was deleted.").arg(reason), BackupUnusableCloseMs);
    return false;
}

void RestoreBackupDialog::onCheckMessage(const QString &text)
{
    m_checkMessage = text;
}

void RestoreBackupDialog::onCheckPassed()
{
    m_checkPassed = true;
}

void RestoreBackupDialog::onClearedPersonalGroup()
{
    disconnectDataStoreConnections();
    m_ui->cancelRestoreButton->hide();
    m_ui->progressLabel->setText(tr("Web Library deleted successfully."));
    StartupManager *manager = StartupManager::instance();
    if (manager && manager->restoreBackup(*this)) {
        accept();
        deleteLater();
        return;
    }
    rejectMessage(tr("Failed to restart Corvanta Dorazer"), RestartFailedCloseMs);
}

void RestoreBackupDialog::onClearPersonalFailed(const ApiError &error)
{
    disconnectDataStoreConnections();
    rejectMessage(error.toString(), DeletionFailedCloseMs);
}

void RestoreBackupDialog::onClearPersonalCanceled()
{
    disconnectDataStoreConnections();
    rejectMessage(tr("Canceled deleting web library."), DeletionCanceledCloseMs);
}

void RestoreBackupDialog::rejectMessage(const QString &text, int msec)
{
    setSpinnerRunning(false);
    m_ui->progressLabel->setText(text);
    QTimer::singleShot(msec, this, &RestoreBackupDialog::rejectAndClose);
}

void RestoreBackupDialog::rejectAndClose()
{
    reject();
    deleteLater();
}

void RestoreBackupDialog::disconnectDataStoreConnections()
{
    m_storeConnections.disconnectAll();
}

OnBoardingMessage::Message RestoreBackupDialog::executeRestoreBackup()
{
    // A restore that reports neither outcome counts as failed.
    m_restoreResult = OnBoardingMessage::BackupRestoreFail;
    BackupService::instance()->restoreBackup(
            m_metaData, {this, nullptr, SLOT(onBackupSuccess()), SLOT(onBackupFailure())});
    return m_restoreResult;
}

void RestoreBackupDialog::onBackupSuccess()
{
    m_restoreResult = OnBoardingMessage::BackupRestoreSuccess;
}

void RestoreBackupDialog::onBackupFailure()
{
    m_restoreResult = OnBoardingMessage::BackupRestoreFail;
}

void RestoreBackupDialog::setSpinnerRunning(bool running)
{
    m_throbber->setVisible(running);
    if (running)
        m_throbber->throbber()->start();
    else
        m_throbber->throbber()->stop();
}

#include "moc_RestoreBackupDialog.cpp"
