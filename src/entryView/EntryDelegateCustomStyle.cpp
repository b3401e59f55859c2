/*
 * Overrides two drawing hooks of QCommonStyle: two primitives are swallowed, and an item's text
 * rectangle shrinks by the stored margins. Other elements go through unchanged.
 */
#include "entryView/EntryDelegateCustomStyle.h"

EntryDelegateCustomStyle::EntryDelegateCustomStyle(QObject *parent)
{
    setParent(parent);
}

void EntryDelegateCustomStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                             QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect || element == PE_PanelItemViewItem)
        return;
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}

QRect EntryDelegateCustomStyle::subElementRect(SubElement element, const QStyleOption *option,
                                               const QWidget *widget) const
{
    const QRect rect = QCommonStyle::subElementRect(element, option, widget);
    if (element != SE_ItemViewItemText)
        return rect;
    // Check box and icon keep their places; only the text moves. Margins of 4, 2, 4, 2 turn a 100
    // by 20 text rectangle into 92 by 16.
    return rect.adjusted(m_margins.left(), m_margins.top(), -m_margins.right(),
                         -m_margins.bottom());
}

#include "moc_EntryDelegateCustomStyle.cpp"
