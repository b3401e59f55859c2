/*
 * Paints the background of an unselected row in FiltersView's highlight colour when its
 * HighlightRole is true, and leaves every other primitive to the proxied style.
 */
#include "ui/lists/FiltersViewStyle.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include "data/FiltersModel.h"
#include "ui/lists/FiltersView.h"

FiltersViewStyle::FiltersViewStyle(QStyle *base, QObject *parent)
    : Corvanta::ProxyStyle(base)
{
    setParent(parent);
}

void FiltersViewStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const
{
    if (element == PE_PanelItemViewItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (item && !(item->state & State_Selected)
            && item->index.data(FiltersModel::HighlightRole).toBool()) {
            painter->fillRect(item->rect, QBrush(FiltersView::rowHighlightColor()));
            // Returning here skips the base style, whose own panel background could cover the
            // fill.
            return;
        }
    }
    Corvanta::ProxyStyle::drawPrimitive(element, option, painter, widget);
}

#include "moc_FiltersViewStyle.cpp"
