/*
 * Reduces the convenience overloads to the virtual set-based save(), called once per document.
 * Turning a list into a set drops repeats: b, b, c is saved as b and c.
 */
#include "NotDuplicatesManager.h"

NotDuplicatesManager::~NotDuplicatesManager() = default;

void NotDuplicatesManager::save(const QString &uuid, const QStringList &otherUuids)
{
    save(uuid, QSet<QString>(otherUuids.cbegin(), otherUuids.cend()));
}

void NotDuplicatesManager::save(const QHash<QString, QStringList> &pairs)
{
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        save(it.key(), QSet<QString>(it.value().cbegin(), it.value().cend()));
}

void NotDuplicatesManager::saveHash(const QHash<QString, QSet<QString>> &pairs)
{
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        save(it.key(), it.value());
}
