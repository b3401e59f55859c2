#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Keeps the user's decisions that documents are not duplicates of each
// other, so the duplicate finder does not propose them again.
class NotDuplicatesManager
{
public:
    virtual ~NotDuplicatesManager();

    virtual bool areNotDuplicates(const QString &uuid1, const QString &uuid2) const = 0;
    virtual QStringList filterCluster(const QStringList &uuids) const = 0;
    // The given partners replace those recorded for the document before.
    virtual void save(const QString &uuid, const QSet<QString> &otherUuids) = 0;
    virtual QHash<QString, QSet<QString>> fetchAll() = 0;

    void save(const QString &uuid, const QStringList &otherUuids);
    void save(const QHash<QString, QStringList> &pairs);
    void saveHash(const QHash<QString, QSet<QString>> &pairs);
};
