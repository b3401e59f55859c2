#include "updateDownloader/UpdateDownloader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QCoreApplication>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <utility>

#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkAccess.h"
#include "shared/log/DebugLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/dialogs/MessageDialog.h"
#include "updateDownloader/UpdateScript.h"
#include "updateDownloader/UpdaterDependents.h"

DownloadFileInfo::DownloadFileInfo(const QString &name, const QString &hash,
                                   QFileDevice::Permissions permissions, quint64 size)
    : m_name(name), m_hash(hash), m_permissions(permissions), m_totalSize(size)
{
}

void DownloadFileInfo::updateDownloadedSize(qint64 received, qint64 total)
{
    m_downloadedSize = quint64(qMax<qint64>(received, 0));
    if (total >= 0)
        m_totalSize = quint64(total);
}

UpdateDownloader::UpdateDownloader(const QString &server, const QString &version,
                                   const QDir &downloadDirectory, DebugLog *log,
                                   const Account &account, UpdateCheckMode mode,
                                   UpdateChannel channel, QObject *parent)
    : QObject(parent),
      m_networkAccess(NetworkAccess::sharedNetworkAccess()),
      m_downloadDirectory(downloadDirectory),
      m_log(log),
      m_account(account),
      m_checkMode(mode),
      m_channel(channel)
{
    // The progress signal's arguments cross queued connections and spies.
    qRegisterMetaType<size_t>("size_t");
    m_updateUrl = QUrl(QLatin1String("https://") + server + QLatin1String("/autoupdates/from-")
                       + version + QLatin1Char('/') + platformName());
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Automatic updates URL:" << m_updateUrl << "account"
                                      << m_account.profileUuid();
}

QString UpdateDownloader::platformName()
{
    const QString system = Platform::operatingSystemName();
    if (Platform::isUnixDistroBuild())
        return system + QLatin1String("-distribution");
    return system + QLatin1Char('-') + Platform::architectureName();
}

QString UpdateDownloader::createDownloadDirectory()
{
    // QTemporaryDir makes a new, unpredictable folder with mode 0700.
    QTemporaryDir directory(QDir::tempPath() + QLatin1String("/corvantaDorazerUpdateDownload-XXXXXX"));
    if (!directory.isValid())
        return QString();
    directory.setAutoRemove(false);
    return directory.path();
}

QUrl UpdateDownloader::urlWithQuery(const QString &file) const
{
    QUrl url = m_updateUrl;
    url.setPath(url.path() + QLatin1Char('/') + file);
    CorvantaWebQueryFactory::addStandardRequestParameters(url);
    QUrlQuery query(url);
    if (m_channel == PreviewChannel)
        query.addQueryItem(QStringLiteral("channel"), QStringLiteral("preview"));
    if (!m_account.profileUuid().isEmpty())
        query.addQueryItem(QStringLiteral("account"), m_account.profileUuid());
    if (m_checkMode == ExplicitCheck)
        query.addQueryItem(QStringLiteral("explicitCheck"), QStringLiteral("1"));
    url.setQuery(query);
    return url;
}

void UpdateDownloader::checkForUpdate()
{
    const QUrl url = urlWithQuery(QStringLiteral("changelog.html"));
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Requesting changelog:" << url;
    startGet(url);
}

NetworkReply *UpdateDownloader::startGet(const QUrl &url)
{
    // Update files are read whole: they may be as large as a file body,
    // more than an answer of the web service.
    NetworkReply::RequestLimits limits = NetworkReply::requestLimits();
    limits.memoryBytes = limits.fileBytes;
    QNetworkRequest request(url);
    NetworkReply::setReadBuffer(&request, NetworkReply::BodyReadBufferBytes);
    const NetworkReply::Pointer reply = NetworkReply::create(m_networkAccess->get(request));
    reply->setLimits(limits);
    connect(reply.data(), &NetworkReply::finished, this, &UpdateDownloader::getFinished);
    m_outstandingRequests.insert(reply.data(), reply);
    return reply.data();
}

void UpdateDownloader::downloadUpdate()
{
    m_state = FetchingFileList;
    const QUrl url = urlWithQuery(QStringLiteral("file_list.xml"));
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Requesting file_list.xml:" << url;
    startGet(url);
}

void UpdateDownloader::failUpdate(const QString &message)
{
    m_state = UpdateFailed;
    emit downloadFailed(message);
}

QString UpdateDownloader::downloadFailedMessage(const QString &details, const QString &url) const
{
    return tr("Unable to download update\n\nDetails: %1\nRequested File:%2").arg(details, url);
}

void UpdateDownloader::cancelUpdate()
{
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Update download canceled";
    // Each reply ends at once; its end, reported later, finds nothing to do.
    const QHash<NetworkReply *, NetworkReply::Pointer> requests
            = std::exchange(m_outstandingRequests, {});
    m_state = UpdateFailed;
    for (const NetworkReply::Pointer &reply : requests)
        reply->cancel();
    emit downloadCanceled();
}

void UpdateDownloader::getFinished()
{
    auto *finished = qobject_cast<NetworkReply *>(sender());
    if (!finished)
        return;
    // Held to the end of this call; the last holder deletes it.
    const NetworkReply::Pointer wrapper(finished);
    m_outstandingRequests.remove(finished);
    QNetworkReply *reply = wrapper->internalReply();
    if (!reply)
        return;
    QIODevice *content = wrapper->content();
    const auto body = [content] {
        return content && content->isOpen() ? content->readAll() : QByteArray();
    };

    if (reply->error() != QNetworkReply::NoError) {
        const QString requested = wrapper->originalRequest().url().toString();
        if (reply->error() != QNetworkReply::OperationCanceledError && m_state != CheckingChangelog) {
            m_state = UpdateFailed;
            emit downloadFailed(downloadFailedMessage(wrapper->errorString(), requested));
            if (m_log)
                m_log->log(DebugLog::Standard)
                        << "Auto-update failed.  Error requesting" << requested << "\nFetching"
                        << requested << "\nHTTP response"
                        << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        }
        if (m_state != CheckingChangelog)
            return;
        if (reply->error() == QNetworkReply::ContentNotFoundError)
            emit changelogNotFound();
        else
            emit changelogCheckFailed(wrapper->errorString());
        return;
    }

    switch (m_state) {
    case CheckingChangelog: {
        // Only the changelog itself means an update: a redirect (to a login
        // page, say) or any other answer is a failed check.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool moved = reply->url().path() != wrapper->originalRequest().url().path();
        if (status != 200 || moved) {
            if (m_log)
                m_log->log(DebugLog::Verbose)
                        << "Changelog request answered with" << status << "from" << reply->url();
            emit changelogCheckFailed(
                    tr("Unexpected answer to the update check (HTTP status %1)").arg(status));
            break;
        }
        if (m_log)
            m_log->log(DebugLog::Verbose) << "Found changelog" << reply->url();
        emit changelogFound(reply->url(), body());
        break;
    }
    case FetchingFileList:
        if (m_log)
            m_log->log(DebugLog::Verbose) << "Received update file list" << reply->url();
        downloadFiles(body());
        break;
    case DownloadingFiles: {
        const QSharedPointer<DownloadFileInfo> info = m_fileRequests.value(finished);
        if (!info) {
            if (m_log)
                m_log->log(DebugLog::Verbose) << "Received an unrequested file. Ignoring.";
            break;
        }
        checkAndSaveFile(body(), info);
        break;
    }
    case FilesComplete:
    case UpdateFailed:
        break;
    }
}

// Names come from the server's list and are joined to the download folder:
// only plain relative paths that stay inside it are accepted.
static bool updateDownloaderIsSafeFileName(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('~')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // The list is saved in the same folder and read again once the files
    // are in: an entry of its own name would replace the checked list.
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."))
            && !parts.contains(QString())
            && QDir::cleanPath(name) != QLatin1String("file_list.xml");
}

void UpdateDownloader::downloadFiles(const QByteArray &fileList)
{
    m_state = DownloadingFiles;
    const QString directory = m_downloadDirectory.absolutePath();
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Creating temporary directory for downloaded files in"
                                      << directory;
    const bool created = m_downloadDirectory.mkpath(QStringLiteral("."));
    if (m_log)
        m_log->log(DebugLog::Verbose)
                << (created ? "Created download directory" : "Failed to create download directory")
                << directory;

    const QString scriptPath = m_downloadDirectory.absoluteFilePath(QStringLiteral("file_list.xml"));
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || scriptFile.write(fileList) != fileList.size() || !scriptFile.flush()) {
        if (m_log)
            m_log->log(DebugLog::Standard) << "Failed to save update script to" << scriptPath;
        failUpdate(tr("Unable to save update script to %1").arg(scriptPath));
        return;
    }
    scriptFile.close();

    const UpdateScript script(scriptPath, false, m_log);
    if (!script.isValid()) {
        failUpdate(tr("Unable to parse update instructions"));
        return;
    }

    // Everything is checked before the first request, so a bad entry
    // leaves nothing half-downloaded.
    QList<QPair<UpdateScript::FileInfo, QUrl>> downloads;
    const QList<UpdateScript::FileInfo> files = script.filesToInstall();
    for (const UpdateScript::FileInfo &file : files) {
        if (!file.target().isEmpty())
            continue;
        if (!updateDownloaderIsSafeFileName(file.name())) {
            if (m_log)
                m_log->log(DebugLog::Standard) << "Refusing update file name outside the download "
                                                  "directory:"
                                               << file.name();
            failUpdate(tr("Unable to save downloaded file %1").arg(file.name()));
            return;
        }
        QUrl url;
        if (file.source().isEmpty()) {
            url = m_updateUrl;
            url.setPath(url.path() + QLatin1Char('/') + file.name());
        } else {
            url = file.source();
            if (url.isRelative()) {
                url.setScheme(m_updateUrl.scheme());
                url.setHost(m_updateUrl.host());
                url.setPort(m_updateUrl.port());
            }
        }
        // Code fetched over plain HTTP could be replaced on the way.
        if (url.scheme() != QLatin1String("https")) {
            if (m_log)
                m_log->log(DebugLog::Standard) << "Refusing update file over an insecure address"
                                               << url;
            failUpdate(downloadFailedMessage(tr("The update file is not offered over HTTPS."),
                                             url.toString()));
            return;
        }
        downloads.append({file, url});
    }

    if (downloads.isEmpty()) {
        // Nothing to fetch: the update is complete as it stands.
        m_state = FilesComplete;
        emit downloadCompleted(directory);
        return;
    }

    for (const auto &download : qAsConst(downloads)) {
        const UpdateScript::FileInfo &file = download.first;
        if (m_log)
            m_log->log(DebugLog::Verbose) << "Downloading file" << file.name() << "from"
                                          << download.second;
        NetworkReply *reply = startGet(download.second);
        connect(reply, &NetworkReply::downloadProgress, this,
                &UpdateDownloader::onDownloadProgressed);
        m_fileRequests.insert(reply,
                              QSharedPointer<DownloadFileInfo>::create(
                                      file.name(), file.hash(), file.permissions(),
                                      quint64(qMax(file.size(), 0))));
    }
}

void UpdateDownloader::checkAndSaveFile(const QByteArray &body,
                                        const QSharedPointer<DownloadFileInfo> &info)
{
    const QString target = m_downloadDirectory.absoluteFilePath(info->name());
    const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex());
    if (digest != info->hash()) {
        failUpdate(tr("Downloaded file hash does not match for file %1").arg(info->name()));
        if (m_log)
            m_log->log(DebugLog::Standard)
                    << "Auto-update failed.  Hash mismatch for file: " << info->name()
                    << "\nExpected SHA-1 Hash" << info->hash() << "\nActual SHA-1 Hash" << digest;
        return;
    }

    // A file already there is replaced only once the new one is whole: a
    // failed write leaves it as it was.
    QSaveFile file(target);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
        failUpdate(tr("Unable to save downloaded file %1").arg(info->name()));
        if (m_log)
            m_log->log(DebugLog::Standard) << "Failed to save downloaded file" << info->name()
                                           << "to" << QFileInfo(target).absoluteFilePath();
        return;
    }
    if (file.write(body) != body.size() || !file.commit()) {
        failUpdate(tr("Unable to save downloaded file %1").arg(info->name()));
        return;
    }
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Downloaded file" << info->name();
    ++m_completedFiles;
    if (m_completedFiles == m_fileRequests.size()) {
        m_state = FilesComplete;
        emit downloadCompleted(m_downloadDirectory.absolutePath());
    }
}

void UpdateDownloader::onDownloadProgressed(qint64 bytesReceived, qint64 bytesTotal)
{
    auto *reply = qobject_cast<NetworkReply *>(sender());
    const QSharedPointer<DownloadFileInfo> info = m_fileRequests.value(reply);
    if (!info)
        return;
    info->updateDownloadedSize(bytesReceived, bytesTotal);
    m_downloadedBytes = 0;
    m_totalBytes = 0;
    for (const QSharedPointer<DownloadFileInfo> &record : qAsConst(m_fileRequests)) {
        m_downloadedBytes += record->downloadedSize();
        m_totalBytes += record->totalSize();
    }
    emit downloadProgress(size_t(m_downloadedBytes), size_t(m_totalBytes));
}

bool UpdateDownloader::startUpdater(const QString &downloadDirectory, QWidget *parent,
                                    const QString &updateLogPath,
                                    const QString &applicationFilePath)
{
    static bool started = false;
    if (started)
        return false;
    started = true;
    const QString applicationPath = applicationFilePath.isEmpty()
            ? QCoreApplication::applicationFilePath()
            : applicationFilePath;
    const int slash = applicationPath.lastIndexOf(QLatin1Char('/'));
    return runUpdaterPlatformSpecific(applicationPath.left(slash), downloadDirectory,
                                      QStringLiteral("file_list.xml"),
                                      applicationPath.mid(slash + 1), parent, updateLogPath);
}

bool UpdateDownloader::runUpdaterPlatformSpecific(const QString &applicationDirectory,
                                                  const QString &downloadDirectory,
                                                  const QString &scriptFileName,
                                                  const QString &applicationFileName,
                                                  QWidget *parent, const QString &updateLogPath)
{
    static const QString updaterDirBaseName = QStringLiteral("up.tmp");
    // Shared with the updater, which refuses to run without it.
    static const QString startCode = QStringLiteral("6f1c2a4e-93b7-4d0a-8e55-2b7c9f31d640");

    FileDebugLog log(updateLogPath);
    log.setLogLevel(DebugLog::Verbose);

    const QStringList arguments{
            QLatin1String("AppFileName=") + applicationFileName,
            QLatin1String("CurrentDir=") + applicationDirectory,
            QLatin1String("TempDir=") + downloadDirectory,
            QLatin1String("UpdateScriptFileName=") + scriptFileName,
            QLatin1String("StartCode=") + startCode,
            QLatin1String("PID=") + QString::number(QCoreApplication::applicationPid())};

    UpdateScript script(downloadDirectory + QLatin1Char('/') + scriptFileName, false, &log);
    QString updaterDirectory = applicationDirectory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (script.hasDependenciesNeedingUpdate()) {
        log.log(DebugLog::Verbose) << "Copying dependencies for updater";
        updaterDirectory = downloadDirectory + QLatin1Char('/') + updaterDirBaseName;
        UpdaterDependents dependents(applicationDirectory, downloadDirectory, &script, &log);
        if (!dependents.cloneDependents(updaterDirectory)) {
            log.log(DebugLog::Standard) << "Failed to copy dependencies for updater";
            // The dated name is known once the log has written.
            const QString datedLogPath = log.logFilePathWithSuffix();
            log.close();
            showError(InstallError, tr("Unable to copy files needed for update"), datedLogPath,
                      parent);
            return false;
        }
        // Only the updater's own environment gets the copies' folders; an
        // empty entry would put its working folder on the search path.
        QStringList path = dependents.libraryDirectories();
        const QString current = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
        if (!current.isEmpty())
            path.append(current);
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), path.join(QLatin1Char(':')));
        log.log(DebugLog::Verbose) << "Set environment" << "LD_LIBRARY_PATH" << "to"
                                   << path.join(QLatin1Char(':'));
    } else {
        log.log(DebugLog::Verbose) << "Updater has no dependencies to copy";
    }

    const QString executable = updaterDirectory + QLatin1String("/Updater");
    log.log(DebugLog::Verbose) << "Starting updater" << executable << "with args"
                               << arguments.join(QLatin1Char(' ')) << "from directory"
                               << updaterDirectory;
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setWorkingDirectory(updaterDirectory);
    process.setProcessEnvironment(environment);
    if (process.startDetached())
        return true;
    log.log(DebugLog::Standard) << "Failed to launch first-stage updater";
    const QString datedLogPath = log.logFilePathWithSuffix();
    log.close();
    showError(InstallError, tr("Unable to start the updater"), datedLogPath, parent);
    return false;
}

void UpdateDownloader::showError(ErrorType type, const QString &message, const QString &logPath,
                                 QWidget *parent)
{
    const QString action = type != DownloadError ? QStringLiteral("installing")
                                                 : QStringLiteral("downloading");
    const QString downloadPage = QStringLiteral("https://www.corvanta.com/download-corvanta-desktop");
    // The message carries server texts and addresses: shown as rich text,
    // it is escaped first.
    QString details = tr("You can download the latest version from <a href=\"%1\">%1</a>.<br><br>"
                         "Details: %2")
                              .arg(downloadPage, message.toHtmlEscaped());
    if (!logPath.isEmpty())
        details += tr("<br>More details can be found in the <a href=\"%1\">update log</a>.")
                           .arg(QUrl::fromLocalFile(logPath).toString().toHtmlEscaped());
    MessageDialog::warning(parent, tr("Update Problem"),
                           tr("There was a problem %1 the update.").arg(action), details,
                           QMessageBox::Ok);
}

UpdateDownloader::UpdateChannel UpdateDownloader::channelFromSettings(Settings *settings)
{
    return settings->value(Settings::General_UpdateChannel).toString() == QLatin1String("preview")
            ? PreviewChannel
            : ReleaseChannel;
}

void UpdateDownloader::saveChannelToSettings(Settings *settings, UpdateChannel channel)
{
    if (channel == PreviewChannel)
        settings->setValue(Settings::General_UpdateChannel, QStringLiteral("preview"),
                           Settings::PersistentStorage, Settings::SyncNow);
    else
        settings->remove(Settings::General_UpdateChannel);
}

#include "moc_UpdateDownloader.cpp"
