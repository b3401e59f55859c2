/*
 * Generates a crash report on construction and keeps trying to upload it until that succeeds or
 * the retries run out. Each try first needs a refresh token, from the session or from the stored
 * credentials; without one it only waits and tries again. The upload result comes back to
 * onUploadFinished(), which reschedules or ends. The object deletes itself in every ending, so it
 * must be created with new and needs a running event loop.
 */
#include "crashReports/CrashRecoveryManager.h"

#include <QPointer>
#include <QTimer>

#include <iterator>

#include "crashReports/CrashReportGenerator.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/account/OAuth2Session.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

// Minutes between attempts; the last entry repeats while no session exists.
static const int crashRecoveryRetryMinutes[] = {1, 2, 5, 10, 20, 50};
static const int crashRecoveryLastRetryIndex = int(std::size(crashRecoveryRetryMinutes)) - 1;

CrashRecoveryManager::CrashRecoveryManager(const CrashHandler *crashHandler,
                                           const RetryTimer &retryTimer)
    : m_crashHandler(crashHandler)
    , m_retryTimer(retryTimer)
{
    {
        CrashReportGenerator generator(m_crashHandler);
        m_reportPath = generator.generate();
    }
    if (m_reportPath.isEmpty()) {
        deleteLater();
        return;
    }
    onTryTimeout();
}

CrashRecoveryManager::~CrashRecoveryManager()
{
    delete m_uploader;
}

void CrashRecoveryManager::onTryTimeout()
{
    OAuth2Session &session = ApplicationOAuth2::session();
    if (session.refreshToken().isEmpty()) {
        const DatabaseSettingStoreEncrypted credentials;
        const QString token = credentials.readRefreshToken();
        if (!token.isEmpty())
            session.setRefreshToken(token);
    }
    if (session.refreshToken().isEmpty()) {
        LOG << "Not yet ready to send crash report.";
        // The index stops at the last entry, so waiting for a token goes on every 50 minutes
        // without end. Failed uploads advance the same index.
        if (m_retryIndex < crashRecoveryLastRetryIndex)
            ++m_retryIndex;
        scheduleNextTry();
        return;
    }

    // A failure can be reported from inside upload(): the previous uploader
    // may still be on the stack.
    if (m_uploader)
        m_uploader->deleteLater();
    m_uploader = new CrashReportUploader();
    connect(m_uploader, &CrashReportUploader::uploadFinished, this,
            &CrashRecoveryManager::onUploadFinished, Qt::DirectConnection);
    m_uploader->upload(m_reportPath);
}

void CrashRecoveryManager::onUploadFinished(const CrashReportUploader::UploadResult &result)
{
    switch (result.status) {
    case CrashReportUploader::UploadSuccess:
        LOG << "Successfully uploaded crash report with id: " << result.reportId;
        m_reportPath.clear();
        if (m_uploader) {
            // This runs inside the uploader's own signal, so its deletion is deferred; the null
            // pointer keeps the destructor from deleting it a second time.
            m_uploader->deleteLater();
            m_uploader = nullptr;
        }
        deleteLater();
        break;
    case CrashReportUploader::UploadFailed:
        LOG << "Failed to upload crash report with error: " << result.errorText;
        // At index 5, the last entry, a failed upload ends the retries, unlike a missing token.
        if (m_retryIndex < crashRecoveryLastRetryIndex) {
            LOG << "Scheduling a retry.";
            ++m_retryIndex;
            scheduleNextTry();
        } else {
            LOG << "Too many retries. Giving up.";
            deleteLater();
        }
        break;
    }
}

void CrashRecoveryManager::scheduleNextTry()
{
    // Minutes to milliseconds: index 2 gives 5 * 60000 = 300000.
    const int delay = crashRecoveryRetryMinutes[m_retryIndex] * 60000;
    if (m_retryTimer) {
        // A supplied timer may fire after this object is gone; the guarded pointer is null by then
        // and the call does nothing.
        const QPointer<CrashRecoveryManager> self(this);
        m_retryTimer(delay, [self] {
            if (self)
                self->onTryTimeout();
        });
        return;
    }
    QTimer::singleShot(delay, this, &CrashRecoveryManager::onTryTimeout);
}

#include "moc_CrashRecoveryManager.cpp"
