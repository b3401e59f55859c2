#include "remote/ApiRequest.h"

#include <QBuffer>
#include <QRegExp>
#include <QUrlQuery>

#include "libCorvanta/FatalError.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "network/NetworkAccess.h"
#include "network/NetworkLogRedaction.h"
#include "shared/diagnostics/Profiler.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/SecureHash.h"

namespace {

// Where a call's attributes ride on its request, to come back with the reply.
const QNetworkRequest::Attribute CallAttributesAttribute
        = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

void registerCallAttributesType()
{
    static const int id = qRegisterMetaType<CallDetails::Attributes>("CallDetails::Attributes");
    Q_UNUSED(id)
}

// A QString value up to its first NUL character, as a form value.
QString formValueText(const QVariant &value)
{
    QString text = value.toString();
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

} // namespace

ApiRequest::ApiRequest(QNetworkAccessManager *manager)
    : m_manager(manager ? manager : NetworkAccess::sharedNetworkAccess())
{
    static const bool registered = [] {
        qRegisterMetaType<CallDetails::Pointer>("CallDetails::Pointer");
        qRegisterMetaType<ApiError>("ApiError");
        qRegisterMetaType<ApiRequest::ReplyHeaders>("ApiRequest::ReplyHeaders");
        return true;
    }();
    Q_UNUSED(registered)
}

ApiRequest::~ApiRequest()
{
    // Replies of calls still running go with this object; they must not
    // report their end into a request that is half destroyed.
    for (const QList<QMetaObject::Connection> &connections : qAsConst(m_replyConnections)) {
        for (const QMetaObject::Connection &connection : connections)
            disconnect(connection);
    }
}

void ApiRequest::call(const QString &method, const QString &path,
                      const CallDetails::Attributes &attributes)
{
    CallDetails::Pointer details = CallDetails::create();
    details->method = method;
    details->path = path;
    details->attributes = attributes;
    details->attributes.parameters = filterOutEmptyParameters(attributes.parameters);
    // No lock here: a listener may record calls while this object holds
    // it for a delivery, and then inherits that call's tag.
    if (m_originatingObject)
        details->originatingObject = m_originatingObject;
    m_pendingCalls.append(details);
    if (!m_firstCall)
        m_firstCall = details;
    m_refreshRetryCount = 0;
    m_timeoutRetryCount = 0;
    retryLastCall();
}

void ApiRequest::retryLastCall()
{
    const int retries = m_refreshRetryCount + m_timeoutRetryCount;
    if (retries != 0)
        emit retried(retries);
    while (!m_pendingCalls.isEmpty())
        emit callSignal(m_pendingCalls.takeFirst());
}

QHash<QString, QVariant>
ApiRequest::filterOutEmptyParameters(const QHash<QString, QVariant> &parameters)
{
    QHash<QString, QVariant> result;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        if (it.key().isEmpty() || !it.value().toString().isEmpty())
            result.insert(it.key(), it.value());
    }
    return result;
}

bool ApiRequest::isJson(const QString &contentType)
{
    return contentType == QLatin1String("application/json")
            || contentType.endsWith(QLatin1String("json"));
}

QString ApiRequest::anonymizeIdsInPath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts) {
        bool isUuid = false;
        const Corvanta::Uuid uuid = Corvanta::Uuid::fromString(part, &isUuid);
        bool isNumber = false;
        const qulonglong number = part.toULongLong(&isNumber);
        if (isUuid && !uuid.isNull())
            part = QStringLiteral("{uuid}");
        else if (SecureHash::isValidSha1(part))
            part = QStringLiteral("{sha1}");
        else if (isNumber && number != 0)
            part = QStringLiteral("{id}");
    }
    return parts.join(QLatin1Char('/'));
}

QUrl ApiRequest::extractNextFromLinkHeader(const QString &linkHeader)
{
    QRegExp pattern(QStringLiteral("<(https:\\/\\/[^>]+)>; rel=\"next\""), Qt::CaseSensitive);
    pattern.setMinimal(true);
    if (pattern.indexIn(linkHeader) < 0)
        return QUrl();
    return QUrl(pattern.cap(1), QUrl::TolerantMode);
}

ApiRequest::ReplyHeaders ApiRequest::headersFromReply(const NetworkReply::Pointer &reply)
{
    ReplyHeaders headers;
    if (!reply)
        return headers;
    const auto pairs = reply->rawHeaderPairs();
    for (const auto &pair : pairs) {
        const Corvanta::CaseInsensitiveString name(QString::fromLatin1(pair.first));
        // A later pair of the same name replaces the earlier one, name and all.
        headers.remove(name);
        headers.insert(name, QVariant(pair.second));
    }
    return headers;
}

CallDetails::Attributes ApiRequest::attributesFromNetworkReply(const NetworkReply::Pointer &reply)
{
    return attributesFromQNetworkReply(reply ? reply->internalReply() : nullptr);
}

CallDetails::Attributes ApiRequest::attributesFromQNetworkReply(QNetworkReply *reply)
{
    registerCallAttributesType();
    if (!reply)
        return CallDetails::Attributes();
    QVariant stored = reply->request().attribute(CallAttributesAttribute);
    if (stored.canConvert<CallDetails::Attributes>())
        return stored.value<CallDetails::Attributes>();
    return CallDetails::Attributes();
}

QByteArray ApiRequest::encodeForm(const FormItems &items)
{
    QByteArray body;
    for (const auto &item : items) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return body;
}

void ApiRequest::onCall(CallDetails::Pointer callDetails)
{
    const QUrl url = createRequestUrl(callDetails->path);
    m_canceled = false;
    QNetworkRequest request
            = createRequest(url, callDetails->method, callDetails->attributes.parameters);
    request.setOriginatingObject(callDetails.data());
    LOG_VERBOSE << QStringLiteral("Sending API %1 request to:").arg(callDetails->method)
                << NetworkLogRedaction::redactUrl(request.url());
    registerCallAttributesType();
    request.setAttribute(CallAttributesAttribute, QVariant::fromValue(callDetails->attributes));
    callDetails->attributes.headers.writeHeadersTo(request);
    // The wrapper takes the body as it comes, into a file or into memory.
    NetworkReply::setReadBuffer(&request, NetworkReply::BodyReadBufferBytes);

    const QString &method = callDetails->method;
    const QHash<QString, QVariant> &parameters = callDetails->attributes.parameters;
    QNetworkReply *reply = nullptr;
    if (method == QLatin1String("get")) {
        reply = m_manager->get(request);
    } else if (method == QLatin1String("delete")) {
        reply = m_manager->deleteResource(request);
    } else if (method == QLatin1String("post") || method == QLatin1String("put")
               || method == QLatin1String("patch")) {
        if (!request.hasRawHeader("Content-Type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QStringLiteral("application/x-www-form-urlencoded"));
        QByteArray body;
        if (parameters.size() == 1 && parameters.constBegin().key().isEmpty()) {
            const QVariant value = parameters.constBegin().value();
            if (value.type() == QVariant::String) {
                body = value.toString().toUtf8();
                LOG_VERBOSE << "POST param:" << NetworkLogRedaction::redactText(value.toString());
            } else {
                body = value.toByteArray();
            }
        } else {
            FormItems items;
            for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
                const QString value = formValueText(it.value());
                items.append({it.key(), value});
                LOG_VERBOSE << "POST param:" << it.key()
                            << (NetworkLogRedaction::isSecretName(it.key())
                                        ? NetworkLogRedaction::mark()
                                        : value);
            }
            body = encodeForm(items);
        }
        if (method == QLatin1String("post")) {
            reply = m_manager->post(request, body);
        } else if (method == QLatin1String("put")) {
            reply = m_manager->put(request, body);
        } else {
            auto *buffer = new QBuffer;
            buffer->setData(body);
            buffer->open(QIODevice::ReadOnly);
            reply = m_manager->sendCustomRequest(request, "PATCH", buffer);
            buffer->setParent(reply);
        }
    } else {
        FatalError::fail(QStringLiteral("OAPI request attempted with unsupported method type"));
    }

    const NetworkReply::Pointer wrapped = NetworkReply::create(reply);
    if (callDetails->attributes.limits.hasValue())
        wrapped->setLimits(callDetails->attributes.limits.value());
    if (!callDetails->attributes.bodyFile.isEmpty())
        wrapped->writeBodyTo(callDetails->attributes.bodyFile, callDetails->attributes.bodyLimit);
    callDetails->reply = wrapped;
    m_runningCalls.append(callDetails);
    replyStarted(wrapped);
}

void ApiRequest::replyStarted(const NetworkReply::Pointer &reply)
{
    const QString name = QStringLiteral("oapi-call:%1:%2")
                                 .arg(NetworkAccess::operationString(reply->operation()),
                                      anonymizeIdsInPath(reply->internalReply()->url().path(
                                              QUrl::FullyDecoded)));
    reply->setProfilingToken(Profiler::global()->start(name));

    if (m_replyConnections.contains(reply->requestId()))
        return;
    NetworkReply *raw = reply.data();
    QList<QMetaObject::Connection> connections;
    connections << connect(raw, &NetworkReply::finished, this, &ApiRequest::replyFinished);
    connections << connect(raw, &QObject::destroyed, this, &ApiRequest::replyDestroyed);
    connections << connect(raw, &NetworkReply::downloadProgress, this,
                           &ApiRequest::downloadProgress);
    connections << connect(raw, &NetworkReply::uploadProgress, this, &ApiRequest::uploadProgress);
    m_replyConnections.insert(reply->requestId(), connections);
    m_replyRequestIds.insert(raw, reply->requestId());
}

CallDetails::Pointer ApiRequest::runningCallFor(const QObject *reply) const
{
    for (const CallDetails::Pointer &call : m_runningCalls) {
        if (call->reply && call->reply.data() == reply)
            return call;
    }
    return CallDetails::Pointer();
}

CallDetails::Pointer ApiRequest::replyFinishedCleanup(const NetworkReply::Pointer &reply)
{
    CallDetails::Pointer result;
    for (int i = m_runningCalls.size() - 1; i >= 0; --i) {
        const CallDetails::Pointer call = m_runningCalls.at(i);
        if (call->reply != reply)
            continue;
        reply->setOriginatingObject(call->originatingObject);
        result = call;
        m_runningCalls.removeAt(i);
    }
    if (reply && reply->profilingToken())
        Profiler::global()->end(reply->profilingToken().value());
    return result;
}

void ApiRequest::handleReply(const NetworkReply::Pointer &reply, const QUrl &url,
                             unsigned int status, const QByteArray &data)
{
    const CallDetails::Attributes attributes = attributesFromNetworkReply(reply);
    const bool success = attributes.expectedStatuses.isEmpty()
            ? status == 200
            : attributes.expectedStatuses.contains(status);

    const DeliveryScope scope(this, reply->originatingObject());
    if (success) {
        const ReplyHeaders headers = headersFromReply(reply);
        const QString contentType = QString::fromLatin1(
                headers.value(Corvanta::CaseInsensitiveString("Content-Type")).toByteArray());
        if (!reply->bodyFile().isEmpty())
            handleCallResult(url, QVariant(reply->bodyFile()), headers, attributes.userData);
        else if (isJson(contentType) && !attributes.rawResult)
            parseReply(reply, url, data, headers, attributes);
        else
            handleCallResult(url, QVariant(data), headers, attributes.userData);
    } else {
        ApiError::Error type = ApiError::UnknownError;
        switch (status) {
        case 401:
            type = ApiError::AuthFailed;
            break;
        case 404:
            type = ApiError::ResourceNotFound;
            break;
        case 500:
            type = ApiError::ServerError;
            break;
        case 503:
        case 504:
            type = ApiError::ServiceUnavailable;
            break;
        default:
            break;
        }
        handleCallFailed(url, ApiError(NetworkError(reply), type, QString()), attributes.userData);
    }
}

ApiRequest::DeliveryScope::DeliveryScope(ApiRequest *request, QObject *originatingObject)
    : m_request(request)
{
    m_request->m_lock.lockForWrite();
    m_previous = m_request->m_originatingObject;
    m_request->m_originatingObject = originatingObject;
}

ApiRequest::DeliveryScope::~DeliveryScope()
{
    m_request->m_originatingObject = m_previous;
    m_request->m_lock.unlock();
}

void ApiRequest::parseReply(const NetworkReply::Pointer &reply, const QUrl &url,
                            const QByteArray &data, const ApiRequest::ReplyHeaders &headers,
                            const CallDetails::Attributes &attributes)
{
    const QVariant &userData = attributes.userData;
    bool ok = false;
    QVariant parsed;
    if (attributes.jsonReader) {
        parsed = attributes.jsonReader(data, &ok);
    } else {
        parsed = JsonUtils::parse(data, &ok);
    }
    // The parser's words and place tell a cut-off answer from a page of HTML.
    if (!ok && !data.isEmpty())
        handleCallFailed(url,
                         ApiError(NetworkError(reply), ApiError::CLIENTPARSEFAILED,
                                  JsonUtils::parseErrorText(data)),
                         userData);
    else
        handleCallResult(url, parsed, headers, userData);
}

void ApiRequest::handleCallResult(const QUrl &url, const QVariant &result,
                                  const ApiRequest::ReplyHeaders &replyHeaders,
                                  const QVariant &userData)
{
    emit callResult(url, result, replyHeaders, userData);
    processCallResult(url, result, replyHeaders, userData);
}

void ApiRequest::handleCallFailed(const QUrl &url, const ApiError &apiError,
                                  const QVariant &userData)
{
    emit callFailed(url, apiError, userData);
    processCallFailed(url, apiError, userData);
}

void ApiRequest::disconnectConnectionsToNetworkReply(int requestId)
{
    const QList<QMetaObject::Connection> connections = m_replyConnections.take(requestId);
    for (auto it = m_replyRequestIds.begin(); it != m_replyRequestIds.end();) {
        if (it.value() == requestId)
            it = m_replyRequestIds.erase(it);
        else
            ++it;
    }
    for (const QMetaObject::Connection &connection : connections)
        disconnect(connection);
}

void ApiRequest::replyDestroyed(QObject *obj)
{
    // The reply is gone: compare addresses only.
    if (m_replyRequestIds.contains(obj))
        disconnectConnectionsToNetworkReply(m_replyRequestIds.value(obj));
    for (int i = m_runningCalls.size() - 1; i >= 0; --i) {
        if (m_runningCalls.at(i)->reply.data() == obj)
            m_runningCalls.removeAt(i);
    }
}

#include "moc_ApiRequest.cpp"
