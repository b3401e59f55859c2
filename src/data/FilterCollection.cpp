/*
 * Answers the Filter queries with fixed values, so nothing here depends on documents: accepts()
 * refuses each one and accept() ignores the list. The constructor can hang one template entry
 * beneath the node.
 */
#include "data/FilterCollection.h"

#include "data/TemplateFilter.h"

FilterCollection::FilterCollection(bool withCreateGroupEntry, QObject *parent)
    : Filter(QStringLiteral("FilterCollection"), parent)
{
    if (withCreateGroupEntry) {
        m_createCollectionFilter = new TemplateFilter(tr("Create Group..."), this);
        m_createCollectionFilter->setDefaultName(tr("Untitled Group"));
        addChildFilter(m_createCollectionFilter);
    }
}

bool FilterCollection::accepts(const Document::Pointer &) const
{
    return false;
}

int FilterCollection::documentRemovalType() const
{
    return 0;
}

// FiltersModel::flags() turns this answer into a drop-enabled row.
bool FilterCollection::canAddDocuments() const
{
    return true;
}

void FilterCollection::accept(const QList<Document::Pointer> &) { }

int FilterCollection::count() const
{
    return -1;
}

bool FilterCollection::canRename() const
{
    return false;
}

bool FilterCollection::canRemove() const
{
    return false;
}

// Null when the collection was built without the entry.
TemplateFilter *FilterCollection::createCollectionFilter() const
{
    return m_createCollectionFilter;
}

#include "moc_FilterCollection.cpp"
