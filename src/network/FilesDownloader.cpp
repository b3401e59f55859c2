#include "network/FilesDownloader.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <limits>

#include "network/RequestPacing.h"
#include "shared/log/ApplicationLog.h"

namespace {

QString filesDownloaderShownUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

// The host an answer comes from, its scheme and port included: a storage
// host that pauses is not the API host that sent the redirect to it.
QString answerOrigin(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                        | QUrl::RemoveFragment)
            .toString()
            .toLower();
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
    m_firstAnswerTimer.setSingleShot(true);
    connect(&m_firstAnswerTimer, &QTimer::timeout, this, &FilesDownloader::openAllSlots);
    m_stallTimer.setInterval(StallCheckMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &FilesDownloader::endExtraStalls);
}

FilesDownloader::~FilesDownloader()
{
    // Every download under way is abandoned at once.
    for (const auto &running : m_running) {
        if (running->downloader) {
            disconnect(running->downloader, nullptr, this, nullptr);
            delete running->downloader;
        }
    }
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
    dropAll();
    m_files = files;
    m_allSlotsOpen = false;
    processNext();
}

void FilesDownloader::dropDownloader(Running *running)
{
    // The downloader may be emitting the signal that led here: it goes
    // from the event loop, never from inside its own signal.
    if (running->downloader) {
        disconnect(running->downloader, nullptr, this, nullptr);
        running->downloader->deleteLater();
        running->downloader = nullptr;
    }
}

void FilesDownloader::dropAll()
{
    for (const auto &running : m_running)
        dropDownloader(running.get());
    m_running.clear();
    m_files.clear();
    m_waitTimer.stop();
    m_firstAnswerTimer.stop();
    m_stallTimer.stop();
}

FilesDownloader::Running *FilesDownloader::runningOf(const FileDownloader *downloader)
{
    if (!downloader)
        return nullptr;
    for (const auto &running : m_running) {
        if (running->downloader == downloader)
            return running.get();
    }
    return nullptr;
}

int FilesDownloader::capacity() const
{
    // A list that ends at its first failure asks for no file after it.
    if (!m_continueAfterFailure || !m_allSlotsOpen)
        return 1;
    return allQuiet() ? MaxRunning + 1 : MaxRunning;
}

bool FilesDownloader::allQuiet() const
{
    bool began = false;
    for (const auto &running : m_running) {
        if (!running->downloader || running->quiet.elapsed() < QuietMs)
            return false;
        began = began || running->downloader->currentAnswerBegan();
    }
    return began;
}

void FilesDownloader::bytesArrived(Running *moving, const QUrl &from)
{
    moving->quiet.start();
    moving->outpacedSince.invalidate();
    // Every other quiet download that asks the same host is outpaced from
    // now on. Answers last heard about the same time are not: the host may
    // have paused them all at once.
    const QString origin = answerOrigin(from);
    for (const auto &running : m_running) {
        if (running.get() == moving || !running->downloader || running->outpacedSince.isValid()
            || running->quiet.elapsed() < QuietMs
            || answerOrigin(running->downloader->currentUrl()) != origin)
            continue;
        running->outpacedSince.start();
    }
}

void FilesDownloader::openAllSlots()
{
    m_firstAnswerTimer.stop();
    if (m_allSlotsOpen || (m_files.isEmpty() && m_running.empty()))
        return;
    m_allSlotsOpen = true;
    processNext();
}

void FilesDownloader::processNext()
{
    // Refusals are reported one after another here, not by recursion: a
    // list may hold many of them.
    while (!m_files.isEmpty() && int(m_running.size()) < capacity()) {
        const File file = m_files.takeFirst();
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
            auto running = std::make_unique<Running>();
            running->file = file;
            m_running.push_back(std::move(running));
            continue;
        }
        LOG << result.error;
        if (!reportFile(result))
            return;
    }
    if (m_files.isEmpty() && m_running.empty()) {
        emit finished();
        return;
    }
    startWhenAllowed();
}

void FilesDownloader::startWhenAllowed()
{
    const QPointer<FilesDownloader> alive(this);
    // A start may end a file at once (and change the running ones): the
    // next one to start is looked for afresh after each.
    for (;;) {
        const qint64 paced = m_pacingKey.isEmpty() ? 0 : RequestPacing::waitFor(m_pacingKey);
        // A file asked again goes before those not yet begun: behind them
        // it would meet the busy server at the same turn every time. With a
        // key the service paces, a new file waits for every such retry, and
        // for its answer (a moment at most), as the list's first call is
        // waited for: the server says there whether it is still busy.
        qint64 retryWait = -1;
        for (const auto &running : m_running) {
            if (running->tries == 0)
                continue;
            if (!running->downloader)
                retryWait = qMax(retryWait, qMax(paced, running->retryAt.remainingTime()));
            else if (running->tries > 1 && !running->waitsKept)
                retryWait = qMax(retryWait, running->answerBy.remainingTime());
        }
        qint64 nextWait = -1;
        Running *ready = nullptr;
        for (const bool retries : {true, false}) {
            for (const auto &running : m_running) {
                if (running->downloader || (running->tries > 0) != retries)
                    continue;
                qint64 wait = paced;
                if (retries)
                    wait = qMax(wait, running->retryAt.remainingTime());
                else if (!m_pacingKey.isEmpty())
                    wait = qMax(wait, retryWait);
                if (wait <= 0) {
                    ready = running.get();
                    break;
                }
                nextWait = nextWait < 0 ? wait : qMin(nextWait, wait);
            }
            if (ready)
                break;
        }
        if (!ready) {
            // A later answer may lengthen the wait: it is read again then.
            if (nextWait > 0)
                m_waitTimer.start(int(qMin<qint64>(nextWait, std::numeric_limits<int>::max())));
            return;
        }
        start(ready);
        if (!alive)
            return;
    }
}

void FilesDownloader::start(Running *running)
{
    ++running->tries;
    running->waitsKept = false;
    running->answerBy = QDeadlineTimer(FirstAnswerWaitMs, Qt::PreciseTimer);
    const QPointer<FileDownloader> downloader = new FileDownloader(m_networkAccess, nullptr);
    running->downloader = downloader;
    if (running->file.withHeaders)
        downloader->addHeaders(m_headers);
    downloader->setExpectedSize(running->file.size);
    downloader->setExpectedMd5(running->file.md5);
    // Queued: what the answer opens may end the list, which must not
    // delete the downloader inside its own signal.
    connect(
            downloader, &FileDownloader::answerHeard, this,
            [this, downloader] {
                if (Running *heard = runningOf(downloader))
                    answerHeard(heard);
            },
            Qt::QueuedConnection);
    // A Backoff on a redirect holds every later call from the moment it
    // is heard, not from the end of the hop it leads to.
    connect(downloader, &FileDownloader::redirectHeard, this, [this, downloader] {
        if (Running *redirected = runningOf(downloader))
            keepRedirectWaits(redirected);
    });
    connect(downloader, &FileDownloader::downloadCompleted, this,
            [this, downloader](const FileDownloader::FileInfo &fileInfo) {
                if (Running *ended = runningOf(downloader))
                    fileCompleted(ended, fileInfo);
            });
    connect(downloader, &FileDownloader::downloadFailed, this, [this, downloader] {
        if (Running *ended = runningOf(downloader))
            fileFailed(ended);
    });
    if (!m_allSlotsOpen && m_continueAfterFailure && !m_firstAnswerTimer.isActive())
        m_firstAnswerTimer.start(FirstAnswerWaitMs);
    running->quiet.start();
    running->outpacedSince.invalidate();
    connect(downloader, &FileDownloader::bytesArrived, this,
            [this, downloader](const QUrl &from) {
                if (Running *moving = runningOf(downloader))
                    bytesArrived(moving, from);
            });
    if (m_continueAfterFailure && !m_stallTimer.isActive())
        m_stallTimer.start();
    downloader->download(running->file.url);
}

void FilesDownloader::answerHeard(Running *running)
{
    // A wait too long to hold to ends the list when the file ends.
    if (waitTooLong(answerResult(running).waitSeconds))
        return;
    if (running->tries > 1 && m_allSlotsOpen)
        startWhenAllowed(); // the files held behind the retry
    else
        openAllSlots();
}

void FilesDownloader::keepRedirectWaits(Running *running)
{
    if (m_pacingKey.isEmpty())
        return;
    // Before the answer, the redirects' headers are all there are.
    qint64 backoff = -1;
    for (const QByteArray &value : running->downloader->replyHeaderOnEveryAnswer("Backoff"))
        backoff = qMax(backoff, RequestPacing::waitSeconds(value));
    if (backoff > 0 && !waitTooLong(backoff))
        RequestPacing::holdOff(m_pacingKey, backoff * 1000);
}

void FilesDownloader::endExtraStalls()
{
    if (m_running.empty()) {
        m_stallTimer.stop();
        return;
    }
    // One stalled answer per host holds its place until its own deadline;
    // another one from the same host ends now, so that the list moves on.
    // An answer is stalled only when the host's other answers came while
    // it kept quiet: when none of them moves, the host (or the network) is
    // paused.
    QSet<QString> stalledHosts;
    QList<QPointer<FileDownloader>> extra;
    for (const auto &running : m_running) {
        // An answer that began and stopped; one not begun yet has the
        // first-byte limit of every request.
        if (!running->downloader || !running->downloader->currentAnswerBegan()
            || running->quiet.elapsed() < StallNoticeMs || !running->outpacedSince.isValid()
            || running->outpacedSince.elapsed() < OutpacedMs)
            continue;
        const QString host = answerOrigin(running->downloader->currentUrl());
        if (stalledHosts.contains(host))
            extra.append(running->downloader);
        else
            stalledHosts.insert(host);
    }
    // Ending one may end the list: each is looked for again.
    const QPointer<FilesDownloader> alive(this);
    for (const QPointer<FileDownloader> &downloader : qAsConst(extra)) {
        Running *running = alive && downloader ? runningOf(downloader) : nullptr;
        if (!running)
            continue;
        Result result;
        result.url = running->file.url;
        result.hitLimit = true;
        result.error = tr("%1 sent nothing for %2 seconds while its other answers came and "
                          "another one stalled too; the file is asked for again later")
                               .arg(filesDownloaderShownUrl(result.url))
                               .arg(StallNoticeMs / 1000);
        result.cause = tr("%1 stopped sending").arg(running->downloader->currentUrl().host());
        LOG << result.error;
        finishFile(running, result);
    }
    // Nothing moves: one file more may tell a stall from a pause.
    if (alive && !m_files.isEmpty() && int(m_running.size()) < capacity())
        processNext();
}

bool FilesDownloader::waitTooLong(qint64 seconds) const
{
    return m_maxWaitSeconds >= 0 && seconds > m_maxWaitSeconds;
}

FilesDownloader::Result FilesDownloader::answerResult(Running *running)
{
    const FileDownloader *downloader = running->downloader;
    Result result;
    result.url = running->file.url;
    result.httpStatus = downloader->httpStatus();
    // A Backoff on a redirect (the service's own answer to a file call)
    // counts as much as one on the file's answer.
    qint64 backoff = -1;
    for (const QByteArray &value : downloader->replyHeaderOnEveryAnswer("Backoff"))
        backoff = qMax(backoff, RequestPacing::waitSeconds(value));
    const bool busy = result.httpStatus == 429 || result.httpStatus == 503;
    const qint64 retryAfter
            = busy ? RequestPacing::waitSeconds(downloader->replyHeader("Retry-After")) : -1;
    result.waitSeconds = qMax(backoff, retryAfter);
    if (!running->waitsKept) {
        // A wait too long to hold to is not kept: the caller ends its work.
        // The redirects' Backoff holds since they were heard.
        const qint64 own
                = qMax(RequestPacing::waitSeconds(downloader->replyHeader("Backoff")), retryAfter);
        if (!m_pacingKey.isEmpty() && own > 0 && !waitTooLong(result.waitSeconds))
            RequestPacing::holdOff(m_pacingKey, own * 1000);
        // The wait runs from the answer's headers, as the shared one does,
        // not from the end of its body.
        if (busy && result.waitSeconds >= 0)
            running->retryAt = QDeadlineTimer(result.waitSeconds * 1000, Qt::PreciseTimer);
    }
    running->waitsKept = true;
    return result;
}

void FilesDownloader::fileCompleted(Running *running, const FileDownloader::FileInfo &fileInfo)
{
    Result result = answerResult(running);
    result.fileInfo = fileInfo;
    result.outcome = Result::Downloaded;
    // The downloader checked the listed MD5 before it placed the file.
    result.md5 = running->downloader->md5();
    finishFile(running, result);
}

void FilesDownloader::fileFailed(Running *running)
{
    Result result = answerResult(running);
    result.error = running->downloader->error();
    result.cause = running->downloader->cause();
    if (result.cause.isEmpty())
        result.cause = result.error;
    result.hitLimit = running->downloader->hitLimit();
    result.bodyTooLong = running->downloader->hitSizeLimit();
    if (running->downloader->refusedContents()) {
        result.outcome = Result::RefusedContents;
        result.md5 = running->downloader->md5();
        finishFile(running, result);
        return;
    }
    const bool busy = result.httpStatus == 429 || result.httpStatus == 503;
    if (busy && result.waitSeconds >= 0 && !waitTooLong(result.waitSeconds)
        && running->tries < m_maxTries) {
        // A busy server is asked again after the wait it names; the file
        // keeps its place among those running.
        LOG << "FilesDownloader: the server is busy, asking again for"
            << filesDownloaderShownUrl(result.url) << "in" << result.waitSeconds << "s";
        dropDownloader(running);
        m_firstAnswerTimer.stop();
        m_allSlotsOpen = true;
        processNext();
        return;
    }
    finishFile(running, result);
}

void FilesDownloader::finishFile(Running *running, const Result &result)
{
    dropDownloader(running);
    m_running.erase(std::find_if(m_running.begin(), m_running.end(),
                                 [running](const auto &kept) { return kept.get() == running; }));
    // The first file has ended: whatever it asked to wait is kept.
    m_firstAnswerTimer.stop();
    m_allSlotsOpen = true;
    if (result.outcome == Result::Downloaded) {
        const QPointer<FilesDownloader> alive(this);
        emit downloadCompleted(result.fileInfo);
        if (!alive)
            return;
    }
    if (reportFile(result))
        processNext();
}

bool FilesDownloader::reportFile(const Result &result)
{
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
        // The files not yet started stay unfetched, those under way are
        // abandoned.
        dropAll();
        emit finished();
        return false;
    }
    return true;
}

#include "moc_FilesDownloader.cpp"
