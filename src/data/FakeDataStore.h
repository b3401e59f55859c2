#pragma once

#include <QHash>

#include <shared_mutex>

#include "data/DataStore.h"
#include "data/DocumentObserver.h"
#include "data/TwoWayHash.h"

// A whole store in memory, for code that needs one without a database (the
// tests of filters, models and services). It follows the groups it is given,
// indexes the documents they announce by uuid, numbers their folders, keeps
// settings in a hash and records whether a transaction or a modification
// batch is open.
class FakeDataStore : public DataStore, public DocumentObserver
{
    Q_OBJECT

public:
    explicit FakeDataStore(QObject *parent = nullptr);
    ~FakeDataStore() override;

    QList<Group *> groups() const override;
    Folder *folderFromId(int id) const override;
    // Id 0 names the first group.
    Group *groupFromId(int id) const override;
    int idFromFolder(Folder *folder) const override;
    int idFromGroup(Group *group) const override;
    Filter *filterFromId(const FilterId &id) const override;
    Account account() const override;
    QStringList documentsFromContentHash(const QString &hash) const override;
    Document::Pointer documentFromUuid(const QString &uuid) override;
    QStringList documentsModifiedSince(const QDateTime &time, QueryFlags flags) override;
    void startTransaction() override;
    void endTransaction() override;
    bool addGroupForTests(Group *group) override;
    void startModificationBatch() override;
    void endModificationBatch() override;
    QString key() const override;
    void setKey(const QString &key);
    QVariant readSetting(Settings::Key key) override;
    void writeSetting(Settings::Key key, const QVariant &value) override;
    // Counts the calls, so that callers can be checked for an early write.
    void syncSettings() override { ++m_settingsSyncs; }
    int settingsSyncCount() const { return m_settingsSyncs; }

    bool isInTransaction() const { return m_inTransaction; }
    bool isInModificationBatch() const { return m_inModificationBatch; }

    void setGroups(const QList<Group *> &groups);
    // Documents the groups hold already are not indexed; only those they
    // announce from now on.
    void addGroups(const QList<Group *> &groups);
    void removeGroups(QList<Group *> groups);

    void emitChangedDocumentFiles(const Document::Pointer &document,
                                  const QList<DocumentFile> &documentFiles);
    void emitDocumentsChanged(const QList<Document::Pointer> &documents);
    void emitDocumentsRemoved(const QList<Document::Pointer> &documents);

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

private slots:
    void groupDocumentsAdded(QList<Document::Pointer> documents);
    void groupDocumentsRemoved(QList<Document::Pointer> documents);
    void groupFoldersAdded(QList<Folder *> folders);
    void groupFoldersRemoved(QList<Folder *> folders);

private:
    void connectGroup(Group *group);

    QList<Group *> m_groups;
    QHash<QString, Document::Pointer> m_documentsByUuid;
    QHash<Settings::Key, QVariant> m_settings;
    int m_settingsSyncs = 0;
    // A standard lock: the thread sanitizer sees it, unlike QReadWriteLock.
    mutable std::shared_mutex m_lock;
    QString m_key;
    bool m_inTransaction = false;
    bool m_inModificationBatch = false;
    TwoWayHash<Folder *, int> m_folderIds;
};
