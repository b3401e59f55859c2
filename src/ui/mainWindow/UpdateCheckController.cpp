#include "ui/mainWindow/UpdateCheckController.h"

#include <QCoreApplication>
#include <QWidget>

#include "shared/account/Account.h"
#include "shared/account/WebSiteLink.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/UpdateFoundDialog.h"
#include "ui/jobs/UpdateJob.h"
#include "ui/dialogs/InstallUpdatesDialog.h"

UpdateCheckController::UpdateCheckController(QWidget *parentWindow)
    : QObject(parentWindow)
    , m_parentWindow(parentWindow)
{ }

void UpdateCheckController::startUpdateCheck(UpdateDownloader::UpdateCheckMode mode)
{
    m_checkMode = mode;
    // Its replies still in flight no longer reach us.
    delete m_downloader;
    m_downloader = nullptr;

    // The host and port only: updates come over https whatever the web
    // site's scheme, as code fetched in the clear could be replaced. The
    // download folder is given once a download starts.
    m_downloader = new UpdateDownloader(
            WebSiteLink::url().authority(QUrl::FullyEncoded),
            QCoreApplication::applicationVersion(), QDir(m_downloadDirectory),
            applicationFileDebugLog(), Account::fromSettings(), mode,
            UpdateDownloader::channelFromSettings(Settings::global()), this);
    // The changelog's text is not needed: the dialog loads its page.
    connect(m_downloader, &UpdateDownloader::changelogFound, this,
            &UpdateCheckController::updateFound);
    connect(m_downloader, &UpdateDownloader::changelogNotFound, this,
            &UpdateCheckController::noUpdateFound);
    connect(m_downloader, &UpdateDownloader::changelogCheckFailed, this,
            &UpdateCheckController::updateChangelogFailed);
    connect(m_downloader, &UpdateDownloader::downloadFailed, this,
            &UpdateCheckController::updateDownloadFailed);
    connect(m_downloader, &UpdateDownloader::downloadCompleted, this,
            &UpdateCheckController::applyDownloadedUpdates);
    m_downloader->checkForUpdate();
}

void UpdateCheckController::silentCheckForUpdates()
{
    startUpdateCheck(UpdateDownloader::SilentCheck);
}

void UpdateCheckController::checkForUpdates()
{
    startUpdateCheck(UpdateDownloader::ExplicitCheck);
    delete m_dialog;
    UpdateFoundDialog *dialog = updateDialog();
    dialog->setState(UpdateFoundDialog::Checking, QUrl(), QString());
    dialog->show();
}

UpdateFoundDialog *UpdateCheckController::updateDialog()
{
    if (m_dialog)
        return m_dialog;
    m_dialog = new UpdateFoundDialog(m_parentWindow);
    m_dialog->setModal(true);
    connect(m_dialog, &QDialog::accepted, this, &UpdateCheckController::startUpdateDownload);
    return m_dialog;
}

void UpdateCheckController::updateFound(const QUrl &changelogUrl)
{
    m_changelogUrl = changelogUrl;
    if (m_checkMode == UpdateDownloader::ExplicitCheck && changelogUrl.isEmpty())
        updateDialog()->setState(UpdateFoundDialog::UpToDate, QUrl(), QString());
    else
        updateDialog()->setState(UpdateFoundDialog::UpdateAvailable, changelogUrl, QString());
}

void UpdateCheckController::noUpdateFound()
{
    if (m_checkMode == UpdateDownloader::ExplicitCheck)
        updateDialog()->setState(UpdateFoundDialog::UpToDate, QUrl(), QString());
}

void UpdateCheckController::updateChangelogFailed(const QString &errorString)
{
    if (m_checkMode == UpdateDownloader::ExplicitCheck)
        updateDialog()->setState(UpdateFoundDialog::CheckFailed, QUrl(), errorString);
}

void UpdateCheckController::startUpdateDownload()
{
    if (!m_downloader)
        return;
    // One private folder for the run, made only once there is something
    // to download: downloaded code never goes where another user could
    // have put files first, and a check alone leaves nothing behind.
    if (m_downloadDirectory.isEmpty())
        m_downloadDirectory = UpdateDownloader::createDownloadDirectory();
    if (m_downloadDirectory.isEmpty()) {
        m_downloader->failUpdate(tr("Unable to create a folder for the update in %1")
                                         .arg(QDir::toNativeSeparators(QDir::tempPath())));
        return;
    }
    m_downloader->setDownloadDirectory(QDir(m_downloadDirectory));
    emit downloadStarted(UpdateJob::create(m_downloader));
    m_downloader->downloadUpdate();
}

void UpdateCheckController::updateDownloadFailed(const QString &errorMessage)
{
    UpdateDownloader::showError(UpdateDownloader::DownloadError, errorMessage, QString(),
                                m_parentWindow);
}

void UpdateCheckController::applyDownloadedUpdates(const QString &location)
{
    m_downloadLocation = location;
    InstallUpdatesDialog dialog;
    switch (dialog.exec()) {
    case InstallUpdatesDialog::InstallNow:
        if (UpdateDownloader::startUpdater(location, m_parentWindow, Locations::updateLogFilePath(),
                                           m_applicationFilePath))
            m_parentWindow->close();
        break;
    case InstallUpdatesDialog::InstallLater:
        m_installOnExit = true;
        break;
    default:
        break;
    }
}

void UpdateCheckController::promptToInstallOnExit()
{
    if (!m_installOnExit)
        return;
    UpdateDownloader::startUpdater(m_downloadLocation, m_parentWindow,
                                   Locations::updateLogFilePath(), m_applicationFilePath);
}

UpdateFoundDialog *UpdateCheckController::dialog() const
{
    return m_dialog;
}

#include "moc_UpdateCheckController.cpp"
