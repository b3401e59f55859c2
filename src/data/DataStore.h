#pragma once

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

class Filter;
class FilterId;
class Folder;
class Group;
class SharedGroup;

// The store of one library as the rest of the program sees it: its groups,
// folders and documents in memory, look-ups by id, uuid and file hash,
// transactions and modification batches, settings of its own, and signals
// for every change. Stores are used from the GUI thread only.
class DataStore : public QObject
{
    Q_OBJECT

public:
    // No store looks at these; the parameter is kept for the callers.
    enum QueryFlag { NoQueryFlags = 0 };
    Q_DECLARE_FLAGS(QueryFlags, QueryFlag)

    // Opens a store transaction for the life of the object; a null store
    // makes it do nothing. Nesting is the store's business.
    class Transaction
    {
    public:
        explicit Transaction(DataStore *store);
        ~Transaction();

        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        DataStore *m_store;
    };

    // The store when called on its own thread, whose transactions they are;
    // null on any other, for a Transaction that does nothing there.
    static DataStore *onOwnThread(DataStore *store);

    explicit DataStore(QObject *parent = nullptr);
    ~DataStore() override;

    virtual QList<Group *> groups() const = 0;
    // The first group whose name matches exactly, or null.
    virtual Group *groupByName(const QString &name);
    virtual Folder *folderFromId(int id) const = 0;
    virtual Group *groupFromId(int id) const = 0;
    // 0 when the folder or group is not the store's.
    virtual int idFromFolder(Folder *folder) const = 0;
    virtual int idFromGroup(Group *group) const = 0;
    virtual Filter *filterFromId(const FilterId &id) const = 0;
    virtual Account account() const = 0;
    // The uuids of the documents with an attached file of that SHA-1 hash.
    virtual QStringList documentsFromContentHash(const QString &hash) const = 0;
    virtual Document::Pointer documentFromUuid(const QString &uuid) = 0;
    virtual QStringList documentsModifiedSince(const QDateTime &time, QueryFlags flags) = 0;
    virtual void startTransaction();
    virtual void endTransaction();
    // Runs once the outermost transaction open now has ended, with whether
    // its changes reached the library file (see
    // SqliteDatabase::whenTransactionEnds); at once, as committed, when none
    // is open or the store keeps no file.
    virtual void whenTransactionEnds(std::function<void(bool committed)> callback);
    // Stores that can take a group from a test return true.
    virtual bool addGroupForTests(Group *group);
    virtual void startModificationBatch();
    virtual void endModificationBatch();
    virtual QString key() const = 0;
    // An invalid value for a setting the store never stored.
    virtual QVariant readSetting(Settings::Key key);
    virtual void writeSetting(Settings::Key key, const QVariant &value);
    // Writes changed settings to the store's file now rather than at its next
    // sync, for a value whose loss in a crash would cost more than the write.
    // A store without a file of its own has nothing to write.
    virtual void syncSettings() {}
    // Local paths of the attached files the store knows.
    virtual QSet<QString> listKnownFiles();

    QList<SharedGroup *> sharedGroupsOnly() const;
    // Lets every group take its settings; called once after the store opened.
    void readGroupsSettings();

signals:
    void groupsAdded(QList<Group *> groups);
    void groupsRemoved(QList<Group *> groups);
    void documentsChanged(QList<Document::Pointer> documents);
    void documentsRemoved(QList<Document::Pointer> documents);
    void changedDocumentFiles(Document::Pointer document, QList<DocumentFile> documentFiles);
    void fileRemoved(QString hash, QUrl localUrl);
    void documentsAddedToFolder(Folder *folder, QList<Document::Pointer>);
    void documentsRemovedFromFolder(Folder *folder, QList<Document::Pointer>);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataStore::QueryFlags)
