/*
 * Keeps a group's document set and its flat list of tracked folders in step with the filter tree
 * and with each document's own group pointer. Documents enter through addDocuments and leave
 * through removeDocuments; both change the set first and announce the result last. addFolders
 * connects each new folder's signals back to the group, so a document or sub-folder that later
 * appears there joins the group too, and removeFolders undoes this level by level. Deletion has
 * two steps: stopAccepting marks a document, which then fails accepts() but stays in the set until
 * it is removed.
 */
#include "data/Group.h"

#include <QHash>

#include <algorithm>
#include <vector>

#include "data/DataStore.h"
#include "data/DeduplicationFilter.h"
#include "data/Folder.h"
#include "libCorvanta/StringUtils.h"
#include "libCorvanta/Uuid.h"
#include "remote/RemoteGroup.h"
#include "shared/log/ApplicationLog.h"

namespace {

// The folder and every folder below it, each before its children.
void appendFolderTree(Folder *folder, QList<Folder *> *tree)
{
    tree->append(folder);
    for (Folder *child : folder->childFolders())
        appendFolderTree(child, tree);
}

// Sorting brings equal addresses side by side: 30, 10, 30 becomes 10, 30, 30, and the neighbouring
// pair gives false. Two pointers to one document count as a repeat; an empty list is distinct.
bool allDistinct(const QList<Document::Pointer> &documents)
{
    std::vector<const Document *> addresses;
    addresses.reserve(size_t(documents.size()));
    for (const Document::Pointer &document : documents)
        addresses.push_back(document.data());
    std::sort(addresses.begin(), addresses.end());
    return std::adjacent_find(addresses.begin(), addresses.end()) == addresses.end();
}

Folder *topFolderOf(Folder *folder)
{
    while (Folder *parent = folder->parentFolder())
        folder = parent;
    return folder;
}

} // namespace

// The group starts with a UUID of its own and the unset marker as remote UUID; setUuid and
// setRemoteUuid replace them.
Group::Group(const QString &name, QObject *parent, DataStore *store, bool isFromZoteroApi)
    : SyncedFilter(name, parent, store, isFromZoteroApi)
    , m_uuid(Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithCurlyBrackets))
    , m_remoteUuid(RemoteGroup::UnsetGroupUuid)
{
    const QVector<Filter::DetailView> detailViews {
            Filter::DetailView(1, tr("Details")),
            Filter::DetailView(2, tr("Notes")),
    };
    setViews({Filter::View(Filter::View::DocumentList, tr("Documents"), QUrl(), detailViews)});
    // A folder that comes in through the filter tree, without a call to addFolders, is tracked
    // through this signal.
    connect(this, &Filter::childFilterAdded, this, &Group::handleChildFilterAdded);
}

Group::~Group()
{
    // Leaving the documents calls back onDocumentRemoved, which edits the
    // set. All at once: one by one is quadratic in a large library.
    const QSet<Document::Pointer> documents = m_documents;
    unobserveAll();
    for (const Document::Pointer &document : documents) {
        // A document that names another group by now keeps it.
        if (document->group() == this)
            document->setGroup(nullptr);
    }
}

// Narrower than count(): with 10 documents held and 2 marked for deletion, count() gives 10 while
// 8 are accepted.
bool Group::accepts(const Document::Pointer &document) const
{
    return m_documents.contains(document)
            && !document->fieldValue<bool>(DocumentEnums::DeletionPendingField);
}

bool Group::canAddChildFolder() const
{
    return m_permissions == ReadWrite;
}

bool Group::canAddDocuments() const
{
    return m_permissions == ReadWrite;
}

int Group::documentRemovalType() const
{
    return m_permissions == ReadWrite ? 2 : 0;
}

// The mark is cleared on new documents too, before addDocuments runs. Documents already held need
// no more than that; a new one listed twice is sorted out by addDocuments.
void Group::accept(const QList<Document::Pointer> &documents)
{
    const CountBatchScope batch;
    QList<Document::Pointer> newDocuments;
    for (const Document::Pointer &document : documents) {
        // A restored document leaves the trash; every filter hears of it.
        document->setFieldValue(DocumentEnums::DeletionPendingField, false);
        if (!m_documents.contains(document))
            newDocuments.append(document);
    }
    addDocuments(newDocuments);
}

void Group::stopAccepting(const QList<Document::Pointer> &documents)
{
    const CountBatchScope batch;
    for (const Document::Pointer &document : documents)
        document->setFieldValue(DocumentEnums::DeletionPendingField, true);
}

int Group::count() const
{
    return m_documents.size();
}

void Group::documentAddedToFolder(const Document::Pointer &document, Folder *folder)
{
    // Tracked as soon as a document enters it; a handed-over call can find
    // the folder already gone.
    if (folder)
        addFolder(folder);
    Filter::documentAddedToFolder(document, folder);
}

void Group::onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                               const QVariant &value)
{
    Filter::onDocumentModified(document, field, value);
}

void Group::documentRemovalRequested(const Document::Pointer &document)
{
    // The document is out of the set before the base class handles the request.
    removeDocuments({document});
    Filter::documentRemovalRequested(document);
}

void Group::onDocumentRemoved(const Document::Pointer &document)
{
    m_documents.remove(document);
}

void Group::setName(const QString &name)
{
    m_name = name;
}

bool Group::canSyncFiles() const
{
    return canSyncDocuments();
}

void Group::setRecentlyAddedDuration(int days)
{
    if (days == -1 || days == m_recentlyAddedDuration)
        return;
    m_recentlyAddedDuration = days;
    emit recentlyAddedDurationChanged();
}

void Group::setPermissions(Permissions permissions)
{
    if (permissions == m_permissions)
        return;
    m_permissions = permissions;
    emit permissionsChanged();
}

void Group::setPrivacy(Privacy privacy)
{
    if (privacy == m_privacy)
        return;
    m_privacy = privacy;
    emit privacyChanged();
}

void Group::setIconName(const QString &iconName)
{
    if (iconName == m_iconName)
        return;
    m_iconName = iconName;
    emit iconNameChanged();
    emit dataChanged();
}

bool Group::isReadOnly() const
{
    return m_permissions == ReadOnly;
}

// Stricter than canAddDocuments(): a frozen group with ReadWrite still takes documents but syncs
// neither them nor, through canSyncFiles(), their files.
bool Group::canSyncDocuments() const
{
    return !m_frozen && m_permissions == ReadWrite;
}

Corvanta::Uuid Group::globalId() const
{
    return Corvanta::Uuid::fromString(m_uuid, nullptr);
}

QString Group::shortName(int length) const
{
    return StringUtils::elideText(m_name, length);
}

void Group::setRemoteUuid(const QString &remoteUuid)
{
    m_remoteUuid = remoteUuid;
}

QString Group::remoteUuid() const
{
    return m_remoteUuid;
}

bool Group::hasValidRemoteUuid() const
{
    // A comparison with the marker alone; the form of the text is not checked.
    return m_remoteUuid != RemoteGroup::UnsetGroupUuid;
}

QList<Folder *> Group::allFolders() const
{
    QList<Folder *> folders;
    folders.reserve(m_folders.size());
    for (const QPointer<Folder> &folder : m_folders)
        folders.append(folder.data());
    return folders;
}

QList<Folder *> Group::topLevelFolders() const
{
    QList<Folder *> folders;
    for (const QPointer<Folder> &folder : m_folders) {
        if (!folder) {
            LOG << "ASSERT: (folder)";
            continue;
        }
        // m_folders also lists sub-folders, whose parent filter is another folder; this test
        // leaves them out.
        if (folder->parentFilter() == this)
            folders.append(folder.data());
    }
    return folders;
}

NotificationTemplateMap::NotificationTemplate
Group::notificationTemplate(const RemoteEnums::RemoteStatus &status) const
{
    for (const RemoteStatus &entry : m_statuses) {
        if (entry.status() == status)
            return NotificationTemplateMap::NotificationTemplate(entry.message(), entry.iconName());
    }
    return NotificationTemplateMap::NotificationTemplate();
}

DeduplicationFilter *Group::deduplicationFilter()
{
    if (!m_deduplicationFilter)
        m_deduplicationFilter = new DeduplicationFilter(this);
    return m_deduplicationFilter;
}

void Group::deleteDeduplicationFilter()
{
    if (!m_deduplicationFilter)
        return;
    // Taken out of the filter tree while it still exists. The pointer is then reset, so that
    // deduplicationFilter() makes a new filter instead of returning the deleted one.
    removeChildFilter(m_deduplicationFilter);
    delete m_deduplicationFilter;
    m_deduplicationFilter = nullptr;
}

// Sorted by group first, so each group gets one removeDocuments call and sends one signal: three
// documents of one group and two of another make two calls, not five. Documents without a group
// are passed over.
void Group::removeFromParentGroup(const QList<Document::Pointer> &documents)
{
    QHash<Group *, QList<Document::Pointer>> byGroup;
    for (const Document::Pointer &document : documents) {
        if (Group *group = document->group())
            byGroup[group].append(document);
    }
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it)
        it.key()->removeDocuments(it.value());
}

void Group::addDocuments(const QList<Document::Pointer> &documents)
{
    // Documents that name this group already go to loaded: they need no setGroup and no look at
    // their folders, and are announced by documentsLoaded. The rest go to added.
    QList<Document::Pointer> added;
    QList<Document::Pointer> loaded;
    QSet<Document::Pointer> seen;
    // A library's load files all its documents at once, each once: the
    // sets grow once, not by rehashing again and again, and a sorted list
    // of addresses shows there is no repeat to look for.
    const bool large = documents.size() > 1024;
    const bool distinct = large && allDistinct(documents);
    if (large) {
        if (!distinct)
            seen.reserve(documents.size());
        m_documents.reserve(m_documents.size() + documents.size());
    }
    for (const Document::Pointer &document : documents) {
        if (m_documents.contains(document))
            continue;
        // The set is not filled until the loops below, so the test above cannot catch a document
        // listed twice in this call; seen does.
        if (!distinct) {
            if (seen.contains(document))
                continue;
            seen.insert(document);
        }
        if (document->group() == this)
            loaded.append(document);
        else
            added.append(document);
    }
    for (int at = 0; at < added.size(); ++at) {
        const Document::Pointer &document = added.at(at);
        // A library's load files all its documents here: the folder lists
        // are not in the caches.
        Document::prefetchFoldersAhead(added, at);
        document->setGroup(this);
        m_documents.insert(document);
        // Most documents are in folders the group tracks already: then the
        // list of its folders is not built.
        if (document->anyFolder(
                    [this](Folder *folder) { return !tracksFolder(trackedFolderOf(folder)); }))
            addFolders(document->folders());
        document->addObserver(this);
    }
    // Sent after the whole loop, so a listener finds every document of the list in the set.
    if (!added.isEmpty())
        emit documentsAdded(added);
    for (const Document::Pointer &document : qAsConst(loaded)) {
        m_documents.insert(document);
        document->addObserver(this);
    }
    if (!loaded.isEmpty())
        emit documentsLoaded(loaded);
    adjustCount(documents);
}

void Group::addDocument(const Document::Pointer &document)
{
    addDocuments({document});
}

void Group::removeDocuments(const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty())
        return;
    unobserveDocuments(documents);
    for (const Document::Pointer &document : qAsConst(documents)) {
        m_documents.remove(document);
        // A record that left must not name the group, which may be destroyed
        // while the record lives on.
        if (document->group() == this)
            document->setGroup(nullptr);
    }
    adjustCount(documents);
    emit documentsRemoved(documents);
}

void Group::removeDocument(const Document::Pointer &document)
{
    removeDocuments({document});
}

// A document in both the old and the new list leaves and comes back. With A and B held, a call
// with B and C sends documentsRemoved for A and B, then documentsAdded for B and C, since B no
// longer names this group.
void Group::setDocuments(const QList<Document::Pointer> &documents)
{
    removeDocuments(m_documents.values());
    addDocuments(documents);
}

void Group::setFolders(const QList<Folder *> &folders)
{
    removeFolders(allFolders());
    addFolders(folders);
}

// Walks the whole list. Ask with a live folder: a null one would match the entry of a destroyed
// folder.
bool Group::tracksFolder(Folder *folder) const
{
    for (const QPointer<Folder> &tracked : m_folders) {
        if (tracked == folder)
            return true;
    }
    return false;
}

Folder *Group::trackedFolderOf(Folder *folder)
{
    Folder *top = topFolderOf(folder);
    return top->ascendToGroup() ? folder : top;
}

void Group::addFolders(const QList<Folder *> &folders)
{
    QList<Folder *> newFolders;
    for (Folder *folder : qAsConst(folders)) {
        Folder *candidate = trackedFolderOf(folder);
        // For a detached tree A > B > C and the argument B, C: B leads to A, which brings in A, B
        // and C; C leads to A again, found in newFolders and skipped.
        if (tracksFolder(candidate) || newFolders.contains(candidate))
            continue;
        appendFolderTree(candidate, &newFolders);
    }
    if (newFolders.isEmpty())
        return;
    for (Folder *folder : qAsConst(newFolders)) {
        connect(folder, &Filter::documentsAdded, this, &Group::addDocuments);
        connect(folder, &Folder::childAdded, this, &Group::addFolder);
        connect(folder, &Filter::removalRequested, this, &Group::removeSenderFolder);
        // Listed before it may get a new parent: handleChildFilterAdded must find it tracked if
        // the change of parent reports it as an added child, or it would be taken in twice.
        m_folders.append(folder);
        // Relies on parents coming before children. The top of a detached tree is put under the
        // group first; its sub-folders then reach the group through it and keep their own parents.
        // In reverse order they would all end up directly under the group.
        if (folder->ascendToGroup() != this)
            folder->setParentFilter(this);
    }
    emit foldersAdded(newFolders);
}

void Group::addFolder(Folder *folder)
{
    addFolders({folder});
}

// For a tree A > B > C, removing A sends foldersRemoved for C, then B, then A, because the
// recursion comes before the signal. Only a folder directly under the group is cut from the filter
// tree, so the tree below A keeps its shape.
void Group::removeFolders(const QList<Folder *> &folders)
{
    if (folders.isEmpty())
        return;
    // The store removes each level as it is announced, sub-folders first:
    // the whole tree goes in one transaction, or a stop in between would
    // leave a folder without its sub-folders and their documents.
    const DataStore::Transaction transaction(transactionStore());
    for (Folder *folder : qAsConst(folders)) {
        // Drops the connections addFolders made; otherwise a folder added again later would call
        // each slot twice.
        disconnect(folder, nullptr, this, nullptr);
        if (folder->parentFilter() == this)
            removeChildFilter(folder);
        for (int i = 0; i < m_folders.size(); ++i) {
            if (m_folders.at(i) == folder) {
                m_folders.removeAt(i);
                break;
            }
        }
        removeFolders(folder->childFolders());
    }
    emit foldersRemoved(folders);
}

void Group::removeFolder(Folder *folder)
{
    removeFolders({folder});
}

// sender() is set while a signal is being delivered; called directly, this does nothing.
void Group::removeSenderFolder()
{
    if (auto *folder = qobject_cast<Folder *>(sender()))
        removeFolder(folder);
}

void Group::handleChildFilterAdded(Filter *filter)
{
    auto *folder = qobject_cast<Folder *>(filter);
    // Folders that addFolders has just listed stop here, as do filters that are not folders.
    if (folder && !tracksFolder(folder))
        addFolder(folder);
}

#include "moc_Group.cpp"
