/*
 * Makes a row that only takes up room: it accepts no document, refuses selection and answers the
 * size role itself, leaving other roles to Filter.
 */
#include "data/SpacerEntry.h"

SpacerEntry::SpacerEntry(QObject *parent)
    : Filter(QStringLiteral("SpacerEntry"), parent)
{ }

bool SpacerEntry::accepts(const Document::Pointer &) const
{
    return false;
}

bool SpacerEntry::canSelect() const
{
    return false;
}

QVariant SpacerEntry::data(int role) const
{
    if (role == Qt::SizeHintRole)
        return m_sizeHint;
    return Filter::data(role);
}

int SpacerEntry::count() const
{
    return -1;
}

#include "moc_SpacerEntry.cpp"
