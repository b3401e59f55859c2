/*
 * Adds no condition of its own and forwards each request to the parent filter; without a parent,
 * adding is refused, the removal type is 0, and accepting or removing documents does nothing.
 */
#include "data/NoOpFilter.h"

NoOpFilter::NoOpFilter(const QString &label, Filter *parent)
    : Filter(QStringLiteral("NoOpFilter:") + label, parent)
{
    setLabel(label);
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/folder-all.png")));
    if (parent)
        parent->addChildFilter(this);
}

bool NoOpFilter::accepts(const Document::Pointer &document) const
{
    return parentAccepts(document);
}

bool NoOpFilter::canAddDocuments() const
{
    // The parent is tested first, so a filter without one answers false instead of calling through
    // null.
    return parentFilter() && parentFilter()->canAddDocuments();
}

int NoOpFilter::documentRemovalType() const
{
    return parentFilter() ? parentFilter()->documentRemovalType() : 0;
}

void NoOpFilter::accept(const QList<Document::Pointer> &documents)
{
    if (parentFilter())
        parentFilter()->accept(documents);
}

void NoOpFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    if (parentFilter())
        parentFilter()->stopAccepting(documents);
}

#include "moc_NoOpFilter.cpp"
