/*
 * Fetches the item type schema: the list of item types, and the fields or creator types of one of
 * them. The three slots differ in resource, tag and parameters, and all go through getResource().
 * The handlers switch on the tag that comes back with the answer, so calls of different kinds can
 * share one object. These paths hold no user id, which is why the class builds on ZoteroApiRequest
 * and not on the user request.
 */
#include "remote/ZoteroApiRequestTypes.h"

ZoteroApiRequestTypes::ZoteroApiRequestTypes(QNetworkAccessManager *manager)
    : ZoteroApiRequest(QStringLiteral("Types"), apiVersion(), manager)
{
    // The initialiser of a local static runs once even if several threads construct the first
    // objects together.
    static const bool registered = [] {
        qRegisterMetaType<ZoteroApiRequestTypes::CallType>("ZoteroApiRequestTypes::CallType");
        qRegisterMetaType<ZoteroApiItemTypeList>("ZoteroApiItemTypeList");
        qRegisterMetaType<ZoteroApiItemTypeFieldList>("ZoteroApiItemTypeFieldList");
        qRegisterMetaType<ZoteroApiCreatorList>("ZoteroApiCreatorList");
        return true;
    }();
    Q_UNUSED(registered)
}

ZoteroApiRequestTypes::~ZoteroApiRequestTypes() = default;

void ZoteroApiRequestTypes::getItemTypes()
{
    // Takes no parameters, as the list covers the whole schema and not one library or version.
    getResource(QStringLiteral("itemTypes"), QVariant::fromValue(CallType::getItemTypes));
}

void ZoteroApiRequestTypes::getItemTypeFields(const QString &itemtype)
{
    // The item type is a query parameter, not part of the path: "book" is sent as itemType=book.
    getResource(QStringLiteral("itemTypeFields"), QVariant::fromValue(CallType::getItemTypeFields),
                {{QStringLiteral("itemType"), itemtype}});
}

void ZoteroApiRequestTypes::getItemTypeCreatorTypes(const QString &itemtype)
{
    // Uses the same parameter as the field query, so only the tag tells the two answers apart from
    // each other in the handlers.
    getResource(QStringLiteral("itemTypeCreatorTypes"),
                QVariant::fromValue(CallType::getItemTypeCreatorTypes),
                {{QStringLiteral("itemType"), itemtype}});
}

void ZoteroApiRequestTypes::processCallResult(const QUrl &url, const QVariant &result,
                                              const ApiRequest::ReplyHeaders &replyHeaders,
                                              const QVariant &userData)
{
    Q_UNUSED(url)
    switch (CallType(callTypeOf<CallType>(userData))) {
    // The template argument and the type name passed to deliver() must agree with each other and
    // with the signal's parameter; a new call type needs all three.
    case CallType::getItemTypes:
        deliver<ZoteroApiItemTypeList>(
                result, "ZoteroApiItemTypeList", replyHeaders,
                [this](const auto &r, const auto &h) { emit getItemTypesResult(r, h); },
                [this](const ApiError &e) { emit getItemTypesFailed(e); });
        break;
    case CallType::getItemTypeFields:
        deliver<ZoteroApiItemTypeFieldList>(
                result, "ZoteroApiItemTypeFieldList", replyHeaders,
                [this](const auto &r, const auto &h) { emit getItemTypeFieldsResult(r, h); },
                [this](const ApiError &e) { emit getItemTypeFieldsFailed(e); });
        break;
    case CallType::getItemTypeCreatorTypes:
        deliver<ZoteroApiCreatorList>(
                result, "ZoteroApiCreatorList", replyHeaders,
                [this](const auto &r, const auto &h) { emit getItemTypeCreatorTypesResult(r, h); },
                [this](const ApiError &e) { emit getItemTypeCreatorTypesFailed(e); });
        break;
    }
}

void ZoteroApiRequestTypes::processCallFailed(const QUrl &url, const ApiError &apiError,
                                              const QVariant &userData)
{
    Q_UNUSED(url)
    switch (CallType(callTypeOf<CallType>(userData))) {
    // Mirrors the switch in processCallResult(). A call type missing here would fail without
    // telling its listeners.
    case CallType::getItemTypes:
        emit getItemTypesFailed(apiError);
        break;
    case CallType::getItemTypeFields:
        emit getItemTypeFieldsFailed(apiError);
        break;
    case CallType::getItemTypeCreatorTypes:
        emit getItemTypeCreatorTypesFailed(apiError);
        break;
    }
}

#include "moc_ZoteroApiRequestTypes.cpp"
