/*
 * Runs web API calls under the process-wide session and decides what each reply leads to. A call
 * that finds no usable token waits in m_pendingCalls while the shared OAuth2Authentication client
 * renews it; the client's answer then either retries or fails the waiting calls. When a reply
 * ends, a 401 or 504 puts its call back into that queue a limited number of times, while other
 * errors become an ApiError for handleCallFailed. Handlers run inside a DeliveryScope that carries
 * the call's originating object.
 */
#include "remote/OpenApiRequest.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QTimer>

#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/StringUtils.h"
#include "remote/ApplicationOAuth2.h"
#include "remote/OpenApiQueryFactory.h"
#include "shared/account/OAuth2Session.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/Singleton.h"

namespace {

// Both limits are compared with counters kept on the object, so calls made through one object
// share the allowance. With the refresh counter at 5, the next 401 is reported as an error.
const int MaxRefreshRetries = 5;
const int MaxTimeoutRetries = 2;
const int TimeoutRetryDelayMs = 200;
// How much of an error answer written to a file is read for its message.
const qint64 OpenApiErrorTextBytes = 64 * 1024;

// The server's own message of an error answer: "message", else "error" of
// a JSON object, else the body as text.
QString serverMessage(const QByteArray &data)
{
    bool ok = false;
    const QVariant parsed = JsonUtils::parse(data, &ok);
    if (ok && parsed.type() == QVariant::Map) {
        const QVariantMap map = parsed.toMap();
        // A key that is present wins even when its value gives no text: an empty "message" beside
        // a filled "error" yields an empty string.
        if (map.contains(QStringLiteral("message")))
            return map.value(QStringLiteral("message")).toString();
        if (map.contains(QStringLiteral("error")))
            return map.value(QStringLiteral("error")).toString();
    }
    // Text ends at the first NUL byte, so "abc", NUL, "def" reads as "abc".
    const int nul = data.indexOf('\0');
    return StringUtils::fromUtf8(nul >= 0 ? data.left(nul) : data);
}

} // namespace

OpenApiRequest::OpenApiRequest(const QString &resourceName, int pathKind,
                               QNetworkAccessManager *manager)
    : ApiRequest(manager)
    , m_resourceName(resourceName)
    , m_pathKind(pathKind)
{
    // Direct, so that the handler runs while the manager is still emitting and can read the reply
    // it was given.
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &OpenApiRequest::authenticationRequired, Qt::DirectConnection);
    connect(this, &OpenApiRequest::resetAccessTokenRefresh, this,
            &OpenApiRequest::resetAccessTokenRefreshRequest, Qt::DirectConnection);
    // Queued, so the call is started from the event loop and not inside the emission; the code
    // that made the call has a chance to go on first.
    connect(this, &ApiRequest::callSignal, this, &OpenApiRequest::onCall, Qt::QueuedConnection);
}

OpenApiRequest::~OpenApiRequest()
{
    // The replies are disconnected before they are cancelled below, otherwise a cancelled reply
    // could call back into an object that is being destroyed.
    const QList<int> requestIds = m_replyConnections.keys();
    for (int requestId : requestIds)
        disconnectConnectionsToNetworkReply(requestId);
    m_originatingObject = nullptr;
    resetAccessTokenRefreshRequest();
    m_pendingCalls.clear();
    const QList<CallDetails::Pointer> running = m_runningCalls;
    m_runningCalls.clear();
    for (const CallDetails::Pointer &call : running) {
        if (call->reply)
            call->reply->cancel();
        call->reply.reset();
    }
}

// With the resource "documents" and the path "42", kind 1 gives "/oapi/documents/42/" and kind 2
// gives "/documents/42/". An empty path already leaves a slash at the end, so no second one is
// added; any other kind gives just "/". Both parts are filled in by one arg call, so a "%2" inside
// the resource name is not replaced.
QString OpenApiRequest::createQueryPath(const QString &path) const
{
    QString result;
    if (m_pathKind == 2)
        result = QStringLiteral("/%1/%2").arg(m_resourceName, path);
    else if (m_pathKind == 1)
        result = QStringLiteral("/oapi/%1/%2").arg(m_resourceName, path);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QUrl OpenApiRequest::createRequestUrl(const QString &path) const
{
    return OpenApiQueryFactory::createRequestUrl(&ApplicationOAuth2::session(), path);
}

QNetworkRequest OpenApiRequest::createRequest(const QUrl &url, const QString &method,
                                              const QHash<QString, QVariant> &parameters)
{
    // m_sessionIdentifier changes only when the request carries the token; refreshAccessToken
    // compares it later to notice that the session was replaced.
    return OpenApiQueryFactory::createRequest(url, method, parameters,
                                              &ApplicationOAuth2::session(), m_sessionIdentifier);
}

bool OpenApiRequest::isRunning() const
{
    // A renewal counts as running, since calls may be waiting for it without having a reply of
    // their own.
    return !m_runningCalls.isEmpty() || m_refreshing;
}

bool OpenApiRequest::isTokenAvailable() const
{
    // While the client is renewing, the stored token is about to be replaced, so calls wait even
    // though it is not empty.
    return !ApplicationOAuth2::session().accessToken().isEmpty()
            && !Singleton<OAuth2Authentication>::instance()->isRunning();
}

void OpenApiRequest::setOriginatingObject(QObject *object)
{
    // The write lock stays held after the return, until clearOriginatingObjectLock releases it, so
    // the two calls must be paired. Events are processed while waiting, which means other slots
    // can run inside this call.
    while (!m_lock.tryLockForWrite())
        QCoreApplication::processEvents();
    m_originatingObject = object;
}

void OpenApiRequest::clearOriginatingObjectLock()
{
    m_originatingObject = nullptr;
    m_lock.unlock();
}

QObject *OpenApiRequest::originatingObject() const
{
    return m_originatingObject;
}

// An expected status only keeps the error out of the log; handleApiError still delivers it to the
// handler.
void OpenApiRequest::addExpectedStatus(int status)
{
    if (!m_expectedErrorStatuses.contains(status))
        m_expectedErrorStatuses.append(status);
}

void OpenApiRequest::onCall(CallDetails::Pointer params)
{
    if (isTokenAvailable()) {
        ApiRequest::onCall(params);
        return;
    }
    // Queued before the renewal starts, so that an answer arriving at once finds the call. When a
    // renewal is already under way, its answer serves this call too.
    m_pendingCalls.append(params);
    if (!m_refreshing)
        refreshAccessToken();
}

void OpenApiRequest::refreshAccessToken()
{
    const QUuid current = ApplicationOAuth2::session().identifier();
    if (!m_sessionIdentifier.isNull() && m_sessionIdentifier != current) {
        // Another sign-in replaced the session: its token may serve already.
        m_sessionIdentifier = current;
        retryLastCall();
    }
    if (m_refreshing)
        return;
    OAuth2Authentication *client = Singleton<OAuth2Authentication>::instance();
    // Connected once per renewal and before it starts: a second set of connections would run each
    // slot twice, and a later one could miss an answer given within renewAccessToken.
    if (m_refreshConnections.isEmpty()) {
        m_refreshConnections << connect(client, &OAuth2Authentication::validCredentials, this,
                                        &OpenApiRequest::accessTokenRefreshSucceeded,
                                        Qt::DirectConnection)
                             << connect(client, &OAuth2Authentication::invalidCredentials, this,
                                        &OpenApiRequest::accessTokenRefreshFailed,
                                        Qt::DirectConnection)
                             << connect(client, &OAuth2Authentication::networkProblem, this,
                                        &OpenApiRequest::networkProblem, Qt::DirectConnection);
    }
    client->renewAccessToken();
    // Taken from the client after the call, because a renewal that is already over leaves nothing
    // to wait for.
    m_refreshing = client->isRunning();
}

void OpenApiRequest::accessTokenRefreshSucceeded(
        const OAuth2Authentication::OAuth2Tokens &oAuth2Tokens)
{
    OAuth2Session &session = ApplicationOAuth2::session();
    // The tokens are stored before the retry because createRequest reads the session's access
    // token. The refresh state is also reset first, so that a retry needing another renewal is not
    // held back by the old flag.
    session.setAccessToken(oAuth2Tokens.accessToken);
    session.setRefreshToken(oAuth2Tokens.refreshToken);
    emit resetAccessTokenRefresh();
    retryLastCall();
}

void OpenApiRequest::accessTokenRefreshFailed(const ApiError &error)
{
    emit resetAccessTokenRefresh();
    ApiError failure = error;
    // Whatever type the client reported, the callers see AuthFailed; the rest of the error is
    // kept.
    failure.setErrorType(ApiError::AuthFailed);
    failPendingCalls(failure);
}

void OpenApiRequest::networkProblem(QNetworkReply::NetworkError error, const QString &errorString)
{
    Q_UNUSED(error)
    emit resetAccessTokenRefresh();
    // Reported apart from AuthFailed, so a handler can tell an unreachable service from refused
    // credentials.
    failPendingCalls(ApiError(ApiError::ServiceUnavailable, errorString));
}

void OpenApiRequest::failPendingCalls(const ApiError &error)
{
    while (!m_pendingCalls.isEmpty()) {
        // Taken out before its handler runs, so a handler that leads back here cannot have the
        // same call reported twice. The URL passed is empty, even for a call that was sent earlier
        // and got a 401.
        const CallDetails::Pointer call = m_pendingCalls.takeFirst();
        const DeliveryScope scope(this, call->originatingObject);
        handleCallFailed(QUrl(), error, call->attributes.userData);
    }
    emit finished();
}

void OpenApiRequest::resetAccessTokenRefreshRequest()
{
    // With nothing connected the loop does nothing, so this may run more than once for one
    // renewal.
    for (const QMetaObject::Connection &connection : qAsConst(m_refreshConnections))
        disconnect(connection);
    m_refreshConnections.clear();
    m_refreshing = false;
}

void OpenApiRequest::replyFinished()
{
    auto *finishedReply = qobject_cast<NetworkReply *>(sender());
    if (!finishedReply)
        return;
    const NetworkReply::Pointer reply(finishedReply);
    // The call can be null; a 401 or 504 is then reported instead of retried, as there is nothing
    // to queue again.
    const CallDetails::Pointer call = replyFinishedCleanup(reply);
    const QUrl url = reply->originalRequest().url();
    const int status = reply->httpStatus();
    QByteArray body;
    if (reply->bodyFile().isEmpty()) {
        QIODevice *content = reply->content();
        // A reply ended at a limit has no open body.
        body = content && content->isOpen() ? content->readAll() : QByteArray();
    } else if (reply->hadError() && reply->bodyRefusal().isEmpty()) {
        // The body went to its file; an error answer's text is at its start.
        body = reply->bodyFileStart(OpenApiErrorTextBytes);
    }

    // Tested first, because such a reply also ends with an error and would otherwise enter the
    // retry branches.
    if (m_credentialRequests.remove(reply->requestId())) {
        // Reported when the server asked for credentials.
        emit finished();
    } else if (!reply->hadError()) {
        handleReply(reply, url, static_cast<unsigned int>(status), body);
        emit finished();
    } else if (status == 401 && call && m_refreshRetryCount < MaxRefreshRetries) {
        // No finished signal in this branch or the next: the call is not over, only waiting for
        // its next attempt.
        ++m_refreshRetryCount;
        m_pendingCalls.append(call);
        refreshAccessToken();
    } else if (status == 504 && call && m_timeoutRetryCount < MaxTimeoutRetries) {
        // Starting from a count of 0, the first two 504 answers are each retried after 200 ms and
        // the third is reported.
        ++m_timeoutRetryCount;
        m_pendingCalls.append(call);
        QTimer::singleShot(TimeoutRetryDelayMs, this, &OpenApiRequest::retryLastCall);
    } else {
        // A cancelled reply skips the error handler but still leads to finished.
        if (reply->internalReply()
            && reply->internalReply()->error() != QNetworkReply::OperationCanceledError)
            handleApiError(reply, body);
        emit finished();
    }

    const QString contentType
            = QString::fromLatin1(headersFromReply(reply)
                                          .value(Corvanta::CaseInsensitiveString("Content-Type"))
                                          .toByteArray());
    reply->writeToVerboseLog(QStringLiteral("OpenAPI response"), isJson(contentType), body);
}

void OpenApiRequest::handleApiError(const NetworkReply::Pointer &reply, const QByteArray &data)
{
    QString message = serverMessage(data);
    // A redirect the network layer would not follow, or a body it refused,
    // has no message of the server's: its own reason is the one to show.
    const bool unfollowedRedirect = reply->httpStatus() >= 300 && reply->httpStatus() < 400;
    if (message.isEmpty() && (unfollowedRedirect || !reply->bodyRefusal().isEmpty()))
        message = reply->errorString();
    ApiError error(NetworkError(reply), ApiError::CommandFailed, message);
    const QByteArray traceId = reply->internalReply()
            ? reply->internalReply()->rawHeader("X-Corvanta-Trace-Id")
            : QByteArray();
    if (!traceId.isEmpty())
        error.setTraceId(StringUtils::fromUtf8(traceId));

    const int status = reply->httpStatus();
    const QUrl url = reply->originalRequest().url();
    // A status of 0 means that no HTTP answer came, so there is no status to log, only the
    // response itself.
    if (!m_expectedErrorStatuses.contains(status)) {
        if (status != 0)
            LOG << NetworkError::abbreviatedPathAndQuery(url) << "Status" << status << "Trace ID"
                << error.traceId();
        reply->logResponse(data);
    }

    const DeliveryScope scope(this, reply->originatingObject());
    handleCallFailed(url, error, attributesFromNetworkReply(reply).userData);
}

void OpenApiRequest::authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    Q_UNUSED(authenticator) // left unfilled: no credentials are sent
    if (!reply)
        return;
    // The manager is shared: only this object's own calls are its to report.
    CallDetails::Pointer call;
    // Stays without a match when the reply belongs to another object on the same manager.
    for (const CallDetails::Pointer &running : qAsConst(m_runningCalls)) {
        if (running->reply && running->reply->isSame(reply))
            call = running;
    }
    if (!call)
        return;
    const CallDetails::Attributes attributes = attributesFromQNetworkReply(reply);
    const QUrl url = reply->request().url();
    reply->readAll();
    // Reported once: the reply's end is not handled again as a 401.
    m_credentialRequests.insert(call->reply->requestId());

    // Delivered at once as AuthFailed, without the token renewal that a plain 401 goes through.
    const DeliveryScope scope(this, call->originatingObject);
    handleCallFailed(url, ApiError(NetworkError(reply), ApiError::AuthFailed, QString()),
                     attributes.userData);
}

void OpenApiRequest::cancel()
{
    // The loop works on a copy and the member is emptied first, so code reached from here already
    // finds no running calls.
    const QList<CallDetails::Pointer> running = m_runningCalls;
    m_runningCalls.clear();
    for (const CallDetails::Pointer &call : running) {
        if (!call->reply)
            continue;
        // Disconnected before the cancel, so that the ending reply does not reach replyFinished
        // and emit finished as well.
        disconnectConnectionsToNetworkReply(call->reply->requestId());
        call->reply->cancel();
        call->reply.reset();
    }
    emit resetAccessTokenRefresh();
    // Set before the signal, so that slots connected to canceled already see the flag.
    m_canceled = true;
    emit canceled();
}

#include "moc_OpenApiRequest.cpp"
