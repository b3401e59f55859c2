#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "localData/NotDuplicatesManager.h"

class NotDuplicatesMapper;

// The user's declarations that documents are not duplicates of each other,
// for one library: answers for pairs and candidate clusters, and stores each
// new declaration in the library database as it is made.
class SavedNotDuplicatesManager : public NotDuplicatesManager
{
public:
    // The mapper must outlive the manager.
    explicit SavedNotDuplicatesManager(NotDuplicatesMapper *mapper);
    ~SavedNotDuplicatesManager() override;

    bool areNotDuplicates(const QString &uuid1, const QString &uuid2) const override;
    // The members that still have a possible duplicate in the cluster.
    QStringList filterCluster(const QStringList &uuids) const override;
    // Adds to the declarations made for uuid before.
    void save(const QString &uuid, const QSet<QString> &otherUuids) override;
    using NotDuplicatesManager::save;
    QHash<QString, QSet<QString>> fetchAll() override;

private:
    QHash<QString, QSet<QString>> m_relation;
    NotDuplicatesMapper *m_mapper;
};
