/*
 * Asks for the keys deleted since a library version and reports the answer through one pair of
 * signals. The call goes out tagged with its CallType, and both handlers check that tag before
 * they emit anything. It builds on the plain user request, since it only reads and needs no write
 * token.
 */
#include "remote/ZoteroApiRequestDeleteditems.h"

ZoteroApiRequestDeleteditems::ZoteroApiRequestDeleteditems(QNetworkAccessManager *manager)
    : ZoteroApiUserRequest(QStringLiteral("deletedItems"), apiVersion(), manager)
{
    // Registered once per process, on first construction, so that the types can cross queued
    // connections.
    static const bool registered = [] {
        qRegisterMetaType<ZoteroApiRequestDeleteditems::CallType>(
                "ZoteroApiRequestDeleteditems::CallType");
        qRegisterMetaType<ZoteroApiDeleted>("ZoteroApiDeleted");
        return true;
    }();
    Q_UNUSED(registered)
}

ZoteroApiRequestDeleteditems::~ZoteroApiRequestDeleteditems() = default;

void ZoteroApiRequestDeleteditems::deletedItems(int since)
{
    // The service lists deleted keys of every kind under "deleted".
    getResource(QStringLiteral("deleted"), QVariant::fromValue(CallType::deletedItems),
                {{QStringLiteral("since"), QString::number(since)}});
}

void ZoteroApiRequestDeleteditems::processCallResult(const QUrl &url, const QVariant &result,
                                                     const ApiRequest::ReplyHeaders &replyHeaders,
                                                     const QVariant &userData)
{
    // The tag is compared as an integer, and an answer with another tag is dropped without a
    // signal.
    Q_UNUSED(url)
    if (callTypeOf<CallType>(userData) != int(CallType::deletedItems))
        return;
    deliver<ZoteroApiDeleted>(
            result, "ZoteroApiDeleted", replyHeaders,
            [this](const auto &r, const auto &h) { emit deletedItemsResult(r, h); },
            [this](const ApiError &e) { emit deletedItemsFailed(e); });
}

void ZoteroApiRequestDeleteditems::processCallFailed(const QUrl &url, const ApiError &apiError,
                                                     const QVariant &userData)
{
    // The same tag test as for results, so a failure of another call type stays silent.
    Q_UNUSED(url)
    if (callTypeOf<CallType>(userData) == int(CallType::deletedItems))
        emit deletedItemsFailed(apiError);
}

#include "moc_ZoteroApiRequestDeleteditems.cpp"
