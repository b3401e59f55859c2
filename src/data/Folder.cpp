/*
 * Keeps a named node of the collections tree whose documents are the ones that list it among their
 * folders, so membership is stored in the document and read back from it. The place in the tree is
 * held twice, as the folder links m_parentFolder and m_childFolders and as the filter's own
 * parent, and setParentFolder moves both together. Documents come in through accept and go out
 * through stopAccepting, whether in bulk or by way of addDocument and removeDocument. The flag
 * m_busy mutes the calls that documents send back while such a bulk change runs.
 */
#include "data/Folder.h"

#include <QRegExp>

#include "data/DataStore.h"
#include "data/FilterCountBatch.h"
#include "data/Group.h"

namespace {

// Counted as QString counts, in UTF-16 units, so a character outside the basic plane takes two.
const int folderNameMaximumLength = 255;

// The node that hears the documents' changes and passes them down: the
// folder's group (which may itself hang under other side-bar nodes), or the
// top of a detached tree.
Filter *folderTreeRoot(Filter *filter)
{
    if (Group *group = filter->ascendToGroup())
        return group;
    while (filter->parentFilter())
        filter = filter->parentFilter();
    return filter;
}

// Raises a number in parentheses at the very end of the name, or appends one: "Notes" gives "Notes
// (1)", and "Notes (1)" gives "Notes (2)".
QString nextFolderNameCandidate(const QString &name)
{
    QRegExp number(QStringLiteral("\\(([0-9]+)\\)$"));
    const int at = number.indexIn(name);
    if (at >= 0) {
        bool ok = false;
        const int value = number.cap(1).toInt(&ok);
        // A number that doesn't fit an int, or is already the largest one, can't be raised; such a
        // name gets a fresh " (1)" behind it instead.
        if (ok && value < std::numeric_limits<int>::max())
            return name.left(at) + QStringLiteral("(%1)").arg(value + 1);
    }
    return QStringLiteral("%1 (1)").arg(name);
}

} // namespace

Folder::Folder(QObject *parent, DataStore *store, bool isFromZoteroApi)
    : SyncedFilter(QStringLiteral("Folder"), parent, store, isFromZoteroApi)
{
    init(nullptr);
}

Folder::Folder(const QString &name, Filter *parentFilter, QObject *parent, DataStore *store,
               bool isFromZoteroApi)
    : SyncedFilter(QStringLiteral("Folder:") + name, parent, store, isFromZoteroApi)
{
    init(parentFilter);
    setName(name);
}

// Clears the pointers to this folder on both sides, so neither the parent nor the children keep a
// dangling one. No signal is emitted, and the children are not deleted here.
Folder::~Folder()
{
    if (m_parentFolder)
        m_parentFolder->m_childFolders.removeAll(this);
    for (Folder *child : qAsConst(m_childFolders))
        child->m_parentFolder = nullptr;
}

void Folder::init(Filter *parentFilter)
{
    qRegisterMetaType<Folder *>("Folder*");
    qRegisterMetaType<QList<Folder *>>("QList<Folder*>");
    // These are the folder's own child signals: when a folder is added or removed as a plain child
    // filter, the handlers bring the folder links in line.
    connect(this, &Filter::childFilterAdded, this, &Folder::handleChildFilterAdded);
    connect(this, &Filter::childFilterRemoved, this, &Folder::handleChildFilterRemoved);
    if (parentFilter)
        parentFilter->addChildFilter(this);
}

QString Folder::name() const
{
    return m_name;
}

// Stores the name without looking at the siblings; setUniqueName and setParentFilter do that. The
// comparison comes after the cut, so a longer name with the same first 255 units is no change and
// emits nothing.
void Folder::setName(const QString &name)
{
    const QString cut = name.left(folderNameMaximumLength);
    if (cut == m_name)
        return;
    m_name = cut;
    emit dataChanged();
    emit renamed(cut);
}

bool Folder::rename(const QString &name)
{
    if (name.isEmpty())
        return false;
    setName(name);
    return true;
}

// Looks for clashes under the current parent filter, so the folder has to be attached first.
// Without a parent there is nothing to clash with and the name is taken as given.
void Folder::setUniqueName(const QString &name)
{
    const QString unique = uniqueNameAmongstSiblings(this, name.left(folderNameMaximumLength),
                                                     childFoldersOfFilter(parentFilter()));
    if (unique == m_name)
        return;
    m_name = unique;
    emit dataChanged();
    emit renamed(unique);
}

Folder *Folder::parentFolder() const
{
    return m_parentFolder;
}

QList<Folder *> Folder::childFolders() const
{
    return m_childFolders;
}

QList<Folder *> Folder::siblings() const
{
    QList<Folder *> result;
    if (m_parentFolder)
        result = m_parentFolder->childFolders();
    else if (Group *group = ascendToGroup())
        result = group->topLevelFolders();
    result.removeAll(const_cast<Folder *>(this));
    return result;
}

bool Folder::setParentFolder(Folder *parent)
{
    // Also ends re-entry: the handlers for added children call back here, and by then
    // m_parentFolder already holds the new parent.
    if (parent == m_parentFolder)
        return true;
    // A folder below itself would form a loop, and the upward walk in accepts would never end.
    if (parent == this || isParentOf(parent))
        return false;

    if (Folder *oldParent = m_parentFolder) {
        oldParent->m_childFolders.removeOne(this);
        // Undoes the connection made on attaching; otherwise the old parent would still react to
        // this folder's removal request.
        disconnect(this, &Filter::removalRequested, oldParent, &Folder::childFolderRemoved);
        m_parentFolder = nullptr;
        emit oldParent->childRemoved(this);
    }
    if (parent) {
        parent->m_childFolders.append(this);
        connect(this, &Filter::removalRequested, parent, &Folder::childFolderRemoved);
        // Set before setParentFilter runs, because both child handlers compare against this
        // pointer to tell a finished move from a new one.
        m_parentFolder = parent;
        emit parent->childAdded(this);
        setParentFilter(parent);
    } else {
        // The group is looked up before the filter's parent is replaced. With no group the
        // argument is null.
        setParentFilter(ascendToGroup());
    }
    emit parentChanged(parent);
    return true;
}

bool Folder::addChild(Folder *child)
{
    if (!child)
        return false;
    return child->setParentFolder(this);
}

// A folder that is not a direct child is ignored. A child is only detached from this folder, not
// deleted.
void Folder::removeChild(Folder *child)
{
    if (child && child->m_parentFolder == this)
        child->setParentFolder(nullptr);
}

// Settles the name before attaching, so the folder doesn't join siblings under a name they already
// use: "Notes" moved next to "notes" becomes "Notes (1)".
void Folder::setParentFilter(Filter *parent)
{
    const QList<Folder *> siblings = childFoldersOfFilter(parent);
    QString base = m_name;
    QString unique = uniqueNameAmongstSiblings(this, base, siblings);
    // Cutting the numbered name to the limit could drop its number and bring
    // the clash back: shorten the name instead, so the number fits.
    while (unique.size() > folderNameMaximumLength && !base.isEmpty()) {
        // A taken name of 255 units yields 259 with " (1)", so 4 are chopped. The remaining 251
        // are used as they are if free, or numbered to exactly 255. The base shrinks on each pass,
        // so the loop ends.
        base.chop(unique.size() - folderNameMaximumLength);
        unique = uniqueNameAmongstSiblings(this, base, siblings);
    }
    if (unique != m_name)
        setName(unique);
    Filter::setParentFilter(parent);
}

// Attaches as it is: no check for a clashing name, and m_parentFolder is left alone.
void Folder::setParentGroupFilter(Filter *parent)
{
    Filter::setParentFilter(parent);
}

// The right to change a folder comes from its group alone; a folder outside a group counts as
// writable.
bool Folder::isReadOnly() const
{
    const Group *group = ascendToGroup();
    return group && group->isReadOnly();
}

bool Folder::canRename() const
{
    return !isReadOnly();
}

bool Folder::canRemove() const
{
    return !isReadOnly();
}

bool Folder::canAddChildFolder() const
{
    return !isReadOnly();
}

bool Folder::canAddDocuments() const
{
    return true;
}

int Folder::documentRemovalType() const
{
    return isReadOnly() ? 0 : 1;
}

bool Folder::separateUploadDownloadPolicy() const
{
    const SyncedFilter *group = ascendToGroup();
    return group && group->separateUploadDownloadPolicy();
}

// True for documents in this folder or anywhere below it: each of the document's folders is
// followed upward until this one is met. The group must accept the document as well.
bool Folder::accepts(const Document::Pointer &document) const
{
    if (!document)
        return false;
    const SyncedFilter *group = ascendToGroup();
    if (group && !acceptsOf(group, document))
        return false;
    return document->anyFolder([this](const Folder *folder) {
        for (const Folder *node = folder; node; node = node->m_parentFolder) {
            if (node == this)
                return true;
        }
        return false;
    });
}

void Folder::accept(const QList<Document::Pointer> &documents)
{
    // A document entering a folder may leave the trash too: both in one
    // transaction.
    const DataStore::Transaction transaction(transactionStore());
    // The group goes first, since accepts turns down a document that the group doesn't accept.
    if (SyncedFilter *group = ascendToGroup())
        group->accept(documents);

    // Every addition is announced to the whole tree; count them once.
    Filter *root = folderTreeRoot(this);
    root->beginCountBatch();
    // Adding a document to a folder calls back into addDocument; while the flag is set,
    // documentsEntered returns at once instead of starting another accept for each document.
    m_busy = true;
    QList<Document::Pointer> added;
    // Tests direct membership only. Using accepts here would skip a document that so far sits just
    // in a subfolder.
    const auto inThisFolder = [this](const Folder *folder) { return folder == this; };
    for (int at = 0; at < documents.size(); ++at) {
        const Document::Pointer &document = documents.at(at);
        if (!document)
            continue;
        // A library's load hands over each folder's records at once: they
        // are asked for ahead, and no list of folders is made for each.
        Document::prefetchAhead(documents, at);
        if (!document->anyFolder(inThisFolder)) {
            document->addToFolder(this);
            added.append(document);
        }
        if (accessType() == PublicAccess)
            document->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, false);
    }
    // Lowered before the signal, so that receivers can add or remove documents in turn.
    m_busy = false;
    root->endCountBatch();
    if (!added.isEmpty())
        emit documentsAdded(added);
}

// Empties the subfolders first, because a document left in one of them would still be accepted
// here. The signal carries the list as given, including documents that were not in the folder.
void Folder::stopAccepting(const QList<Document::Pointer> &documents)
{
    Filter *root = folderTreeRoot(this);
    root->beginCountBatch();
    m_busy = true;
    for (Folder *child : childFolders())
        child->stopAccepting(documents);
    for (const Document::Pointer &document : documents) {
        if (document && document->folders().contains(this))
            document->removeFromFolder(this);
    }
    m_busy = false;
    root->endCountBatch();
    emit documentsRemoved(documents);
}

// Serves two callers. For a document not yet in here it writes the membership; the call that comes
// back from the document then finds it inside and takes one of the other branches, which update
// the tree.
void Folder::addDocument(Document::Pointer document)
{
    if (!document)
        return;
    if (!document->folders().contains(this)) {
        const DataStore::Transaction transaction(transactionStore());
        document->addToFolder(this);
    } else if (callQueue().handsOver()) {
        // Called back by a worker's Document::addToFolder: the tree changes on
        // its own thread only, and only if the document is still in here then.
        callQueue().post(
                document,
                [this, document] {
                    if (document->folders().contains(this))
                        documentsEntered({document});
                },
                false);
    } else {
        documentsEntered({document});
    }
}

void Folder::addLoadedDocuments(const QList<Document::Pointer> &documents)
{
    documentsEntered(documents);
}

void Folder::removeDocument(Document::Pointer document)
{
    if (!document)
        return;
    if (document->folders().contains(this)) {
        document->removeFromFolder(this);
    } else if (callQueue().handsOver()) {
        callQueue().post(
                document,
                [this, document] {
                    // The document may have been put back before the posted call runs; then it has
                    // not left and nothing is announced.
                    if (!document->folders().contains(this))
                        documentLeft(document);
                },
                false);
    } else {
        documentLeft(document);
    }
}

// Documents already in here give accept nothing to announce, so the whole list is announced
// afterwards.
void Folder::documentsEntered(const QList<Document::Pointer> &documents)
{
    if (m_busy || documents.isEmpty())
        return;
    const DataStore::Transaction transaction(transactionStore());
    accept(documents);
    emit documentsAdded(documents);
}

// During stopAccepting the flag is set, and that method announces its list once at the end.
void Folder::documentLeft(const Document::Pointer &document)
{
    if (!m_busy)
        emit documentsRemoved({document});
}

QVariant Folder::data(int role) const
{
    switch (role) {
    // The prefix is hidden for display only: "Zotero - Thesis" shows as "Thesis", while the edit
    // role returns the full name so that editing doesn't lose it.
    case Qt::DisplayRole: {
        const QLatin1String prefix("Zotero - ");
        return m_name.startsWith(prefix) ? m_name.mid(prefix.size()) : m_name;
    }
    case Qt::DecorationRole:
        switch (accessType()) {
        case SubscribedAccess:
            return subscribedIcon();
        case PublicAccess:
            return publicIcon();
        case PrivateAccess:
            return privateIcon();
        }
        return QVariant();
    case Qt::EditRole:
        return m_name;
    default:
        return QVariant();
    }
}

QList<Document::Pointer> Folder::countCandidates(const FilterCountBatch &batch) const
{
    return batch.documentsConcerning(this);
}

// Relies on sender(), so it works only as a slot; called directly it finds no sender and does
// nothing.
void Folder::childFolderRemoved()
{
    if (auto *child = qobject_cast<Filter *>(sender()))
        removeChildFilter(child);
}

void Folder::handleChildFilterAdded(Filter *filter)
{
    if (auto *folder = qobject_cast<Folder *>(filter))
        folder->setParentFolder(this);
}

void Folder::handleChildFilterRemoved(Filter *filter)
{
    auto *folder = qobject_cast<Folder *>(filter);
    // In a move the folder already points to its new parent, or to none, when the old one reports
    // the loss; without this check the move would be undone.
    if (folder && folder->m_parentFolder == this)
        folder->setParentFolder(nullptr);
}

// Filters other than folders and groups give an empty list, which means no name can clash there.
QList<Folder *> childFoldersOfFilter(Filter *filter)
{
    if (!filter)
        return {};
    if (auto *folder = qobject_cast<Folder *>(filter))
        return folder->childFolders();
    if (auto *group = qobject_cast<Group *>(filter))
        return group->topLevelFolders();
    return {};
}

// Ignores case and skips the folder itself, so it can keep its own name. With siblings "Notes" and
// "notes (1)", the name "Notes" goes to "Notes (1)" and then "Notes (2)". Each new candidate is
// checked against all siblings again. The result is not cut to the length limit.
QString uniqueNameAmongstSiblings(Folder *folder, const QString &name,
                                  const QList<Folder *> &siblings)
{
    QString candidate = name;
    for (;;) {
        bool taken = false;
        for (const Folder *sibling : siblings) {
            if (sibling != folder && sibling
                && sibling->name().compare(candidate, Qt::CaseInsensitive) == 0) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
        candidate = nextFolderNameCandidate(candidate);
    }
}

#include "moc_Folder.cpp"
