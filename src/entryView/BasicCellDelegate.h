#pragma once

#include <QMargins>

#include "entryView/EntryCellDelegate.h"

// Draws a text cell of the document list: up to two lines from the top of
// the cell, left or right aligned, with margins kept free. One serves every
// row of its column.
class BasicCellDelegate : public EntryCellDelegate
{
public:
    BasicCellDelegate(bool alignRight, const QMargins &margins);
    ~BasicCellDelegate() override;

    QWidget *widget() override;
    // Two lines of the view's font plus its leading and the margins.
    int height() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QRect &viewportRect,
               const EntryColumnInfo &column, int row, int columnIndex,
               const Entry &entry) override;

    bool alignRight() const { return m_alignRight; }
    QMargins margins() const { return m_margins; }

protected:
    void onInit(QWidget *parent, QTableView *view) override;
    void onUpdateEntry(const Entry &entry, int row, int column) override;

private:
    bool m_alignRight;
    QMargins m_margins;
};
