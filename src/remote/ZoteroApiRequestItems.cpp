/*
 * Lists and creates items and makes the two form posts that surround a file upload. Calls are
 * tagged with a CallType, and the handlers use that tag to choose the signal for the answer. The
 * listing goes through getResource(), item creation through postJson(), and both file calls
 * through postFileForm(), which differ there only in tag and accepted status. The three posts run
 * under the write mark and so carry a write token.
 */
#include "remote/ZoteroApiRequestItems.h"

ZoteroApiRequestItems::ZoteroApiRequestItems(QNetworkAccessManager *manager)
    : ZoteroApiWritableUserRequest(QStringLiteral("items"), apiVersion(), manager)
{
    // Runs once, on the first construction. The request types are registered next to the answer
    // types, so either can be an argument of a queued signal or slot call.
    static const bool registered = [] {
        qRegisterMetaType<ZoteroApiRequestItems::CallType>("ZoteroApiRequestItems::CallType");
        qRegisterMetaType<ZoteroApiItemList>("ZoteroApiItemList");
        qRegisterMetaType<ZoteroApiCreateItems>("ZoteroApiCreateItems");
        qRegisterMetaType<ZoteroApiMultiCreateItemResponse>("ZoteroApiMultiCreateItemResponse");
        qRegisterMetaType<ZoteroApiMultiCreateFileResponse>("ZoteroApiMultiCreateFileResponse");
        return true;
    }();
    Q_UNUSED(registered)
}

ZoteroApiRequestItems::~ZoteroApiRequestItems() = default;

void ZoteroApiRequestItems::getItems(int since, int includetrashed, int pageSize)
{
    // The flag is sent as a number, not as a word: getItems(12, 1) gives since=12 and
    // includeTrashed=1.
    QHash<QString, QVariant> parameters {
            {QStringLiteral("since"), QString::number(since)},
            {QStringLiteral("includeTrashed"), QString::number(includetrashed)}};
    // The service's own page size applies when the size is zero or negative, as "limit" is then
    // not sent.
    if (pageSize > 0)
        parameters.insert(QStringLiteral("limit"), QString::number(pageSize));
    getResource(QStringLiteral("items"), QVariant::fromValue(CallType::getItems), parameters);
}

void ZoteroApiRequestItems::postItems(ZoteroApiCreateItems items)
{
    postJson(QStringLiteral("items"), QVariant::fromValue(CallType::postItems),
             ZoteroApiCreateItems::toQVariant(items));
}

void ZoteroApiRequestItems::postFileUploadFinished(const QString &itemKey,
                                                   const QByteArray &encodedBody)
{
    // 204 is the HTTP status for success without content, so this call expects no body to parse.
    postFileForm(CallType::postFileUploadFinished, itemKey, encodedBody, 204);
}

void ZoteroApiRequestItems::postFileAuthorization(const QString &itemKey,
                                                  const QByteArray &encodedBody)
{
    // Unlike the finishing call, this one expects 200, because its answer has a body that
    // processCallResult() parses.
    postFileForm(CallType::postFileAuthorization, itemKey, encodedBody, 200);
}

void ZoteroApiRequestItems::postFileForm(CallType type, const QString &itemKey,
                                         const QByteArray &encodedBody, unsigned int acceptedStatus)
{
    CallDetails::HttpHeaders headers;
    // In HTTP, "*" here makes the request conditional on there being no current representation, so
    // an existing file is not replaced.
    headers.insert(QStringLiteral("If-None-Match"), QStringLiteral("*"));
    // The caller has already form-encoded the body, so the header must name that encoding.
    headers.insert(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/x-www-form-urlencoded"));
    // The body under the empty name is sent as it is, empty or not.
    const QHash<QString, QVariant> body {{QString(), encodedBody}};
    // The key goes into the path unescaped: key "ABCD2345" gives "items/ABCD2345/file", which
    // createQueryPath() then puts under the user's path.
    postUnderWriteMark(QStringLiteral("items/%1/file").arg(itemKey),
                       callAttributes(QVariant::fromValue(type), body, headers, acceptedStatus));
}

void ZoteroApiRequestItems::processCallResult(const QUrl &url, const QVariant &result,
                                              const ApiRequest::ReplyHeaders &replyHeaders,
                                              const QVariant &userData)
{
    Q_UNUSED(url)
    switch (CallType(callTypeOf<CallType>(userData))) {
    // Each case pairs the answer type with its own signals; a tag outside the enum emits nothing.
    case CallType::getItems:
        deliver<ZoteroApiItemList>(
                result, "ZoteroApiItemList", replyHeaders,
                [this](const auto &r, const auto &h) { emit getItemsResult(r, h); },
                [this](const ApiError &e) { emit getItemsFailed(e); });
        break;
    case CallType::postItems:
        deliver<ZoteroApiMultiCreateItemResponse>(
                result, "ZoteroApiMultiCreateItemResponse", replyHeaders,
                [this](const auto &r, const auto &h) { emit postItemsResult(r, h); },
                [this](const ApiError &e) { emit postItemsFailed(e); });
        break;
    case CallType::postFileUploadFinished:
        // There is no JSON to convert here, so the raw bytes are passed on without deliver(), and
        // this case has no failure path of its own. Failures of this call come through
        // processCallFailed().
        emit postFileUploadFinishedResult(result.toByteArray(), replyHeaders);
        break;
    case CallType::postFileAuthorization:
        deliver<ZoteroApiMultiCreateFileResponse>(
                result, "ZoteroApiMultiCreateFileResponse", replyHeaders,
                [this](const auto &r, const auto &h) { emit postFileAuthorizationResult(r, h); },
                [this](const ApiError &e) { emit postFileAuthorizationFailed(e); });
        break;
    }
}

void ZoteroApiRequestItems::processCallFailed(const QUrl &url, const ApiError &apiError,
                                              const QVariant &userData)
{
    Q_UNUSED(url)
    switch (CallType(callTypeOf<CallType>(userData))) {
    // The error is passed on unchanged; only the signal depends on the tag.
    case CallType::getItems:
        emit getItemsFailed(apiError);
        break;
    case CallType::postItems:
        emit postItemsFailed(apiError);
        break;
    case CallType::postFileUploadFinished:
        emit postFileUploadFinishedFailed(apiError);
        break;
    case CallType::postFileAuthorization:
        emit postFileAuthorizationFailed(apiError);
        break;
    }
}

#include "moc_ZoteroApiRequestItems.cpp"
