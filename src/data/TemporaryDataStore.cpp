/*
 * Presents a single group as a data store that has no folders and no account. The group's signals
 * keep an index by uuid in step with its documents; lookups by uuid and by modification time read
 * that index under m_lock, while the search by content hash walks the group itself.
 */
#include "data/TemporaryDataStore.h"

#include <QReadLocker>
#include <QWriteLocker>

#include "data/Group.h"

TemporaryDataStore::TemporaryDataStore(const QString &key, Group *group, QObject *parent)
    : DataStore(parent)
    , m_group(group)
    , m_key(key)
{
    // Documents enter the index by this signal alone, so the store must exist before the group is
    // filled.
    connect(group, &Filter::documentsAdded, this, &TemporaryDataStore::groupDocumentsAdded);
    connect(group, &Filter::documentsRemoved, this, &TemporaryDataStore::groupDocumentsRemoved);
}

TemporaryDataStore::~TemporaryDataStore()
{
    // The documents outlive the store, which stays their observer even after
    // they left the group.
    unobserveAll();
}

QList<Group *> TemporaryDataStore::groups() const
{
    return {m_group};
}

Folder *TemporaryDataStore::folderFromId(int) const
{
    return nullptr;
}

Group *TemporaryDataStore::groupFromId(int id) const
{
    // The one group has id 0, matching what idFromGroup() answers.
    return id == 0 ? m_group : nullptr;
}

int TemporaryDataStore::idFromFolder(Folder *) const
{
    return 0;
}

int TemporaryDataStore::idFromGroup(Group *) const
{
    return 0;
}

Filter *TemporaryDataStore::filterFromId(const FilterId &) const
{
    return nullptr;
}

Account TemporaryDataStore::account() const
{
    return Account();
}

QStringList TemporaryDataStore::documentsFromContentHash(const QString &hash) const
{
    QStringList uuids;
    for (const Document::Pointer &document : m_group->documents()) {
        for (const DocumentFile &file : document->files()) {
            // Adds the uuid once per matching file, so a document with two such files is listed
            // twice.
            if (file.hash() == hash)
                uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
        }
    }
    return uuids;
}

Document::Pointer TemporaryDataStore::documentFromUuid(const QString &uuid)
{
    QReadLocker locker(&m_lock);
    // An unknown uuid gives a null pointer.
    return m_documentsByUuid.value(uuid);
}

QStringList TemporaryDataStore::documentsModifiedSince(const QDateTime &time, QueryFlags)
{
    QHash<QString, Document::Pointer> documents;
    {
        QReadLocker locker(&m_lock);
        // The copy is cheap, as QHash shares its data until one side changes. It lets the fields
        // be read below without holding the lock, and later additions do not disturb the loop.
        documents = m_documentsByUuid;
    }
    QStringList uuids;
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        // Strictly later: a document modified exactly at time is left out. The uuids come in no
        // particular order.
        if (it.value()->fieldValue<QDateTime>(DocumentEnums::ModifiedField) > time)
            uuids.append(it.key());
    }
    return uuids;
}

QString TemporaryDataStore::key() const
{
    return m_key;
}

void TemporaryDataStore::groupDocumentsAdded(const QList<Document::Pointer> &documents)
{
    {
        // All documents are indexed before the first one is stamped, so an observer called below
        // can already find the whole batch.
        QWriteLocker locker(&m_lock);
        for (const Document::Pointer &document : documents)
            m_documentsByUuid.insert(document->fieldValue<QString>(DocumentEnums::UuidField),
                                     document);
    }
    // Outside the lock: stamping the time calls the document's observers,
    // which may look documents up here, and the lock is not recursive.
    for (const Document::Pointer &document : documents) {
        // Observing comes before stamping, so that the store is among the observers when the time
        // changes.
        document->addObserver(this);
        document->updateModifiedTime();
    }
}

void TemporaryDataStore::groupDocumentsRemoved(const QList<Document::Pointer> &documents)
{
    QWriteLocker locker(&m_lock);
    // Looks up the uuid the document has now, which must still be the one it was added under for
    // its entry to go.
    for (const Document::Pointer &document : documents)
        m_documentsByUuid.remove(document->fieldValue<QString>(DocumentEnums::UuidField));
}

#include "moc_TemporaryDataStore.cpp"
