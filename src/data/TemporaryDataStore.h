#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QString>

#include "data/DataStore.h"
#include "data/DocumentObserver.h"

// The store behind a view of documents that are not in the library (catalogue
// search results, recommendations): one group and the documents it announces,
// in memory, without a database or settings.
class TemporaryDataStore : public DataStore, public DocumentObserver
{
    Q_OBJECT

public:
    // The group is not owned. Documents it holds already are not indexed;
    // only those it announces from now on.
    TemporaryDataStore(const QString &key, Group *group, QObject *parent = nullptr);
    ~TemporaryDataStore() override;

    QList<Group *> groups() const override;
    Folder *folderFromId(int id) const override;
    // Id 0 names the group.
    Group *groupFromId(int id) const override;
    int idFromFolder(Folder *folder) const override;
    int idFromGroup(Group *group) const override;
    Filter *filterFromId(const FilterId &id) const override;
    Account account() const override;
    QStringList documentsFromContentHash(const QString &hash) const override;
    Document::Pointer documentFromUuid(const QString &uuid) override;
    QStringList documentsModifiedSince(const QDateTime &time, QueryFlags flags) override;
    QString key() const override;

private slots:
    void groupDocumentsAdded(const QList<Document::Pointer> &documents);
    void groupDocumentsRemoved(const QList<Document::Pointer> &documents);

private:
    Group *m_group;
    QHash<QString, Document::Pointer> m_documentsByUuid;
    mutable QReadWriteLock m_lock;
    QString m_key;
};
