/*
 * Turns the store's change signals and direct file requests into three sets of pending work and
 * announces them with queueUpdated(). The sets hold uuids and paths, so repeated changes to one
 * document or file before the next read collapse into one entry. Readers get copies of the sets,
 * and clearQueue() then empties all three together without a signal.
 */
#include "data/search/IndexingQueue.h"

#include "data/DataStore.h"
#include "data/Group.h"

IndexingQueue::IndexingQueue(DataStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(store, &DataStore::documentsChanged, this, &IndexingQueue::storeDocumentsChanged);
    connect(store, &DataStore::documentsRemoved, this, &IndexingQueue::storeDocumentsRemoved);
    connect(store, &DataStore::groupsAdded, this, &IndexingQueue::storeGroupsAdded);
    connect(store, &DataStore::changedDocumentFiles, this, &IndexingQueue::storeFilesChanged);
}

void IndexingQueue::clearQueue()
{
    m_changedIds.clear();
    m_removedIds.clear();
    m_changedFiles.clear();
}

void IndexingQueue::queueFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        m_changedFiles.insert(path);
    emit queueUpdated();
}

void IndexingQueue::addIds(QSet<QString> *ids, const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : documents)
        ids->insert(document->fieldValue<QString>(DocumentEnums::UuidField));
}

void IndexingQueue::storeDocumentsChanged(const QList<Document::Pointer> &documents)
{
    addIds(&m_changedIds, documents);
    emit queueUpdated();
}

void IndexingQueue::storeDocumentsRemoved(const QList<Document::Pointer> &documents)
{
    addIds(&m_removedIds, documents);
    emit queueUpdated();
}

void IndexingQueue::storeGroupsAdded(const QList<Group *> &groups)
{
    // Each group passes through the changed slot by itself, so queueUpdated() comes once per group
    // and not at all for an empty list.
    for (Group *group : groups)
        storeDocumentsChanged(group->documents().values());
}

void IndexingQueue::storeFilesChanged(const Document::Pointer &, const QList<DocumentFile> &files)
{
    for (const DocumentFile &file : files) {
        const QString path = file.localFilePath();
        // An empty path would otherwise become an entry of its own in the set.
        if (!path.isEmpty())
            m_changedFiles.insert(path);
    }
    emit queueUpdated();
}

#include "moc_IndexingQueue.cpp"
