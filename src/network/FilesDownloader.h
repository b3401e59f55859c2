#pragma once

#include "network/CallDetails.h"
#include "network/FileDownloader.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

class QNetworkAccessManager;

// Fetches a list of URLs with the same extra headers and stops at the first
// failure, one after another. A caller that needs each file's outcome lets
// it go on after a failure: then a few files come at once, so one slow
// answer holds one of them, not the whole list. It may ask for https
// addresses only, the listed MD5, a few tries at a busy server and the
// waits a service asks of every call made with a key (Backoff, Retry-After).
class FilesDownloader : public QObject
{
    Q_OBJECT

public:
    // One file of a list.
    struct File
    {
        QUrl url;
        // The MD5 the file is listed with, in hexadecimal: other bytes are
        // refused. Empty: not checked.
        QString md5;
        // Whether the extra headers go with this file's request.
        bool withHeaders = true;
        // The size the file is listed with; negative when none is. A file
        // listed above the size limit is not asked for; a body longer than
        // listed (by more than FileDownloader::ListedSizeSlack when an MD5
        // checks it) is a broken answer, and the download's deadline goes
        // by the listed size.
        qint64 size = -1;
    };

    // How one file of a list ended.
    struct Result
    {
        enum Outcome {
            Downloaded,
            Failed,
            // Not fetched: the address is not https.
            RefusedAddress,
            // Fetched, but its bytes are not the listed ones.
            RefusedContents
        };
        QUrl url;
        Outcome outcome = Failed;
        // Where the file was stored, when it was fetched.
        FileDownloader::FileInfo fileInfo;
        // The file's MD5, when it was checked.
        QString md5;
        QString error;
        // Why it failed or was refused, as the user can act on it, without
        // the address.
        QString cause;
        // Failed at the size limit or stalled (NetworkReply::requestLimits).
        bool hitLimit = false;
        // Of those, ended for the size of the answer: past the limit or the
        // listed size, a broken answer that the next try may not repeat.
        bool bodyTooLong = false;
        // Not asked for: listed above the size limit, the same at every try.
        bool tooLarge = false;
        int httpStatus = 0;
        // The longest wait (Backoff, Retry-After) the last answer asked
        // for, in seconds; -1 when it asked for none.
        qint64 waitSeconds = -1;
    };

    FilesDownloader(QNetworkAccessManager *networkAccess, QObject *parent = nullptr);
    ~FilesDownloader() override;

    void addHeaders(const CallDetails::HttpHeaders &headers);

    // Downloads at once in a list that goes on after a failure. The list's
    // first request goes alone until its answer is heard (a wait the
    // service names there holds the others back), or for FirstAnswerWaitMs.
    static constexpr int MaxRunning = 4;
    static constexpr int FirstAnswerWaitMs = 3000;
    // Going on after a failure, a download that brought nothing for QuietMs
    // is quiet. An answer that began and then brought nothing for
    // StallNoticeMs is stalled when another answer from its host came while
    // it was quiet, the first such OutpacedMs ago or more: one per host
    // keeps its place until its deadline, another from the same host ends
    // at once, as stopped at a limit. While no other answer from the host
    // moves, the host (or the network) is paused, not the answer stalled:
    // each keeps its place and its own deadlines. The wait after the first
    // answer that moved lets the others of a pause that ends catch up.
    static constexpr int QuietMs = 2000;
    static constexpr int StallNoticeMs = 5000;
    static constexpr int OutpacedMs = 4000;
    // When every running download is quiet, one of them after its answer
    // began, one more than MaxRunning may start: whether its answer moves
    // tells stalled answers from a paused host, and the list goes on
    // meanwhile.
    static constexpr int StallCheckMs = 500;

    // A file that fails or is refused does not end the list.
    void setContinueAfterFailure(bool goOn) { m_continueAfterFailure = goOn; }
    // Addresses other than https are refused without a request.
    void setHttpsOnly(bool httpsOnly) { m_httpsOnly = httpsOnly; }
    // A 429 or 503 answer that names a wait is asked again after it, up to
    // this many tries in all.
    void setMaxTries(int tries) { m_maxTries = qMax(1, tries); }
    // Every request waits for what answers to calls with this key asked,
    // and each answer's Backoff and Retry-After hold back every later call
    // with it, the caller's other requests included (RequestPacing).
    void setPacingKey(const QString &key) { m_pacingKey = key; }
    // A wait longer than this is neither waited for nor kept: the file ends
    // with it in its result, and the list ends there. Negative: no limit.
    void setMaxWaitSeconds(qint64 seconds) { m_maxWaitSeconds = seconds; }

public slots:
    void download(QList<QUrl> urls);
    void downloadFiles(const QList<FilesDownloader::File> &files);

signals:
    void finished();
    void downloadCompleted(FileDownloader::FileInfo fileInfo);
    void downloadFailed(QUrl url);
    // Every file of the list once, as it ends: in the order of the list
    // only when one runs at a time.
    void fileFinished(FilesDownloader::Result result);

private slots:
    void startWhenAllowed();

private:
    // A file taken from the list: its tries, when it may be asked again,
    // and its download while one runs.
    struct Running
    {
        File file;
        int tries = 0;
        QDeadlineTimer retryAt;
        // Until when a try after a busy answer holds the files not yet
        // begun, unless its answer comes first.
        QDeadlineTimer answerBy;
        FileDownloader *downloader = nullptr;
        // The waits of the current answer are kept already.
        bool waitsKept = false;
        // Since when nothing came for it, on any of its answers.
        QElapsedTimer quiet;
        // Since when answers of others from the host it asks now came
        // while it kept quiet; invalid while none did.
        QElapsedTimer outpacedSince;
    };

    void processNext();
    void start(Running *running);
    Running *runningOf(const FileDownloader *downloader);
    void dropDownloader(Running *running);
    void dropAll();
    int capacity() const;
    // Every running download is quiet, one of them after its answer began.
    bool allQuiet() const;
    void bytesArrived(Running *moving, const QUrl &from);
    void openAllSlots();
    void answerHeard(Running *running);
    void endExtraStalls();
    void keepRedirectWaits(Running *running);
    void fileCompleted(Running *running, const FileDownloader::FileInfo &fileInfo);
    void fileFailed(Running *running);
    void finishFile(Running *running, const Result &result);
    // The status and the waits of the downloader's last answer; keeps the
    // waits for the pacing key once per answer.
    Result answerResult(Running *running);
    // Reports the file's end; false when the list ends with it.
    bool reportFile(const Result &result);
    bool waitTooLong(qint64 seconds) const;

    QNetworkAccessManager *m_networkAccess;
    // Not yet started, in order.
    QList<File> m_files;
    std::vector<std::unique_ptr<Running>> m_running;
    CallDetails::HttpHeaders m_headers;
    bool m_continueAfterFailure = false;
    bool m_httpsOnly = false;
    int m_maxTries = 1;
    QString m_pacingKey;
    qint64 m_maxWaitSeconds = -1;
    // Whether more than one file may run, once the first answer came.
    bool m_allSlotsOpen = false;
    QTimer m_waitTimer;
    QTimer m_firstAnswerTimer;
    QTimer m_stallTimer;
};

Q_DECLARE_METATYPE(FilesDownloader::File)
Q_DECLARE_METATYPE(FilesDownloader::Result)
