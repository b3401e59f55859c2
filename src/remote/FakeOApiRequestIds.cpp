#include "remote/FakeOApiRequestIds.h"

#include <QUuid>

#include "libCorvanta/Uuid.h"

FakeOApiRequestIds::FakeOApiRequestIds()
    : OApiRequestIds(nullptr)
{ }

bool FakeOApiRequestIds::isRunning() const
{
    return false;
}

QString FakeOApiRequestIds::uuidForKey(const QString &key)
{
    // Qt's string hash with seed 0, written out so the uuids do not depend
    // on the hash Qt happens to use.
    quint32 hash = 0;
    for (const QChar c : key)
        hash = 31 * hash + c.unicode();
    return Corvanta::Uuid(QUuid(hash, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
            .toString(Corvanta::Uuid::WithoutCurlyBrackets);
}

void FakeOApiRequestIds::convertIdsToUuids(const OApiIdToUuidList &legacyIds)
{
    OApiIdToUuidMap result;
    for (const OApiIdToUuid &legacyId : legacyIds) {
        QString key;
        if (legacyId.type() == QLatin1String("document"))
            key = QLatin1Char('u') + QString::number(legacyId.id());
        else if (legacyId.type() == QLatin1String("group"))
            key = QLatin1Char('g') + QString::number(legacyId.id());
        OApiIdToUuidResult uuid;
        uuid.setId(uuidForKey(key));
        result.insert(key, uuid);
    }
    emit convertIdsToUuidsResult(result);
}

#include "moc_FakeOApiRequestIds.cpp"
