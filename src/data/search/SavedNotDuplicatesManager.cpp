/*
 * Keeps the whole relation in memory, loaded through the mapper at construction, and answers from
 * that copy. save() extends one entry and writes it through the mapper, while the destructor
 * writes the entire hash. A declaration is stored under one uuid only, so a lookup has to try both
 * directions.
 */
#include "data/search/SavedNotDuplicatesManager.h"

#include "localData/NotDuplicatesMapper.h"

SavedNotDuplicatesManager::SavedNotDuplicatesManager(NotDuplicatesMapper *mapper)
    : m_relation(mapper->fetchAll())
    , m_mapper(mapper)
{ }

SavedNotDuplicatesManager::~SavedNotDuplicatesManager()
{
    m_mapper->saveHash(m_relation);
}

bool SavedNotDuplicatesManager::areNotDuplicates(const QString &uuid1, const QString &uuid2) const
{
    const auto first = m_relation.constFind(uuid1);
    if (first != m_relation.cend() && first->contains(uuid2))
        return true;
    const auto second = m_relation.constFind(uuid2);
    return second != m_relation.cend() && second->contains(uuid1);
}

QStringList SavedNotDuplicatesManager::filterCluster(const QStringList &uuids) const
{
    QStringList result;
    for (const QString &uuid : uuids) {
        if (result.contains(uuid))
            continue;
        // With A, B and C and only A-B declared, all three stay, since each still pairs with C.
        // With just A and B the result is empty.
        for (const QString &other : uuids) {
            if (other != uuid && !areNotDuplicates(uuid, other)) {
                result.append(uuid);
                break;
            }
        }
    }
    return result;
}

void SavedNotDuplicatesManager::save(const QString &uuid, const QSet<QString> &otherUuids)
{
    QSet<QString> &partners = m_relation[uuid];
    for (const QString &other : otherUuids) {
        if (other != uuid)
            partners.insert(other);
    }
    // Written at once, so a decision survives a crash before the manager
    // is destroyed.
    m_mapper->save(uuid, partners);
}

QHash<QString, QSet<QString>> SavedNotDuplicatesManager::fetchAll()
{
    return m_relation;
}
