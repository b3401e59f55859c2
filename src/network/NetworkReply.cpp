/*
 * Wraps a QNetworkReply and follows redirects by swapping in a new one, so callers see one request
 * with one finished signal. Each hop is wired up by setReply() and, for network replies, put under
 * timers for first byte, stall and overall time. Arriving bytes are taken from Qt at once into a
 * file or a buffer, unpacked if needed and counted against a size limit. Any breach ends in
 * refuseBody(), whose stored reason stops further reading and becomes the error when the finish is
 * handled.
 */
#include "network/NetworkReply.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>

#include <climits>

#include "libCorvanta/StringUtils.h"
#include "network/LocalNetworkReply.h"
#include "network/NetworkAccess.h"
#include "network/NetworkLogRedaction.h"
#include "network/NetworkReplyBase.h"
#include "network/PackedBodyDecoder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

namespace {

// Atomic, because wrappers may be created in several threads; each takes the next number for its
// log lines.
QAtomicInt nextRequestId(1);

// Serves twice: as the sample tested for binary data and as the length at which a logged body is
// cut.
const int LoggedBodyBytes = 4096;

// Where a request carries the read buffer its reply is to have.
const QNetworkRequest::Attribute ReadBufferAttribute
        = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 3);

// Lowers the read buffer of Qt's reply to bytes, never raises it.
void lowerReadBuffer(QNetworkReply *reply, qint64 bytes)
{
    // For Qt a size of 0 means unlimited, so 0 is lowered too. With 65536 asked for, 0 becomes
    // 65536 while 1000 stays 1000.
    const qint64 current = reply->readBufferSize();
    if (current == 0 || bytes < current)
        reply->setReadBufferSize(bytes);
}

// The port the URL names, or else the default of its scheme; -1 for other schemes without one.
int defaultPort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url.port(443);
    if (scheme == QLatin1String("http"))
        return url.port(80);
    return url.port();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
            && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
            && defaultPort(a) == defaultPort(b);
}

// QNetworkReply::setError is protected; naming it through a subclass opens it
// for replies of Qt's own stack.
struct ReplyErrorSetter : QNetworkReply
{
    static void set(QNetworkReply *reply, QNetworkReply::NetworkError code, const QString &text)
    {
        auto setter = &ReplyErrorSetter::setError;
        (reply->*setter)(code, text);
    }
};

// Guards currentRequestLimits, which is read and replaced as a whole, so a reader never sees half
// of a change.
QMutex requestLimitsMutex;
NetworkReply::RequestLimits currentRequestLimits;

QString limitSeconds(int ms)
{
    return QString::number(ms / 1000.0);
}

} // namespace

NetworkReply::RequestLimits NetworkReply::requestLimits()
{
    const QMutexLocker locker(&requestLimitsMutex);
    return currentRequestLimits;
}

void NetworkReply::setRequestLimits(const RequestLimits &limits)
{
    const QMutexLocker locker(&requestLimitsMutex);
    currentRequestLimits = limits;
}

void NetworkReply::setReadBuffer(QNetworkRequest *request, qint64 bytes)
{
    request->setAttribute(ReadBufferAttribute, bytes);
}

qint64 NetworkReply::readBufferFor(const QNetworkRequest &request)
{
    const QVariant bytes = request.attribute(ReadBufferAttribute);
    // One byte over the memory limit is enough to show that a body is too large: with a limit of
    // 1000 the buffer is 1001, and a full one fails the size check.
    return bytes.isValid() ? bytes.toLongLong() : requestLimits().memoryBytes + 1;
}

NetworkReply::NetworkReply()
    : m_requestId(nextRequestId.fetchAndAddOrdered(1))
{
    // Queued connections copy their arguments, which needs these types registered; sslErrors and
    // errorOccurred are connected that way.
    qRegisterMetaType<QList<QSslError>>("QList<QSslError>");
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
}

NetworkReply::Pointer NetworkReply::create(QNetworkReply *reply)
{
    Pointer wrapper(new NetworkReply);
    // Limits, watching and clock must be set before setReply(), which starts the timers from them.
    // The limits are copied, so a later setRequestLimits() does not touch a request already under
    // way.
    wrapper->m_limits = requestLimits();
    // What the program serves itself (chrome: and fetcher URLs) has no
    // server to wait for.
    wrapper->m_watching = reply && !qobject_cast<LocalNetworkReply *>(reply);
    wrapper->m_clock.start();
    wrapper->setReply(reply);
    // The access manager hears of the reply only once it is fully wired. Without a reply the
    // wrapper is simply empty, and its getters return neutral values.
    if (reply) {
        if (auto *manager = qobject_cast<NetworkAccess *>(reply->manager()))
            manager->replyCreated(wrapper);
        else if (auto *owner = qobject_cast<NetworkAccess *>(reply->parent()))
            owner->replyCreated(wrapper); // replies made inside the program
    }
    return wrapper;
}

NetworkReply::~NetworkReply()
{
    // Aborts a running request and hands Qt's reply to deleteLater(), after cutting its
    // connections to this object.
    setReply(nullptr);
    delete m_responseBody;
}

void NetworkReply::setReply(QNetworkReply *reply)
{
    if (m_internalReply) {
        QNetworkReply *old = m_internalReply;
        // Comes before abort(), which emits finished and error signals itself; connected, they
        // would be taken for the end of the new hop.
        disconnect(old, nullptr, this, nullptr);
        old->abort();
        old->deleteLater();
    }
    m_internalReply = reply;
    // Each hop says for itself whether its body is packed.
    m_decoder.reset();
    m_encodingChecked = false;
    m_wireBytes = 0;
    if (!reply)
        return;
    if (m_responseBody) {
        // A new hop: only the last one's body is the answer.
        m_responseBody->close();
        m_responseBody->setData(QByteArray());
        m_responseBody->open(QIODevice::ReadWrite);
    }
    m_originatingObject = reply->request().originatingObject();
    // Queued, so callers are reached from the event loop and not from inside Qt's network code,
    // and signals raised by abort() arrive after the function that called it has returned.
    connect(reply, &QNetworkReply::finished, this, &NetworkReply::replyFinished,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::downloadProgress, this, &NetworkReply::downloadProgress,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::uploadProgress, this, &NetworkReply::uploadProgress,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::sslErrors, this, &NetworkReply::replySslErrors,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::errorOccurred, this, &NetworkReply::error, Qt::QueuedConnection);
    connect(reply, &QObject::destroyed, this, &NetworkReply::replyDestroyed, Qt::QueuedConnection);
    if (m_bodyFile) {
        // A new hop: only the last one's body is the answer.
        if (m_bodyFile->isOpen()) {
            m_bodyFile->seek(0);
            m_bodyFile->resize(0);
        }
        m_bodyBytes = 0;
        connect(reply, &QIODevice::readyRead, this, &NetworkReply::writeAvailableBody,
                Qt::QueuedConnection);
    }
    // Comes last because it chooses between file and memory handling by the members set above.
    watchHop();
}

// Starts the supervision of the current hop. The per-hop counters start afresh, but m_clock is not
// restarted, so the overall deadline covers the whole chain of redirects and not each hop anew.
void NetworkReply::watchHop()
{
    QNetworkReply *reply = m_internalReply;
    if (!m_watching || !reply)
        return;
    m_answerStarted = false;
    m_stallBytes = 0;
    m_stallWindowStart = 0;
    m_uploadTotal = 0;
    // Qt reads no more of the socket than this before it is read, so an
    // answer too large is seen before it is held, however fast it comes;
    // what it read is taken from it as it comes (into the file, or into one
    // buffer here), so that Qt holds no more than this of the body, kept as
    // it arrived (a buffer of its own for each chunk of a chunked answer).
    lowerReadBuffer(reply, BodyReadBufferBytes);
    if (!m_bodyFile && !m_responseBody)
        openHeldBody();
    // Made once and reused by later hops. As children of this object they go with it; only the
    // stall timer repeats.
    if (!m_firstByteTimer) {
        m_firstByteTimer = new QTimer(this);
        m_firstByteTimer->setSingleShot(true);
        connect(m_firstByteTimer, &QTimer::timeout, this, &NetworkReply::firstByteTimedOut);
        m_stallTimer = new QTimer(this);
        connect(m_stallTimer, &QTimer::timeout, this, &NetworkReply::checkStall);
        m_deadlineTimer = new QTimer(this);
        m_deadlineTimer->setSingleShot(true);
        connect(m_deadlineTimer, &QTimer::timeout, this, &NetworkReply::deadlinePassed);
    }
    m_stallTimer->stop();
    m_firstByteTimer->start(m_limits.firstByteMs);
    updateDeadline();
    // Counted as they come, ahead of the queued hand-over to the callers.
    connect(reply, &QNetworkReply::metaDataChanged, this, &NetworkReply::answerStarted);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        answerStarted();
        movedBytes(received);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // The request body counts towards the time allowed, so the deadline moves out once its
        // size is known.
        if (total > m_uploadTotal) {
            m_uploadTotal = total;
            updateDeadline();
        }
        movedBytes(sent);
        // A request body still going out is no server keeping silent.
        if (!m_answerStarted && sent > 0)
            m_firstByteTimer->start(m_limits.firstByteMs);
    });
    if (!m_bodyFile)
        connect(reply, &QIODevice::readyRead, this, &NetworkReply::checkMemoryBody,
                Qt::QueuedConnection);
}

// Applies new limits to a request that may already be running. watchHop() connects everything
// again, so the old connections have to go first or each signal would be handled twice. The
// lambdas cannot be named in a disconnect, hence all connections of those signals to this object
// are dropped and the two queued ones restored.
void NetworkReply::setLimits(const RequestLimits &limits)
{
    m_limits = limits;
    if (m_internalReply && m_watching) {
        disconnect(m_internalReply.data(), &QNetworkReply::metaDataChanged, this, nullptr);
        disconnect(m_internalReply.data(), &QNetworkReply::downloadProgress, this, nullptr);
        disconnect(m_internalReply.data(), &QNetworkReply::uploadProgress, this, nullptr);
        disconnect(m_internalReply.data(), &QIODevice::readyRead, this,
                   &NetworkReply::checkMemoryBody);
        // The re-emitting connections made by setReply() stay.
        connect(m_internalReply.data(), &QNetworkReply::downloadProgress, this,
                &NetworkReply::downloadProgress, Qt::QueuedConnection);
        connect(m_internalReply.data(), &QNetworkReply::uploadProgress, this,
                &NetworkReply::uploadProgress, Qt::QueuedConnection);
        watchHop();
    }
}

QString NetworkReply::hostName() const
{
    const QString host = m_internalReply ? m_internalReply->url().host() : QString();
    return host.isEmpty() ? QStringLiteral("the server") : host;
}

// Negative means no limit, which is why the callers test for limit >= 0 before comparing.
qint64 NetworkReply::answerSizeLimit() const
{
    return m_bodyFile ? m_bodySizeLimit : m_limits.memoryBytes;
}

qint64 NetworkReply::hopSizeLimit() const
{
    // A file's own limit (its listed size) is not a redirect's.
    if (m_bodyFile && isFollowedRedirectStatus(httpStatus()))
        return m_limits.fileBytes;
    return answerSizeLimit();
}

// Reached from several signals, of which the first one counts. It ends the wait for the first byte
// and begins the stall checks.
void NetworkReply::answerStarted()
{
    if (m_answerStarted || !m_firstByteTimer)
        return;
    m_answerStarted = true;
    m_firstByteTimer->stop();
    m_stallWindowStart = m_stallBytes;
    m_stallTimer->start(m_limits.stallMs);
    updateDeadline(); // the announced length may shorten it
    if (!m_internalReply)
        return;
    // An answer that announces too much is ended before its body is read. With a limit of 1000, an
    // announced 1000 passes and 1001 does not. Without an announced length, the bytes are counted
    // as they come.
    const QVariant announced = m_internalReply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 limit = hopSizeLimit();
    if (limit >= 0 && announced.isValid() && announced.toLongLong() > limit)
        endAtLimit(SizeLimit, tooLargeText(limit));
}

void NetworkReply::movedBytes(qint64 bytes)
{
    // Takes running totals, not increments. The same bytes are reported by Qt's progress signal
    // and by the reading code here, and the maximum counts them once.
    m_stallBytes = qMax(m_stallBytes, bytes);
}

// Milliseconds from the start of the request. With overallMs 30000 and a lowest rate of 1000 bytes
// per second, an announced 60000 bytes gives 30000 + 60000 = 90000. Without a length and with 5000
// bytes so far it is 35000.
qint64 NetworkReply::currentDeadlineMs() const
{
    // In proportion to what the answer brings: its announced length when
    // it is within the limit. An answer without one has the time its bytes
    // so far take at the lowest rate, up to the time the limit would take:
    // a server that keeps sending a little, but slower than that, does not
    // hold the request for as long as the whole limit would take.
    qint64 expected = answerSizeLimit();
    bool announcedWithin = false;
    if (m_internalReply && m_answerStarted) {
        const QVariant announced = m_internalReply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() >= 0
            && (expected < 0 || announced.toLongLong() <= expected)) {
            expected = announced.toLongLong();
            announcedWithin = true;
        }
    }
    if (!announcedWithin)
        expected = expected < 0 ? m_stallBytes : qMin(expected, m_stallBytes);
    expected = qMax<qint64>(0, expected) + m_uploadTotal;
    // At least 1, so that a rate of 0 does not divide by zero.
    const qint64 rate = qMax<qint64>(1, m_limits.minBytesPerSecond);
    return qint64(m_limits.overallMs) + expected * 1000 / rate;
}

void NetworkReply::updateDeadline()
{
    if (!m_deadlineTimer || !m_watching)
        return;
    m_deadlineMs = currentDeadlineMs();
    // A deadline already passed gives 0, which fires on the next turn of the event loop; the upper
    // bound keeps the value within the int that QTimer takes.
    const qint64 left = qBound<qint64>(0, m_deadlineMs - m_clock.elapsed(), INT_MAX);
    m_deadlineTimer->start(int(left));
}

void NetworkReply::stopWatching()
{
    // The three timers are created together, so testing one is enough. There are none if the reply
    // is not watched.
    if (!m_firstByteTimer)
        return;
    m_firstByteTimer->stop();
    m_stallTimer->stop();
    m_deadlineTimer->stop();
}

void NetworkReply::firstByteTimedOut()
{
    // A reply that is done but whose queued finish has not been handled yet is no timeout.
    if (m_hasFinished || !m_internalReply || m_internalReply->isFinished())
        return;
    endAtLimit(TimeLimit,
               QStringLiteral("No answer from %1 within %2 seconds")
                       .arg(hostName(), limitSeconds(m_limits.firstByteMs)));
}

void NetworkReply::deadlinePassed()
{
    if (m_hasFinished || !m_internalReply || m_internalReply->isFinished())
        return;
    // What came meanwhile may have moved the deadline on.
    writeAvailableBody();
    holdAvailableBody();
    if (!m_bodyRefusal.isEmpty())
        return;
    // movedBytes() does not rearm the timer, so an answer without a length passes here as it
    // grows. With 30000 ms as the base, a rate of 1000 and 10000 bytes in, the timer firing at
    // 30000 is set for another 10000.
    if (currentDeadlineMs() > m_clock.elapsed()) {
        updateDeadline();
        return;
    }
    endAtLimit(TimeLimit,
               QStringLiteral("%1 did not finish its answer within %2 seconds")
                       .arg(hostName(), limitSeconds(int(qMin<qint64>(INT_MAX, m_deadlineMs)))));
}

QString NetworkReply::tooLargeText(qint64 limit) const
{
    return QStringLiteral("The answer from %1 is larger than the limit of %2 bytes")
            .arg(hostName())
            .arg(limit);
}

void NetworkReply::checkMemoryBody()
{
    if (!m_internalReply || m_bodyFile || !m_bodyRefusal.isEmpty())
        return;
    // Data is proof of an answer, so the first-byte wait ends here too if no other signal has
    // ended it.
    answerStarted();
    holdAvailableBody();
}

// Moves what Qt has buffered into the held buffer. Replies that are not watched are left alone and
// read at the finish instead. checkEncoding() stands last in the condition because it decides once
// per hop and can itself refuse the body, so it must run only when there is a body to hold.
void NetworkReply::holdAvailableBody()
{
    if (!m_watching || m_bodyFile || !m_responseBody || !m_internalReply || !m_bodyRefusal.isEmpty()
        || !checkEncoding())
        return;
    if (m_decoder) {
        readAvailableBody();
        return;
    }
    const qint64 available = m_internalReply->bytesAvailable();
    if (available <= 0)
        return;
    // Checked before reading, so the buffer never grows past the limit. With a limit of 1000 and
    // 900 held, 100 more are taken and 101 end the request.
    if (m_responseBody->size() + available > m_limits.memoryBytes) {
        endAtLimit(SizeLimit, tooLargeText(m_limits.memoryBytes));
        return;
    }
    m_responseBody->write(m_internalReply->readAll());
    movedBytes(m_responseBody->size());
}

// Tells whether the body may be kept, and sets up the decoder if it is packed. The header is
// examined once per hop; later calls only report whether the body has been refused, and setReply()
// clears the flag for the next hop.
bool NetworkReply::checkEncoding()
{
    if (m_encodingChecked || !m_internalReply)
        return m_bodyRefusal.isEmpty();
    m_encodingChecked = true;
    // A redirect's body goes with it, whatever its packing.
    if (isFollowedRedirectStatus(httpStatus()))
        return true;
    const QByteArray value = m_internalReply->rawHeader("Content-Encoding");
    const PackedBodyDecoder::Encoding encoding = PackedBodyDecoder::encodingOf(value);
    if (encoding == PackedBodyDecoder::Identity)
        return true;
    if (encoding == PackedBodyDecoder::Unknown) {
        // Only the first 64 bytes of the header are quoted, since the server decides how long it
        // is.
        refuseBody(QStringLiteral("%1 sent a packed answer (Content-Encoding: %2) that this "
                                  "program cannot unpack; it asked for the answer unpacked")
                           .arg(hostName(), QString::fromLatin1(value.left(64))));
        return false;
    }
    // Asked for as it is, sent packed all the same: unpacked as it comes,
    // each unpacked byte counted against the limit.
    LOG << m_requestId << "The answer is packed (Content-Encoding:" << value.left(64)
        << "), unpacked as it comes";
    m_decoder = std::make_unique<PackedBodyDecoder>(encoding);
    return true;
}

void NetworkReply::readAvailableBody()
{
    char buffer[64 * 1024];
    // The condition is tested on each round because keeping or decoding a piece can refuse the
    // body, after which nothing more may be taken.
    while (m_bodyRefusal.isEmpty()) {
        const qint64 count = m_internalReply->read(buffer, sizeof(buffer));
        if (count <= 0)
            return;
        // Bytes as received measure the speed, while keepBody() counts them unpacked against the
        // size limit. A packed 1000 bytes that unpack to 1000000 thus count as 1000 here and as
        // 1000000 there.
        m_wireBytes += count;
        movedBytes(m_wireBytes);
        if (!m_decoder) {
            keepBody(buffer, count);
        } else if (!m_decoder->decode(buffer, count, [this](const char *piece, qint64 size) {
                       return keepBody(piece, size);
                   })) {
            // If keepBody() stopped the decoding, its reason is already stored and refuseBody()
            // leaves it in place, so this text appears only for data that does not unpack.
            refuseBody(brokenPackingText(m_decoder->error()));
        }
    }
}

// Takes a piece of the final, unpacked body, either straight from the read loop or from the
// decoder. False means that the body has been refused and no further piece is wanted.
bool NetworkReply::keepBody(const char *data, qint64 size)
{
    if (!m_bodyRefusal.isEmpty())
        return false;
    if (m_bodyFile) {
        m_bodyBytes += size;
        if (m_bodySizeLimit >= 0 && m_bodyBytes > m_bodySizeLimit) {
            endAtLimit(SizeLimit, tooLargeText(m_bodySizeLimit));
            return false;
        }
        // A short write, as on a full disk, refuses the whole body instead of leaving a file with
        // a gap.
        if (m_bodyFile->write(data, size) != size) {
            refuseBody(bodyWriteFailure());
            return false;
        }
        return true;
    }
    if (m_responseBody->size() + size > m_limits.memoryBytes) {
        endAtLimit(SizeLimit, tooLargeText(m_limits.memoryBytes));
        return false;
    }
    m_responseBody->write(data, size);
    return true;
}

QString NetworkReply::brokenPackingText(const QString &reason) const
{
    return QStringLiteral("%1 sent a packed answer (Content-Encoding: %2) that does not "
                          "unpack: %3")
            .arg(hostName(),
                 QString::fromLatin1(
                         m_internalReply ? m_internalReply->rawHeader("Content-Encoding").left(64)
                                         : QByteArray()),
                 reason);
}

// Ends the request for size or time. The first reason wins. The kind is stored before refuseBody()
// because handleFinishedReply() uses it to choose between a timeout and a general error.
void NetworkReply::endAtLimit(LimitKind kind, const QString &reason)
{
    if (!m_bodyRefusal.isEmpty())
        return;
    m_limitHit = kind;
    stopWatching();
    LOG << m_requestId << "Request ended:" << reason;
    refuseBody(reason);
}

// Sends the body to a file instead of memory, emptying the file if it exists. Returns false with
// the refusal set if the file cannot be opened. To be called before the body arrives, since what
// the buffer already holds is not carried over.
bool NetworkReply::writeBodyTo(const QString &path, qint64 sizeLimit)
{
    m_bodyFile = std::make_unique<QFile>(path);
    if (!m_bodyKeptForLog) {
        delete m_responseBody; // the body goes to the file, not here
        m_responseBody = nullptr;
    }
    // A negative limit from the caller stands for the general file limit.
    m_bodySizeLimit = sizeLimit >= 0 ? sizeLimit : m_limits.fileBytes;
    m_bodyBytes = 0;
    m_bodyRefusal.clear();
    // Unbuffered: each chunk is in the file once written, for all to see.
    if (!m_bodyFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        refuseBody(bodyWriteFailure());
        return false;
    }
    if (m_internalReply) {
        // The memory handler gives way to the file handler, so that a single reader takes the data
        // from Qt's reply.
        disconnect(m_internalReply.data(), &QIODevice::readyRead, this,
                   &NetworkReply::checkMemoryBody);
        lowerReadBuffer(m_internalReply, BodyReadBufferBytes);
        connect(m_internalReply.data(), &QIODevice::readyRead, this,
                &NetworkReply::writeAvailableBody, Qt::QueuedConnection);
    }
    updateDeadline(); // in proportion to the file's limit now
    return true;
}

void NetworkReply::checkStall()
{
    if (m_hasFinished || !m_bodyRefusal.isEmpty() || !m_internalReply
        || m_internalReply->isFinished()) {
        m_stallTimer->stop();
        return;
    }
    // What arrived but waits in the event queue counts.
    writeAvailableBody();
    holdAvailableBody();
    if (!m_bodyRefusal.isEmpty())
        return;
    // Each interval has to bring a minimum. With stallMinBytes 1000 and a window that began at
    // 5000, a total of 6000 starts the next window while 5999 ends the request.
    if (m_stallBytes - m_stallWindowStart >= m_limits.stallMinBytes) {
        m_stallWindowStart = m_stallBytes;
        return;
    }
    endAtLimit(TimeLimit,
               QStringLiteral("%1 sent the answer too slowly: fewer than %2 bytes in %3 seconds")
                       .arg(hostName())
                       .arg(m_limits.stallMinBytes)
                       .arg(limitSeconds(m_limits.stallMs)));
}

QString NetworkReply::bodyFile() const
{
    return m_bodyFile ? m_bodyFile->fileName() : QString();
}

QByteArray NetworkReply::bodyFileStart(qint64 maxSize) const
{
    // Opened separately for reading, so the position of the file being written does not move. A
    // file that cannot be opened, or none at all, gives an empty result.
    QFile file(bodyFile());
    return file.open(QIODevice::ReadOnly) ? file.read(maxSize) : QByteArray();
}

void NetworkReply::writeAvailableBody()
{
    if (!m_bodyFile || !m_bodyFile->isOpen() || !m_internalReply || !m_bodyRefusal.isEmpty())
        return;
    // On a redirect this is the general file limit and otherwise the file's own, so a redirect
    // page larger than a small expected file does not end the request.
    const qint64 limit = hopSizeLimit();
    const QVariant announced = m_internalReply->header(QNetworkRequest::ContentLengthHeader);
    if (limit >= 0 && announced.isValid() && announced.toLongLong() > limit) {
        endAtLimit(SizeLimit, tooLargeText(limit));
        return;
    }
    if (isFollowedRedirectStatus(httpStatus())) {
        // A redirect's body is no part of the file: read and dropped.
        char buffer[64 * 1024];
        // Has to be drained all the same: Qt stops reading the socket when its read buffer is
        // full, and the hop would then never finish and never be followed.
        for (;;) {
            const qint64 count = m_internalReply->read(buffer, sizeof(buffer));
            if (count <= 0)
                return;
            m_wireBytes += count;
            movedBytes(m_wireBytes);
            if (limit >= 0 && m_wireBytes > limit) {
                endAtLimit(SizeLimit, tooLargeText(limit));
                return;
            }
        }
    }
    if (checkEncoding())
        readAvailableBody();
}

QString NetworkReply::bodyWriteFailure() const
{
    return QStringLiteral("Could not write the answer to %1: %2")
            .arg(QDir::toNativeSeparators(m_bodyFile->fileName()), m_bodyFile->errorString());
}

// The single way to reject a body. The reason is stored before abort(), so that whatever runs next
// already sees the refusal, and the finish that follows turns it into the reply's error. Later
// calls change nothing.
void NetworkReply::refuseBody(const QString &reason)
{
    if (!m_bodyRefusal.isEmpty())
        return;
    m_bodyRefusal = reason;
    // No part of a refused body is left to pass for the answer.
    if (m_responseBody) {
        // QBuffer takes new data only while closed, hence the closing and reopening.
        m_responseBody->close();
        m_responseBody->setData(QByteArray());
        m_responseBody->open(QIODevice::ReadWrite);
    }
    // Closing the file also ends writing for good, since writeAvailableBody() returns when the
    // file is not open.
    if (m_bodyFile && m_bodyFile->isOpen()) {
        m_bodyFile->seek(0);
        m_bodyFile->resize(0);
        m_bodyFile->close();
    }
    if (m_internalReply)
        m_internalReply->abort();
}

// The device callers read the answer from. The held buffer can be read again, but Qt's own reply,
// returned when nothing is held, gives its data only once.
QIODevice *NetworkReply::content() const
{
    if (m_responseBody)
        return m_responseBody;
    return m_internalReply;
}

QIODevice *NetworkReply::loggedContent() const
{
    // Only a body kept on purpose is offered as a buffer. Qt's reply is sequential, and
    // NetworkLogger leaves such a device unread.
    if (m_bodyKeptForLog)
        return m_responseBody;
    return m_internalReply;
}

int NetworkReply::httpStatus() const
{
    // Also 0 when the request ended without an HTTP answer; the logger relies on that to record
    // the error text.
    return m_internalReply
            ? m_internalReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
            : 0;
}

QVariant NetworkReply::attribute(QNetworkRequest::Attribute code) const
{
    return m_internalReply ? m_internalReply->attribute(code) : QVariant();
}

QNetworkAccessManager::Operation NetworkReply::operation() const
{
    return m_internalReply ? m_internalReply->operation() : QNetworkAccessManager::UnknownOperation;
}

QList<QNetworkReply::RawHeaderPair> NetworkReply::rawHeaderPairs() const
{
    return m_internalReply ? m_internalReply->rawHeaderPairs()
                           : QList<QNetworkReply::RawHeaderPair>();
}

QSslConfiguration NetworkReply::sslConfig() const
{
    return m_internalReply ? m_internalReply->sslConfiguration() : QSslConfiguration();
}

bool NetworkReply::hadError() const
{
    return m_internalReply && m_internalReply->error() != QNetworkReply::NoError;
}

bool NetworkReply::isRunning() const
{
    if (!m_internalReply)
        return false;
    // QNetworkReply::isRunning() is not virtual, so replies with a state of their own have to be
    // asked through their class.
    if (auto *local = qobject_cast<NetworkReplyBase *>(m_internalReply))
        return local->isRunning();
    return m_internalReply->isRunning();
}

bool NetworkReply::usingPlatformNetworkLibrary() const
{
    return qobject_cast<NetworkReplyBase *>(m_internalReply) != nullptr;
}

QNetworkRequest NetworkReply::originalRequest() const
{
    // After a redirect Qt's reply knows only its own hop, so the request saved by followRedirect()
    // is returned.
    if (m_redirectCount > 0)
        return m_originalRequest;
    return m_internalReply ? m_internalReply->request() : QNetworkRequest();
}

bool NetworkReply::isFollowedRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307;
}

// Wider than isFollowedRedirectStatus(): 300 and 308 count as redirects here but are not followed.
// 304 means "not modified" and leads nowhere else.
bool NetworkReply::isRedirectStatus(int status)
{
    return status >= 300 && status < 400 && status != 304;
}

// Starts with an empty buffer and drops one already there, so call it before any of the body has
// arrived. With the flag set, writeBodyTo() leaves the buffer in place.
void NetworkReply::cacheResponseBody()
{
    openHeldBody();
    m_bodyKeptForLog = true;
}

void NetworkReply::openHeldBody()
{
    delete m_responseBody;
    m_responseBody = new QBuffer;
    m_responseBody->open(QIODevice::ReadWrite);
}

void NetworkReply::setError(QNetworkReply::NetworkError code, const QString &errorString)
{
    if (m_internalReply)
        ReplyErrorSetter::set(m_internalReply, code, errorString);
}

QString NetworkReply::errorString() const
{
    QString text = m_internalReply ? m_internalReply->errorString() : QString();
    // Certificate errors that were not accepted follow on lines of their own, each with the common
    // name of its certificate.
    for (const QSslError &sslError : m_sslErrors) {
        const QString line = QStringLiteral("%1 (Cert: %2)")
                                     .arg(sslError.errorString(),
                                          sslError.certificate()
                                                  .subjectInfo(QSslCertificate::CommonName)
                                                  .join(QLatin1Char(' ')));
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    }
    return text;
}

void NetworkReply::logResponse(const QByteArray &body) const
{
    LOG << httpStatus() << NetworkAccess::operationString(operation())
        << NetworkLogRedaction::redactUrl(originalRequest().url());
    if (m_redirectCount > 0) {
        LOG << m_requestId << "Redirected URL:"
            << NetworkLogRedaction::redactUrl(m_internalReply ? m_internalReply->url() : QUrl());
    }
    if (hadError())
        LOG << m_requestId << "Error:"
            << NetworkLogRedaction::shortened(NetworkLogRedaction::redactText(
                       m_internalReply->errorString())); // it names the URL
    QStringList headers;
    const auto pairs = rawHeaderPairs();
    for (const auto &pair : pairs) {
        headers.append(
                QString::fromLatin1(pair.first) + QStringLiteral(": ")
                + QString::fromLatin1(NetworkLogRedaction::headerValue(pair.first, pair.second)));
    }
    LOG << m_requestId << "Headers:" << headers.join(QStringLiteral(", "));
    if (!body.isEmpty()) {
        // A sample from the start decides, so a large body is not scanned as a whole. Redaction
        // works on text and is run only if the sample is not binary.
        if (StringUtils::isBinaryData(body.left(LoggedBodyBytes))) {
            LOG << m_requestId << "Body: <Binary Data>";
        } else {
            // Hidden before it is cut, so no token is cut in half and logged.
            LOG << m_requestId
                << "Body:" << NetworkLogRedaction::redactBody(body).left(LoggedBodyBytes);
        }
    }
}

void NetworkReply::writeToVerboseLog(const QString &label, bool bodyIsText,
                                     const QByteArray &body) const
{
    const auto pairs = rawHeaderPairs();
    for (const auto &pair : pairs) {
        LOG_VERBOSE << m_requestId << "> " << pair.first << ": "
                    << NetworkLogRedaction::headerValue(pair.first, pair.second);
    }
    // A body that is not text is logged by its length alone.
    if (bodyIsText)
        LOG_VERBOSE << m_requestId << label << "Body:" << NetworkLogRedaction::redactBody(body);
    else
        LOG_VERBOSE << m_requestId << label << "Length:" << body.size();
}

// Returns the file name and its extension, always as two entries, both empty if no name is given.
// 'filename="../a/report.pdf"' gives "report.pdf" and "pdf". Only extensions of exactly three
// characters are recognised, so "a.jpeg" gives an empty second entry.
QStringList NetworkReply::parseContentDisposition(const QString &value)
{
    static const QRegularExpression namePattern(QStringLiteral("filename=[\"']?([^\"']*)[\"']?"));
    static const QRegularExpression extensionPattern(QStringLiteral("\\.(\\w\\w\\w)$"));
    QString name = namePattern.match(value).captured(1);
    // Callers use the name as a file name: a server's folders never reach it.
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')))
                    + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    const QString extension = extensionPattern.match(name).captured(1);
    return {name, extension};
}

void NetworkReply::cancel()
{
    // The timers stop first, so that none can report a limit for a request the caller has ended.
    stopWatching();
    if (m_internalReply)
        m_internalReply->abort();
}

void NetworkReply::replyFinished()
{
    // An abort after the finish has been reported must not report it a second time.
    if (m_hasFinished && m_internalReply
        && m_internalReply->error() == QNetworkReply::OperationCanceledError)
        return;
    // A redirect about to be followed keeps its timers, as the deadline runs on into the next hop.
    // For a final answer they stop before the optional delay below, which is not the server's
    // time.
    if (m_internalReply && m_internalReply->isFinished() && !isFollowedRedirectStatus(httpStatus()))
        stopWatching();
    const int delay = Settings::global()->value(Settings::Debug_NetworkResponseDelay).toInt();
    if (delay > 0)
        QTimer::singleShot(delay, this, &NetworkReply::handleFinishedReply);
    else
        handleFinishedReply();
}

void NetworkReply::handleFinishedReply()
{
    // A refused body is not followed even if its status is a redirect, because the refusal has to
    // reach the caller.
    if (m_bodyRefusal.isEmpty() && isFollowedRedirectStatus(httpStatus())) {
        if (m_redirectCount >= m_maxRedirects) {
            setError(QNetworkReply::UnknownContentError, QStringLiteral("Too many redirects"));
        } else if (followRedirect()) {
            // No finished signal yet: the next hop's own finish leads back here.
            return;
        }
    }
    stopWatching();
    if (m_bodyFile) {
        writeAvailableBody(); // what came after the last readyRead() handled
        if (m_bodyRefusal.isEmpty() && m_bodyFile->isOpen() && !m_bodyFile->flush())
            refuseBody(bodyWriteFailure());
        m_bodyFile->close();
    } else {
        holdAvailableBody(); // what came after the last readyRead() handled
    }
    // A packed answer cut short is no whole answer.
    if (m_decoder && m_bodyRefusal.isEmpty() && !m_decoder->ended() && !hadError())
        refuseBody(brokenPackingText(QStringLiteral("it ends before its packed end")));
    // Set after the abort, whose "canceled" would read as a cancel by the user.
    if (!m_bodyRefusal.isEmpty())
        setError(m_limitHit == TimeLimit ? QNetworkReply::TimeoutError
                                         : QNetworkReply::UnknownContentError,
                 m_bodyRefusal);
    // A reply that is not watched has had nothing read so far, so a buffer kept for the log is
    // filled here in one go. Rewinding lets the caller read from the beginning.
    if (m_responseBody) {
        if (m_internalReply && m_bodyRefusal.isEmpty())
            m_responseBody->write(m_internalReply->readAll());
        m_responseBody->seek(0);
    }
    // Set before the signal, so that a receiver calling cancel() does not cause a second one.
    m_hasFinished = true;
    emit finished();
}

// Copies the request for the next hop with its attributes, and strips credentials. Authorization
// and Cookie go on every redirect, other credential headers only when the origin changes. In Qt a
// null value removes the header.
QNetworkRequest NetworkReply::createRedirectRequest(const QNetworkRequest &request,
                                                    const QUrl &target) const
{
    QNetworkRequest next = request;
    const QUrl url = request.url().resolved(target);
    next.setUrl(url);
    next.setRawHeader("Authorization", QByteArray());
    next.setRawHeader("Cookie", QByteArray());
    if (!sameOrigin(request.url(), url)) {
        // Whatever header names a key, token, secret or cookie is the
        // caller's credential for this origin, whoever set it.
        const QList<QByteArray> names = request.rawHeaderList();
        for (const QByteArray &name : names) {
            if (m_credentialHeaders.contains(name)
                || NetworkLogRedaction::isSecretName(QString::fromLatin1(name)))
                next.setRawHeader(name, QByteArray());
        }
    }
    return next;
}

// True means that a new hop is running and the old reply must not be used any more. False leaves
// the redirect itself as the final answer, so nothing of the current reply may be changed before
// the checks have passed, apart from its error.
bool NetworkReply::followRedirect()
{
    QNetworkReply *current = m_internalReply;
    const QUrl target = current->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty()) {
        qWarning() << "Unable to follow redirect.  Redirect target URL not specified.";
        return false;
    }
    // Only to another web address, and never from an encrypted one to a
    // plain one: the answer would arrive unchecked and be kept as if it were
    // the encrypted one's.
    const QUrl from = current->request().url();
    // Resolved before the test, so that a relative target such as "/b" takes the scheme of the
    // current address and is not refused for having none.
    const QString scheme = from.resolved(target).scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        setError(QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Refused a redirect to a \"%1:\" address").arg(scheme));
        return false;
    }
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && scheme != QLatin1String("https")) {
        setError(QNetworkReply::InsecureRedirectError,
                 QStringLiteral("Refused a redirect from an encrypted (https) address to an "
                                "unencrypted (http) one"));
        return false;
    }
    const QNetworkRequest next = createRedirectRequest(current->request(), target);
    QNetworkAccessManager *manager = current->manager();
    // Replies made inside the program may have no manager set; their parent is tried instead, as
    // in create().
    if (!manager)
        manager = qobject_cast<QNetworkAccessManager *>(current->parent());
    QNetworkReply *reply = nullptr;
    // Only HEAD and GET can be repeated from the request alone; for other operations no reply is
    // made and the redirect ends with an error.
    if (manager && current->operation() == QNetworkAccessManager::HeadOperation)
        reply = manager->head(next);
    else if (manager && current->operation() == QNetworkAccessManager::GetOperation)
        reply = manager->get(next);
    if (!reply) {
        setError(QNetworkReply::UnknownContentError,
                 QStringLiteral("Redirects not supported for this type of operation"));
        return false;
    }
    // Saved on the first redirect only, so it stays the caller's request through all later hops.
    // It must precede setReply(), which gives up the current reply.
    if (m_redirectCount == 0)
        m_originalRequest = current->request();
    ++m_redirectCount;
    setReply(reply);
    emit followedRedirect();
    return true;
}

void NetworkReply::replySslErrors(const QList<QSslError> &errors)
{
    // Errors that were not accepted are kept across hops for errorString().
    if (!NetworkAccess::handleSslErrors(m_internalReply, errors))
        m_sslErrors.append(errors);
}

void NetworkReply::replyDestroyed()
{
    // The guarded pointer is null already; nothing else refers to the reply.
    m_internalReply = nullptr;
}

#include "moc_NetworkReply.cpp"
