#pragma once

#include "ui/widgets/CitationTextDelegate.h"

// The citation editor's suggestion list: citations drawn as in an active
// window, never elided, with a little room between rows.
class CitationSuggestionDelegate : public CitationTextDelegate
{
    Q_OBJECT

public:
    using CitationTextDelegate::CitationTextDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
