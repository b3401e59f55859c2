/*
 * Supplies a selectable filter node with its own label and icon that matches no document.
 */
#include "data/DeduplicationFilter.h"

#include <QIcon>

DeduplicationFilter::DeduplicationFilter(QObject *parent)
    : Filter(QStringLiteral("DeduplicationFilter"), parent)
{
    setLabel(tr("Duplicates"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/documents-exclamation.png")));
}

DeduplicationFilter::~DeduplicationFilter() = default;

bool DeduplicationFilter::accepts(const Document::Pointer &) const
{
    return false;
}

int DeduplicationFilter::count() const
{
    // Negative, so it cannot be taken for a real count of zero.
    return -1;
}

bool DeduplicationFilter::canSelect() const
{
    return true;
}

QVariant DeduplicationFilter::data(int role) const
{
    // Until setSizeHint is called this is an invalid QSize.
    if (role == Qt::SizeHintRole)
        return m_sizeHint;
    return Filter::data(role);
}

#include "moc_DeduplicationFilter.cpp"
