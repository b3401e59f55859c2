/*
 * Sends the calls that list and create collections and turns their answers into typed signals. A
 * slot tags its call with a CallType in the user data; when the call ends, processCallResult() or
 * processCallFailed() reads that tag back and picks the signal to emit. The result path hands
 * deliver() a failure signal as well as a result signal, so a Failed signal can come from either
 * path.
 */
#include "remote/ZoteroApiRequestCollections.h"

ZoteroApiRequestCollections::ZoteroApiRequestCollections(QNetworkAccessManager *manager)
    : ZoteroApiWritableUserRequest(QStringLiteral("collections"), apiVersion(), manager)
{
    // The local static runs these registrations once, on the first construction, and later objects
    // skip them. Qt needs the registered names to carry these types through queued connections.
    static const bool registered = [] {
        qRegisterMetaType<ZoteroApiRequestCollections::CallType>(
                "ZoteroApiRequestCollections::CallType");
        qRegisterMetaType<ZoteroApiCollectionList>("ZoteroApiCollectionList");
        qRegisterMetaType<ZoteroApiCreateCollections>("ZoteroApiCreateCollections");
        qRegisterMetaType<ZoteroApiMultiCreateCollectionResponse>(
                "ZoteroApiMultiCreateCollectionResponse");
        return true;
    }();
    Q_UNUSED(registered)
}

ZoteroApiRequestCollections::~ZoteroApiRequestCollections() = default;

void ZoteroApiRequestCollections::getCollections(int since, int pageSize)
{
    QHash<QString, QVariant> parameters {{QStringLiteral("since"), QString::number(since)}};
    // Zero or a negative size leaves "limit" out: getCollections(5) sends only since=5, while
    // getCollections(5, 50) sends since=5 and limit=50.
    if (pageSize > 0)
        parameters.insert(QStringLiteral("limit"), QString::number(pageSize));
    getResource(QStringLiteral("collections"), QVariant::fromValue(CallType::getCollections),
                parameters);
}

void ZoteroApiRequestCollections::postCollections(ZoteroApiCreateCollections items)
{
    // Going through postJson() puts this call under the write mark, so it carries a write token;
    // the listing above does not set the mark.
    postJson(QStringLiteral("collections"), QVariant::fromValue(CallType::postCollections),
             ZoteroApiCreateCollections::toQVariant(items));
}

void ZoteroApiRequestCollections::processCallResult(const QUrl &url, const QVariant &result,
                                                    const ApiRequest::ReplyHeaders &replyHeaders,
                                                    const QVariant &userData)
{
    Q_UNUSED(url)
    switch (CallType(callTypeOf<CallType>(userData))) {
    // A tag that matches no case falls through the switch, and no signal is emitted.
    case CallType::getCollections:
        deliver<ZoteroApiCollectionList>(
                result, "ZoteroApiCollectionList", replyHeaders,
                [this](const auto &r, const auto &h) { emit getCollectionsResult(r, h); },
                [this](const ApiError &e) { emit getCollectionsFailed(e); });
        break;
    case CallType::postCollections:
        deliver<ZoteroApiMultiCreateCollectionResponse>(
                result, "ZoteroApiMultiCreateCollectionResponse", replyHeaders,
                [this](const auto &r, const auto &h) { emit postCollectionsResult(r, h); },
                [this](const ApiError &e) { emit postCollectionsFailed(e); });
        break;
    }
}

void ZoteroApiRequestCollections::processCallFailed(const QUrl &url, const ApiError &apiError,
                                                    const QVariant &userData)
{
    Q_UNUSED(url)
    switch (CallType(callTypeOf<CallType>(userData))) {
    case CallType::getCollections:
        emit getCollectionsFailed(apiError);
        break;
    case CallType::postCollections:
        emit postCollectionsFailed(apiError);
        break;
    }
}

#include "moc_ZoteroApiRequestCollections.cpp"
