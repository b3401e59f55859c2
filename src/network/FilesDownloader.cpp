#include "network/FilesDownloader.h"

#include <limits>

#include "network/RequestPacing.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/SecureHash.h"

namespace {

QString filesDownloaderShownUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

} // namespace

FilesDownloader::FilesDownloader(QNetworkAccessManager *networkAccess, QObject *parent)
    : QObject(parent)
    , m_networkAccess(networkAccess)
{
    qRegisterMetaType<FilesDownloader::Result>("FilesDownloader::Result");
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_waitTimer, &QTimer::timeout, this, &FilesDownloader::startWhenAllowed);
}

FilesDownloader::~FilesDownloader()
{
    delete m_downloader;
}

void FilesDownloader::addHeaders(const CallDetails::HttpHeaders &headers)
{
    m_headers = headers;
}

void FilesDownloader::download(QList<QUrl> urls)
{
    QList<File> files;
    files.reserve(urls.size());
    for (const QUrl &url : qAsConst(urls))
        files.append({url, QString(), true});
    downloadFiles(files);
}

void FilesDownloader::downloadFiles(const QList<FilesDownloader::File> &files)
{
    m_files = files;
    m_tries = 0;
    m_retryAt = QDeadlineTimer();
    m_waitTimer.stop();
    processNext();
}

void FilesDownloader::dropDownloader()
{
    // The previous downloader may be emitting the signal that led here: it
    // goes from the event loop, never from inside its own signal.
    if (m_downloader) {
        disconnect(m_downloader, nullptr, this, nullptr);
        m_downloader->deleteLater();
        m_downloader = nullptr;
    }
}

void FilesDownloader::processNext()
{
    dropDownloader();
    // Refusals are reported one after another here, not by recursion: a
    // list may hold many of them.
    while (!m_files.isEmpty()) {
        const File &file = m_files.first();
        Result result;
        result.url = file.url;
        const qint64 limit = NetworkReply::requestLimits().fileBytes;
        if (m_httpsOnly
            && file.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            // The bytes must come over an encrypted link from a server:
            // never a local file, never plain http.
            result.outcome = Result::RefusedAddress;
            result.error = tr("Refused to download %1: the address is not https")
                                   .arg(filesDownloaderShownUrl(result.url));
        } else if (file.size > limit) {
            result.tooLarge = true;
            result.error = tr("Did not download %1: it is listed at %2 bytes, more than the "
                              "limit of %3 bytes")
                                   .arg(filesDownloaderShownUrl(result.url))
                                   .arg(file.size)
                                   .arg(limit);
        } else {
            break;
        }
        LOG << result.error;
        if (!reportFile(result))
            return;
    }
    if (m_files.isEmpty()) {
        emit finished();
        return;
    }
    startWhenAllowed();
}

void FilesDownloader::startWhenAllowed()
{
    if (m_files.isEmpty() || m_downloader)
        return;
    qint64 wait = m_pacingKey.isEmpty() ? 0 : RequestPacing::waitFor(m_pacingKey);
    if (!m_retryAt.isForever())
        wait = qMax(wait, m_retryAt.remainingTime());
    if (wait > 0) {
        // A later answer may lengthen the wait: it is read again then.
        m_waitTimer.start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
        return;
    }
    startCurrent();
}

void FilesDownloader::startCurrent()
{
    const File &file = m_files.first();
    ++m_tries;
    m_downloader = new FileDownloader(m_networkAccess, nullptr);
    if (file.withHeaders)
        m_downloader->addHeaders(m_headers);
    m_downloader->setExpectedSize(file.size);
    connect(m_downloader, &FileDownloader::downloadCompleted, this,
            &FilesDownloader::fileDownloadCompleted);
    connect(m_downloader, &FileDownloader::downloadFailed, this,
            &FilesDownloader::fileDownloadFailed);
    m_downloader->download(file.url);
}

bool FilesDownloader::waitTooLong(qint64 seconds) const
{
    return m_maxWaitSeconds >= 0 && seconds > m_maxWaitSeconds;
}

FilesDownloader::Result FilesDownloader::answerResult()
{
    Result result;
    result.url = m_files.first().url;
    result.httpStatus = m_downloader->httpStatus();
    // A Backoff on a redirect (the service's own answer to a file call)
    // counts as much as one on the file's answer.
    qint64 backoff = -1;
    for (const QByteArray &value : m_downloader->replyHeaderOnEveryAnswer("Backoff"))
        backoff = qMax(backoff, RequestPacing::waitSeconds(value));
    const bool busy = result.httpStatus == 429 || result.httpStatus == 503;
    const qint64 retryAfter
            = busy ? RequestPacing::waitSeconds(m_downloader->replyHeader("Retry-After")) : -1;
    result.waitSeconds = qMax(backoff, retryAfter);
    // A wait too long to hold to is not kept: the caller ends its work.
    if (!m_pacingKey.isEmpty() && result.waitSeconds > 0 && !waitTooLong(result.waitSeconds))
        RequestPacing::holdOff(m_pacingKey, result.waitSeconds * 1000);
    return result;
}

void FilesDownloader::fileDownloadCompleted(FileDownloader::FileInfo fileInfo)
{
    Result result = answerResult();
    result.fileInfo = fileInfo;
    result.outcome = Result::Downloaded;
    const QString listed = m_files.first().md5;
    if (!listed.isEmpty()) {
        result.md5 = SecureHash(QCryptographicHash::Md5).fileHash(fileInfo.filePath);
        if (listed.compare(result.md5, Qt::CaseInsensitive) != 0) {
            result.outcome = Result::RefusedContents;
            result.error = tr("The file from %1 is not the one listed: its MD5 differs")
                                   .arg(filesDownloaderShownUrl(result.url));
            LOG << result.error;
        }
    }
    if (result.outcome == Result::Downloaded) {
        const QPointer<FilesDownloader> alive(this);
        emit downloadCompleted(fileInfo);
        if (!alive)
            return;
    }
    finishFile(result);
}

void FilesDownloader::fileDownloadFailed()
{
    Result result = answerResult();
    result.error = m_downloader->error();
    result.hitLimit = m_downloader->hitLimit();
    result.bodyTooLong = m_downloader->hitSizeLimit();
    const bool busy = result.httpStatus == 429 || result.httpStatus == 503;
    if (busy && result.waitSeconds >= 0 && !waitTooLong(result.waitSeconds)
        && m_tries < m_maxTries) {
        // A busy server is asked again after the wait it names.
        LOG << "FilesDownloader: the server is busy, asking again for"
            << filesDownloaderShownUrl(result.url) << "in" << result.waitSeconds << "s";
        dropDownloader();
        m_retryAt = QDeadlineTimer(result.waitSeconds * 1000, Qt::PreciseTimer);
        startWhenAllowed();
        return;
    }
    finishFile(result);
}

void FilesDownloader::finishFile(const Result &result)
{
    if (reportFile(result))
        processNext();
}

bool FilesDownloader::reportFile(const Result &result)
{
    m_files.removeFirst();
    m_tries = 0;
    m_retryAt = QDeadlineTimer();
    const QPointer<FilesDownloader> alive(this);
    if (result.outcome != Result::Downloaded) {
        emit downloadFailed(result.url);
        if (!alive)
            return false;
    }
    emit fileFinished(result);
    if (!alive)
        return false;
    if (waitTooLong(result.waitSeconds)
        || (result.outcome != Result::Downloaded && !m_continueAfterFailure)) {
        // The files not yet started stay unfetched.
        dropDownloader();
        emit finished();
        return false;
    }
    return true;
}

#include "moc_FilesDownloader.cpp"
