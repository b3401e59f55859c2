/*
 * Sends calls with the API key and turns each reply into a result, a failure or another sending. A
 * call gets its headers once in call(), then comes back through the queued callSignal to onCall,
 * which holds it until the pacing kept for the key allows it. replyFinished notes the waits the
 * service asks for, lets resendLater put a 429 or 503 back in the queue, and otherwise judges the
 * reply and emits finished. The key is what links the two sides: waits are stored and looked up
 * under it.
 */
#include "remote/ZoteroApiRequest.h"

#include <QHash>
#include <QTimer>

#include "network/NetworkError.h"
#include "network/RequestPacing.h"
#include "remote/ZoteroApiQueryFactory.h"

namespace {

// Dynamic property on the call itself that counts its resends, so the count follows the call
// through the queue and a new call starts at 0.
const char ZoteroResendsProperty[] = "zoteroResends";

// Whole seconds from a Backoff or Retry-After header; -1 when absent or not
// a number of seconds.
qint64 pacingSeconds(const NetworkReply::Pointer &reply, const QByteArray &name)
{
    QNetworkReply *internal = reply->internalReply();
    if (!internal || !internal->hasRawHeader(name))
        return -1;
    return ZoteroApiRequest::waitSeconds(internal->rawHeader(name));
}

// Whether the answer came from another origin than the one asked.
bool redirectedElsewhere(const NetworkReply::Pointer &reply)
{
    QNetworkReply *internal = reply->internalReply();
    if (!internal || reply->redirectCount() == 0)
        return false;
    const QUrl asked = reply->originalRequest().url();
    const QUrl answered = internal->url();
    return asked.scheme().compare(answered.scheme(), Qt::CaseInsensitive) != 0
            || asked.host().compare(answered.host(), Qt::CaseInsensitive) != 0
            || asked.port(443) != answered.port(443);
}

} // namespace

// The connection is queued, so emitting callSignal returns at once and onCall runs from the event
// loop. resendLater relies on this: replyFinished completes its work on the old reply before the
// call goes out again.
ZoteroApiRequest::ZoteroApiRequest(const QString &name, int version, QNetworkAccessManager *manager)
    : ApiRequest(manager)
{
    Q_UNUSED(name)
    Q_UNUSED(version)
    connect(this, &ApiRequest::callSignal, this, &ZoteroApiRequest::onCall, Qt::QueuedConnection);
}

ZoteroApiRequest::~ZoteroApiRequest() = default;

QByteArray ZoteroApiRequest::apiKeyHeaderName()
{
    return QByteArrayLiteral("Zotero-API-Key");
}

// Sent by the factory with each request and compared with the header of the reply in
// replyFinished, so a new number changes both sides together.
int ZoteroApiRequest::apiVersion()
{
    return 3;
}

QByteArray ZoteroApiRequest::apiVersionHeaderName()
{
    return QByteArrayLiteral("Zotero-Api-Version");
}

qint64 ZoteroApiRequest::waitSeconds(const QByteArray &value)
{
    return RequestPacing::waitSeconds(value);
}

QString ZoteroApiRequest::waitTooLongMessage(qint64 seconds)
{
    return tr("The Zotero server asked to wait %1 seconds before the next request, more than "
              "an hour. The sync stopped; it starts again with the next sync.")
            .arg(seconds);
}

QString ZoteroApiRequest::createQueryPath(const QString &resource)
{
    return QLatin1Char('/') + resource;
}

void ZoteroApiRequest::call(const QString &verb, const QString &path,
                            const CallDetails::Attributes &attributes)
{
    CallDetails::Attributes extended = attributes;
    extended.headers.insert(QString::fromLatin1(apiKeyHeaderName()), m_apiKey);
    extended.headers.insert(QStringLiteral("limit"), QStringLiteral("25"));
    // Asked for once per call(), before any waiting. A resend goes through callSignal and not
    // through here, so it repeats the same token and the service can recognise a write it has
    // already carried out.
    const QByteArray writeToken = writeTokenForNewCall();
    if (!writeToken.isEmpty())
        extended.headers.rawHeaders.insert("Zotero-Write-Token", writeToken);
    ApiRequest::call(verb, path, extended);
}

CallDetails::Attributes ZoteroApiRequest::callAttributes(const QVariant &userData,
                                                         const QHash<QString, QVariant> &parameters,
                                                         const CallDetails::HttpHeaders &headers,
                                                         unsigned int acceptedStatus)
{
    CallDetails::Attributes attributes;
    attributes.parameters = parameters;
    attributes.userData = userData;
    attributes.headers = headers;
    // With 0 the list of expected statuses stays empty.
    if (acceptedStatus != 0)
        attributes.expectedStatuses.append(acceptedStatus);
    return attributes;
}

void ZoteroApiRequest::getResource(const QString &resource, const QVariant &userData,
                                   const QHash<QString, QVariant> &parameters)
{
    call(QStringLiteral("get"), createQueryPath(resource), callAttributes(userData, parameters));
}

QUrl ZoteroApiRequest::createRequestUrl(const QString &path) const
{
    return ZoteroApiQueryFactory::createRequestUrl(path);
}

QNetworkRequest ZoteroApiRequest::createRequest(const QUrl &url, const QString &verb,
                                                const QHash<QString, QVariant> &parameters)
{
    return ZoteroApiQueryFactory::createRequest(url, verb, parameters);
}

void ZoteroApiRequest::onCall(CallDetails::Pointer callDetails)
{
    // Never more than the longest wait allowed: a timer takes an int.
    const int wait = int(qMin(RequestPacing::waitFor(m_apiKey), MaxWaitSeconds * 1000));
    if (wait > 0) {
        // The timer leads back into onCall, not straight to the base class, because another reply
        // may have extended the wait meanwhile. With this as context, the timer does nothing once
        // the request is destroyed. The cap of 3600 * 1000 ms fits an int.
        QTimer::singleShot(wait, this, [this, callDetails] { onCall(callDetails); });
        return;
    }
    ApiRequest::onCall(callDetails);
}

bool ZoteroApiRequest::resendLater(const NetworkReply::Pointer &reply,
                                   const CallDetails::Pointer &call)
{
    const int status = reply->httpStatus();
    if (!call || (status != 429 && status != 503))
        return false;
    const qint64 seconds = pacingSeconds(reply, "Retry-After");
    const int resends = call->property(ZoteroResendsProperty).toInt();
    // A Retry-After of 0 still allows a resend; only an absent or unreadable one (-1) does not. An
    // unset property reads as 0, so counts 0, 1 and 2 pass and 3 is refused: a call goes out four
    // times at most.
    if (seconds < 0 || resends >= MaxResends)
        return false;
    call->setProperty(ZoteroResendsProperty, resends + 1);
    // The wait is kept under the key, not for this call alone, and is in place when the queued
    // onCall looks it up.
    RequestPacing::holdOff(m_apiKey, seconds * 1000);
    emit retried(resends + 1);
    // The call keeps its attributes, its write token among them.
    emit callSignal(call);
    return true;
}

void ZoteroApiRequest::replyFinished()
{
    auto *finishedReply = qobject_cast<NetworkReply *>(sender());
    if (!finishedReply)
        return;
    const NetworkReply::Pointer reply(finishedReply);
    const CallDetails::Pointer call = replyFinishedCleanup(reply);
    QNetworkReply *internal = reply->internalReply();
    const QUrl url = internal ? internal->request().url() : reply->originalRequest().url();
    const int status = reply->httpStatus();
    // The body is read out once here; the log and handleReply both work from this copy.
    QIODevice *content = reply->content();
    // An aborted reply has no open body.
    const QByteArray body = content && content->isOpen() ? content->readAll() : QByteArray();

    // Backoff counts with any status, Retry-After only with 429 or 503. An absent header is -1 and
    // so drops out of the maximum: a Backoff of 10 alone gives 10.
    const qint64 backoff = pacingSeconds(reply, "Backoff");
    const qint64 retryAfter
            = status == 429 || status == 503 ? pacingSeconds(reply, "Retry-After") : -1;
    const qint64 longestWait = qMax(backoff, retryAfter);
    // Exactly 3600 seconds is still waited out; 3601 ends here.
    if (longestWait > MaxWaitSeconds) {
        // Held to for so long the sync would seem to hang: it ends now, and
        // the wait is not kept, so the next pass starts afresh.
        reply->writeToVerboseLog(QStringLiteral("ZoteroAPI response:"), false, body);
        handleCallFailed(url,
                         ApiError(NetworkError(reply), ApiError::CommandFailed,
                                  waitTooLongMessage(longestWait)),
                         attributesFromNetworkReply(reply).userData);
        emit finished();
        return;
    }
    // This holds back later calls only; the reply at hand is still judged below, even when it
    // succeeded.
    if (backoff > 0)
        RequestPacing::holdOff(m_apiKey, backoff * 1000);

    const QString contentType
            = QString::fromLatin1(headersFromReply(reply)
                                          .value(Corvanta::CaseInsensitiveString("Content-Type"))
                                          .toByteArray());
    const auto writeLog = [&] {
        reply->writeToVerboseLog(QStringLiteral("ZoteroAPI response:"), isJson(contentType), body);
    };

    // Comes before the judging, since a call that will be sent again has neither failed nor
    // finished: no failure is reported and finished is not emitted.
    if (resendLater(reply, call)) {
        writeLog();
        return;
    }

    // A missing or unreadable version header ends up as 0, which never equals apiVersion().
    bool versionOk = false;
    int version = internal ? internal->rawHeader(apiVersionHeaderName()).trimmed().toInt(&versionOk)
                           : 0;
    if (!versionOk)
        version = 0;
    // Without an internal reply the error counts as unknown. redirectedElsewhere is false in that
    // case, so the branch below that reads internal->url() is not entered.
    const QNetworkReply::NetworkError error
            = internal ? internal->error() : QNetworkReply::UnknownNetworkError;
    const QVariant userData = attributesFromNetworkReply(reply).userData;

    // The order of these branches matters. Stopped, refused and redirected answers may lack the
    // version header, so they are sorted out before the version check, whose message would
    // otherwise hide the real cause.
    if (reply->hitLimit()) {
        // A limit names itself and the host: the user can tell a slow or
        // odd server from a broken sync. It may have come before any header.
        handleCallFailed(
                url,
                ApiError(
                        NetworkError(reply), ApiError::CommandFailed,
                        tr("The Zotero server's answer was stopped: %1").arg(reply->bodyRefusal())),
                userData);
    } else if (!reply->bodyRefusal().isEmpty() || error == QNetworkReply::InsecureRedirectError
               || error == QNetworkReply::ProtocolUnknownError) {
        // A packed answer that does not unpack, a redirect to an address
        // that is no secure web one: the refusal says which.
        handleCallFailed(
                url,
                ApiError(NetworkError(reply), ApiError::CommandFailed,
                         tr("The Zotero server's answer was refused: %1")
                                 .arg(reply->bodyRefusal().isEmpty() ? reply->errorString()
                                                                     : reply->bodyRefusal())),
                userData);
    } else if (NetworkReply::isRedirectStatus(status)) {
        handleCallFailed(url,
                         ApiError(NetworkError(reply), ApiError::CommandFailed,
                                  tr("The Zotero server answered with a redirect (%1) that this "
                                     "program does not follow")
                                          .arg(status)),
                         userData);
    } else if (error != QNetworkReply::NoError && error != QNetworkReply::OperationCanceledError
               && redirectedElsewhere(reply)) {
        // Another server's refusal is no sign of the key's permissions.
        handleCallFailed(
                url,
                ApiError(NetworkError(reply), ApiError::CommandFailed,
                         tr("%1, where the Zotero server sent the request, answered %2")
                                 .arg(internal->url().host())
                                 .arg(status > 0 ? QString::number(status) : reply->errorString())),
                userData);
    } else if (version != apiVersion()) {
        // Error replies must pass this check too: a 403 without the version header is reported as
        // a mismatch, not as a failed authentication.
        handleCallFailed(url,
                         ApiError(NetworkError(reply), ApiError::CommandFailed,
                                  tr("Zotero API version mismatch. Returned: %1 Expected: %2")
                                          .arg(version)
                                          .arg(apiVersion())),
                         userData);
    } else if (error == QNetworkReply::NoError) {
        // NoError covers more than 200, such as 201 or 204, so the status is handed on with the
        // body.
        handleReply(reply, url, static_cast<unsigned int>(status), body);
    } else if (error == QNetworkReply::AuthenticationRequiredError
               || error == QNetworkReply::ContentAccessDenied) {
        // Qt reports 401 and 403 as these two errors. They get AuthFailed, which sets a rejected
        // key apart from the CommandFailed of the other branches.
        handleCallFailed(url,
                         ApiError(NetworkError(reply), ApiError::AuthFailed,
                                  tr("ZoteroAPI authentication failed")),
                         userData);
    } else if (error != QNetworkReply::OperationCanceledError) {
        // A cancelled call that gets this far reports no failure, but finished still follows.
        handleCallFailed(url,
                         ApiError(NetworkError(reply), ApiError::CommandFailed,
                                  tr("ZoteroAPI unexpected response")),
                         userData);
    }
    emit finished();
    writeLog();
}

#include "moc_ZoteroApiRequest.cpp"
