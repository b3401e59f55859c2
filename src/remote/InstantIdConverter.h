#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "data/TwoWayHash.h"
#include "openapi/OApiIdToUuidMap.h"
#include "openapi/OApiUuidToIdResult.h"

// Converts one server id between its legacy number and its uuid and waits
// for the answer before returning (a nested event loop: callers must allow
// for other events being handled meanwhile). Answers are cached for the
// converter's lifetime; failures are not, so the next call asks again.
class InstantIdConverter : public QObject
{
    Q_OBJECT

public:
    explicit InstantIdConverter(QObject *parent = nullptr);

    // 0 when no number is found.
    unsigned long long remoteIdFromRemoteUuid(const QString &uuid, const QString &idType);
    unsigned long long remoteDocumentIdFromRemoteUuid(const QString &uuid);
    unsigned long long remoteGroupIdFromRemoteUuid(const QString &uuid);

    // Empty when no uuid is found.
    QString remoteUuidFromRemoteId(unsigned long long id, const QString &idType);
    QString remoteDocumentUuidFromRemoteId(unsigned long long id);
    QString remoteGroupUuidFromRemoteId(unsigned long long id);

private slots:
    void convertUuidToIdResult(const OApiUuidToIdResult &result);
    void convertIdsToUuidsResult(const OApiIdToUuidMap &result);

private:
    // Per id type ("document", "group"): uuid to number and back.
    QHash<QString, TwoWayHash<QString, unsigned long long>> m_cache;
};
