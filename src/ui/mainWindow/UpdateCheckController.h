#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "shared/jobs/WorkerJob.h"
#include "ui/dialogs/UpdateFoundDialog.h"
#include "updateDownloader/UpdateDownloader.h"

// Runs the update checks the user sees (silent at start-up, explicit from
// the Help menu), the download as a job and the hand-over to the updater,
// now or when the main window closes.
class UpdateCheckController : public QObject
{
    Q_OBJECT

public:
    explicit UpdateCheckController(QWidget *parentWindow);

    // The installed program the updater replaces; the running executable
    // unless set.
    void setApplicationFilePath(const QString &path) { m_applicationFilePath = path; }
    UpdateFoundDialog *dialog() const;
    UpdateDownloader *downloader() const { return m_downloader; }

signals:
    void downloadStarted(WorkerJob::Pointer job);

public slots:
    void silentCheckForUpdates();
    void checkForUpdates();
    // Called by the main window's close event and its destructor.
    void promptToInstallOnExit();
    void startUpdateDownload();
    void applyDownloadedUpdates(const QString &location);
    void updateDownloadFailed(const QString &errorMessage);
    void updateFound(const QUrl &changelogUrl);
    void noUpdateFound();
    void updateChangelogFailed(const QString &errorString);

private:
    void startUpdateCheck(UpdateDownloader::UpdateCheckMode mode);
    UpdateFoundDialog *updateDialog();

    QWidget *m_parentWindow;
    UpdateDownloader *m_downloader = nullptr;
    QString m_downloadLocation;
    bool m_installOnExit = false;
    UpdateDownloader::UpdateCheckMode m_checkMode = UpdateDownloader::SilentCheck;
    QUrl m_changelogUrl;
    QPointer<UpdateFoundDialog> m_dialog;
    QString m_downloadDirectory;
    QString m_applicationFilePath;
};
