/*
 * Gathers the documents of the followed groups that are marked for deletion into an entry labelled
 * Trash. A group hands over its present documents when it is added and later changes through its
 * signals; this filter then observes each document and adjusts its counts. Removing a group, or
 * destroying the filter, takes back both.
 */
#include "data/DeletedFilter.h"

#include "data/Group.h"
#include "data/NoOpFilter.h"

DeletedFilter::DeletedFilter(QObject *parent)
    : FieldValueFilter(DocumentEnums::DeletionPendingField, true, false,
                       QStringLiteral("DeletedFilter"), parent)
{
    setLabel(tr("Trash"));
    auto *all = new NoOpFilter(tr("All Deleted Documents"), this);
    all->setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/trash.png")));
}

DeletedFilter::~DeletedFilter()
{
    QList<Document::Pointer> documents;
    for (const QPointer<Group> &group : qAsConst(m_groups)) {
        // A group destroyed earlier reads as null through its QPointer and is skipped.
        if (group)
            documents += group->documents().values();
    }
    // Leaves every document at once: one by one is quadratic in a large
    // library.
    unobserveAll();
    forgetDocuments(documents);
}

bool DeletedFilter::accepts(const Document::Pointer &document) const
{
    if (!FieldValueFilter::accepts(document))
        return false;
    // A document without a group passes; just a read-only group shuts its documents out.
    const Group *group = document->group();
    return !group || !group->isReadOnly();
}

int DeletedFilter::documentRemovalType() const
{
    return 3;
}

void DeletedFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    Group::removeFromParentGroup(documents);
}

int DeletedFilter::count() const
{
    return -1;
}

void DeletedFilter::addGroup(Group *group)
{
    if (!group)
        return;
    m_groups.append(group);
    addDocuments(group->documents().values());
    connect(group, &Filter::documentsAdded, this, &DeletedFilter::addDocuments);
    connect(group, &Filter::documentsRemoved, this, &DeletedFilter::removeDocuments);
}

void DeletedFilter::removeGroup(Group *group)
{
    // The order matters: the group's documents are let go while it can still list them, and after
    // the disconnect no signal of it can bring documents back.
    if (!group)
        return;
    // Dropped from the counts too, or the entry below would keep showing them.
    removeDocuments(group->documents().values());
    disconnect(group, nullptr, this, nullptr);
    m_groups.removeAll(group);
}

void DeletedFilter::addDocuments(const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : documents)
        document->addObserver(this);
    adjustCount(documents);
}

void DeletedFilter::removeDocuments(const QList<Document::Pointer> &documents)
{
    unobserveDocuments(documents);
    forgetDocuments(documents);
}

#include "moc_DeletedFilter.cpp"
