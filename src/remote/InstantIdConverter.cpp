#include "remote/InstantIdConverter.h"

#include <QEventLoop>
#include <QScopedPointer>

#include "openapi/OApiIdToUuidList.h"
#include "remote/OApiRequestIds.h"

namespace {
const char remoteUuidProperty[] = "RemoteUuid";
const char remoteIdProperty[] = "RemoteId";
const char idTypeProperty[] = "idType";

QString documentType()
{
    return QStringLiteral("document");
}

QString groupType()
{
    return QStringLiteral("group");
}

// Runs the request's call and waits until it has finished, answered or not.
template<typename Start>
void waitFor(OApiRequestIds *request, Start start)
{
    QEventLoop loop;
    QObject::connect(request, &ApiRequest::finished, &loop, &QEventLoop::quit);
    start();
    loop.exec();
}
} // namespace

InstantIdConverter::InstantIdConverter(QObject *parent)
    : QObject(parent)
{ }

unsigned long long InstantIdConverter::remoteIdFromRemoteUuid(const QString &uuid,
                                                              const QString &idType)
{
    if (m_cache.value(idType).containsKey(uuid))
        return m_cache.value(idType).value(uuid);

    QScopedPointer<OApiRequestIds, QScopedPointerDeleteLater> request(new OApiRequestIds);
    request->setProperty(remoteUuidProperty, uuid);
    request->setProperty(idTypeProperty, idType);
    connect(request.data(), &OApiRequestIds::convertUuidToIdResult, this,
            &InstantIdConverter::convertUuidToIdResult);
    waitFor(request.data(), [&] { request->convertUuidToId(uuid); });
    return m_cache.value(idType).value(uuid, 0);
}

unsigned long long InstantIdConverter::remoteDocumentIdFromRemoteUuid(const QString &uuid)
{
    return remoteIdFromRemoteUuid(uuid, documentType());
}

unsigned long long InstantIdConverter::remoteGroupIdFromRemoteUuid(const QString &uuid)
{
    return remoteIdFromRemoteUuid(uuid, groupType());
}

QString InstantIdConverter::remoteUuidFromRemoteId(unsigned long long id, const QString &idType)
{
    if (m_cache.value(idType).containsValue(id))
        return m_cache.value(idType).key(id);

    QScopedPointer<OApiRequestIds, QScopedPointerDeleteLater> request(new OApiRequestIds);
    request->setProperty(remoteIdProperty, id);
    request->setProperty(idTypeProperty, idType);
    connect(request.data(), &OApiRequestIds::convertIdsToUuidsResult, this,
            &InstantIdConverter::convertIdsToUuidsResult);
    OApiIdToUuid item;
    item.setType(idType);
    item.setId(id);
    waitFor(request.data(), [&] { request->convertIdsToUuids(OApiIdToUuidList {item}); });
    return m_cache.value(idType).key(id);
}

QString InstantIdConverter::remoteDocumentUuidFromRemoteId(unsigned long long id)
{
    return remoteUuidFromRemoteId(id, documentType());
}

QString InstantIdConverter::remoteGroupUuidFromRemoteId(unsigned long long id)
{
    return remoteUuidFromRemoteId(id, groupType());
}

void InstantIdConverter::convertUuidToIdResult(const OApiUuidToIdResult &result)
{
    const QObject *request = sender();
    if (!request)
        return;
    const QString idType = request->property(idTypeProperty).toString();
    if (result.type() != idType)
        return;
    m_cache[idType].insert(request->property(remoteUuidProperty).toString(), result.id());
}

void InstantIdConverter::convertIdsToUuidsResult(const OApiIdToUuidMap &result)
{
    const QObject *request = sender();
    if (!request || result.isEmpty())
        return;
    bool ok = false;
    const unsigned long long id = result.firstKey().midRef(1).toULongLong(&ok, 10);
    if (!ok || id != request->property(remoteIdProperty).toULongLong())
        return;
    m_cache[request->property(idTypeProperty).toString()].insert(result.first().id(), id);
}

#include "moc_InstantIdConverter.cpp"
