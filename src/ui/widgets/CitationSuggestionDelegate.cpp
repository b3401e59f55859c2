#include "ui/widgets/CitationSuggestionDelegate.h"

static QStyleOptionViewItem citationSuggestionOption(const QStyleOptionViewItem &option)
{
    QStyleOptionViewItem copy(option);
    copy.state |= QStyle::State_Active;
    copy.textElideMode = Qt::ElideNone;
    return copy;
}

void CitationSuggestionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    RichTextDelegate::paint(painter, citationSuggestionOption(option), index);
}

QSize CitationSuggestionDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    return RichTextDelegate::sizeHint(citationSuggestionOption(option), index) + QSize(0, 6);
}

#include "moc_CitationSuggestionDelegate.cpp"
