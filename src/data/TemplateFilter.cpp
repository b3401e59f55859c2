/*
 * Acts as a placeholder row that shows a prompt as its display text and offers an unused name as
 * its edit text. The name is worked out afresh on each request, by testing numbered candidates
 * against the edit texts of the siblings.
 */
#include "data/TemplateFilter.h"

#include <QApplication>
#include <QColor>
#include <QFont>

TemplateFilter::TemplateFilter(const QString &defaultText, Filter *parent)
    : Filter(QStringLiteral("TemplateFilter"), parent)
    , m_defaultText(defaultText)
{
    // Without a parent the entry hangs nowhere, and firstFreeName() has no siblings to check.
    if (parent)
        parent->addChildFilter(this);
}

bool TemplateFilter::accepts(const Document::Pointer &) const
{
    return false;
}

bool TemplateFilter::canEdit() const
{
    return m_canEdit;
}

void TemplateFilter::accept(const QList<Document::Pointer> &documents)
{
    if (parentFilter())
        parentFilter()->accept(documents);
}

QVariant TemplateFilter::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return m_defaultText;
    case Qt::EditRole:
        return firstFreeName();
    case Qt::FontRole:
        return QApplication::font();
    case Qt::ForegroundRole:
        return QColor(Qt::gray).darker(200);
    default:
        return Filter::data(role);
    }
}

int TemplateFilter::count() const
{
    // No real number of documents, so it can be told apart from an empty entry's 0.
    return -1;
}

void TemplateFilter::setDefaultText(const QString &text)
{
    m_defaultText = text;
    emit dataChanged();
}

void TemplateFilter::setDefaultName(const QString &name)
{
    // Emits nothing, unlike setDefaultText(); the new name shows at the next request for the edit
    // text.
    m_defaultName = name;
}

void TemplateFilter::setCanEdit(bool canEdit)
{
    m_canEdit = canEdit;
}

QString TemplateFilter::editName(int number) const
{
    if (number == 1)
        return m_defaultName;
    return QStringLiteral("%1 %2").arg(m_defaultName).arg(number);
}

QString TemplateFilter::firstFreeName() const
{
    const QList<Filter *> siblings
            = parentFilter() ? parentFilter()->childFilters() : QList<Filter *>();
    // Ends because the siblings are finite in number. With the default name "New" and siblings
    // "New" and "New 2", the third candidate, "New 3", is returned.
    for (int number = 1;; ++number) {
        QString candidate = editName(number);
        bool taken = false;
        for (Filter *sibling : siblings) {
            // Skipping this entry is essential: its own edit text comes from firstFreeName(),
            // which would call itself without end. The comparison is case-sensitive.
            if (sibling != this && sibling->data(Qt::EditRole).toString() == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
    }
}

#include "moc_TemplateFilter.cpp"
