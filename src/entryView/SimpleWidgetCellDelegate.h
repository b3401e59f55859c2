#pragma once

#include "entryView/EntryCellDelegate.h"

// A cell of the document list shown by one live widget: centred at its own
// size, or covering the whole cell.
class SimpleWidgetCellDelegate : public EntryCellDelegate
{
public:
    SimpleWidgetCellDelegate() = default;
    ~SimpleWidgetCellDelegate() override;

    int height() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QRect &viewportRect,
               const EntryColumnInfo &column, int row, int columnIndex,
               const Entry &entry) override;

protected:
    bool m_centerWidget = true;
};
