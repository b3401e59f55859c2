/*
 * Keeps a store's state in plain containers and updates it from the signals of its groups. Adding
 * a group connects it; from then on the documents it announces enter the uuid index and are
 * observed, and its folders receive ids. The index is guarded by a shared lock, which is released
 * before signals or observers run, since these may call back into the store. Transactions and
 * batches merely set flags, so nothing is deferred or rolled back.
 */
#include "data/FakeDataStore.h"

#include <algorithm>

#include "data/Folder.h"
#include "data/Group.h"

FakeDataStore::FakeDataStore(QObject *parent)
    : DataStore(parent)
    , m_key(QStringLiteral("fake"))
{ }

FakeDataStore::~FakeDataStore()
{
    // Documents may change on other threads; no call-back may reach a
    // half-destroyed store.
    unobserveAll();
}

QList<Group *> FakeDataStore::groups() const
{
    return m_groups;
}

Folder *FakeDataStore::folderFromId(int id) const
{
    // An unknown id gives a null folder.
    return m_folderIds.key(id, nullptr);
}

Group *FakeDataStore::groupFromId(int id) const
{
    if (id != 0 || m_groups.isEmpty())
        return nullptr;
    return m_groups.first();
}

int FakeDataStore::idFromFolder(Folder *folder) const
{
    // 0 means the folder is unknown; assigned ids start at 1.
    return m_folderIds.value(folder, 0);
}

int FakeDataStore::idFromGroup(Group *) const
{
    return 0;
}

Filter *FakeDataStore::filterFromId(const FilterId &) const
{
    return nullptr;
}

Account FakeDataStore::account() const
{
    return Account();
}

// Walks the groups rather than the uuid index, so documents a group held before it was added are
// found too. A document with two files of the same hash is listed twice.
QStringList FakeDataStore::documentsFromContentHash(const QString &hash) const
{
    QStringList uuids;
    for (Group *group : m_groups) {
        for (const Document::Pointer &document : group->documents()) {
            for (const DocumentFile &file : document->files()) {
                if (file.hash() == hash)
                    uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
            }
        }
    }
    return uuids;
}

Document::Pointer FakeDataStore::documentFromUuid(const QString &uuid)
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    // An unknown uuid yields a null pointer.
    return m_documentsByUuid.value(uuid);
}

QStringList FakeDataStore::documentsModifiedSince(const QDateTime &time, QueryFlags)
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    QStringList uuids;
    for (auto it = m_documentsByUuid.cbegin(); it != m_documentsByUuid.cend(); ++it) {
        // Strictly later: a document modified exactly at the given time is left out.
        if (it.value()->fieldValue<QDateTime>(DocumentEnums::ModifiedField) > time)
            uuids.append(it.key());
    }
    return uuids;
}

void FakeDataStore::startTransaction()
{
    // A flag, not a counter: after two starts, a single end closes the transaction.
    m_inTransaction = true;
}

void FakeDataStore::endTransaction()
{
    m_inTransaction = false;
}

bool FakeDataStore::addGroupForTests(Group *group)
{
    // A second connection to the same group would run each slot twice per signal.
    if (m_groups.contains(group))
        return false;
    m_groups.append(group);
    emit groupsAdded({group});
    connectGroup(group);
    return true;
}

void FakeDataStore::startModificationBatch()
{
    m_inModificationBatch = true;
}

void FakeDataStore::endModificationBatch()
{
    m_inModificationBatch = false;
}

QString FakeDataStore::key() const
{
    return m_key;
}

void FakeDataStore::setKey(const QString &key)
{
    m_key = key;
}

QVariant FakeDataStore::readSetting(Settings::Key key)
{
    // A key never written gives an invalid QVariant, not the setting's default.
    return m_settings.value(key);
}

void FakeDataStore::writeSetting(Settings::Key key, const QVariant &value)
{
    m_settings.insert(key, value);
}

void FakeDataStore::setGroups(const QList<Group *> &groups)
{
    // The old groups go first, so a group present in both lists is disconnected and then connected
    // afresh rather than twice.
    removeGroups(m_groups);
    addGroups(groups);
}

void FakeDataStore::addGroups(const QList<Group *> &groups)
{
    if (groups.isEmpty())
        return;
    m_groups.append(groups);
    emit groupsAdded(groups);
    for (Group *group : groups)
        connectGroup(group);
}

// By value: the list may be the store's own, which changes below.
void FakeDataStore::removeGroups(
        QList<Group *> groups) // NOLINT(performance-unnecessary-value-param)
{
    {
        // Exclusive, because the index is changed while other threads may be looking documents up.
        std::lock_guard<std::shared_mutex> locker(m_lock);
        for (Group *group : groups) {
            m_groups.removeAll(group);
            for (const Document::Pointer &document : group->documents())
                m_documentsByUuid.remove(document->fieldValue<QString>(DocumentEnums::UuidField));
        }
    }
    // Emitted after the lock is released: a directly connected slot may call documentFromUuid(),
    // and this mutex must not be locked again by the thread that holds it.
    emit groupsRemoved(groups);
    // Drops all connections from the group to this store, so later announcements no longer reach
    // the index.
    for (Group *group : groups)
        disconnect(group, nullptr, this, nullptr);
}

void FakeDataStore::emitChangedDocumentFiles(const Document::Pointer &document,
                                             const QList<DocumentFile> &documentFiles)
{
    emit changedDocumentFiles(document, documentFiles);
}

void FakeDataStore::emitDocumentsChanged(const QList<Document::Pointer> &documents)
{
    emit documentsChanged(documents);
}

void FakeDataStore::emitDocumentsRemoved(const QList<Document::Pointer> &documents)
{
    emit documentsRemoved(documents);
}

void FakeDataStore::onDocumentModified(const Document::Pointer &document,
                                       DocumentEnums::Field field, const QVariant &)
{
    // Setting the time is itself a change; answering it would never end.
    if (field != DocumentEnums::ModifiedField)
        document->updateModifiedTime();
}

void FakeDataStore::connectGroup(Group *group)
{
    connect(group, &Filter::documentsAdded, this, &FakeDataStore::groupDocumentsAdded);
    connect(group, &Filter::documentsRemoved, this, &FakeDataStore::groupDocumentsRemoved);
    connect(group, &Group::foldersAdded, this, &FakeDataStore::groupFoldersAdded);
    connect(group, &Group::foldersRemoved, this, &FakeDataStore::groupFoldersRemoved);
}

void FakeDataStore::groupDocumentsAdded(QList<Document::Pointer> documents)
{
    {
        std::lock_guard<std::shared_mutex> locker(m_lock);
        // The uuid is read at the moment of the announcement and becomes the key; a second
        // document with the same uuid replaces the first.
        for (const Document::Pointer &document : qAsConst(documents))
            m_documentsByUuid.insert(document->fieldValue<QString>(DocumentEnums::UuidField),
                                     document);
    }
    // Outside the lock: the time change calls observers, which may look
    // documents up in this store.
    for (const Document::Pointer &document : qAsConst(documents)) {
        // Observed before its time is set, so this store is also told of that change;
        // onDocumentModified() ignores it because the field is the modified time.
        document->addObserver(this);
        document->updateModifiedTime();
    }
}

void FakeDataStore::groupDocumentsRemoved(QList<Document::Pointer> documents)
{
    std::lock_guard<std::shared_mutex> locker(m_lock);
    // Removal goes by uuid, so the document must still carry the one it was indexed under.
    for (const Document::Pointer &document : qAsConst(documents))
        m_documentsByUuid.remove(document->fieldValue<QString>(DocumentEnums::UuidField));
}

void FakeDataStore::groupFoldersAdded(QList<Folder *> folders)
{
    for (Folder *folder : qAsConst(folders)) {
        // A folder announced again keeps its id.
        if (m_folderIds.containsKey(folder))
            continue;
        const QList<int> ids = m_folderIds.values();
        // One above the largest id in use, so gaps stay open: with 1, 2 and 3 given, removing 2
        // makes the next id 4, while removing 3 makes it 3 again. An id is therefore unique among
        // present folders, but not over time.
        const int largest = ids.isEmpty() ? 0 : *std::max_element(ids.cbegin(), ids.cend());
        m_folderIds.insert(folder, largest + 1);
    }
}

void FakeDataStore::groupFoldersRemoved(QList<Folder *> folders)
{
    for (Folder *folder : qAsConst(folders))
        m_folderIds.removeKey(folder);
}

#include "moc_FakeDataStore.cpp"
