#pragma once

#include <QMargins>
#include <QRect>
#include <QStyleOptionViewItem>

#include "entryView/Entry.h"
#include "entryView/EntryColumnInfo.h"

class QAbstractItemModel;
class QPainter;
class QTableView;
class QWidget;

// Draws the cells of one column of an entry table, possibly through a live
// widget; a pool hands it every row that falls in its slot. Owned by the
// provider that made it.
class EntryCellDelegate
{
public:
    EntryCellDelegate() = default;
    virtual ~EntryCellDelegate();
    EntryCellDelegate(const EntryCellDelegate &) = delete;
    EntryCellDelegate &operator=(const EntryCellDelegate &) = delete;

    // Null for delegates that only paint.
    virtual QWidget *widget() = 0;
    // The row height it needs.
    virtual int height() = 0;

    void init(QWidget *parent, QTableView *view);
    void updateEntry(const Entry &entry, int row, int column);

    QTableView *view() const { return m_view; }
    QAbstractItemModel *model() const;
    int row() const { return m_row; }
    int column() const { return m_column; }

    // Asks for a height of its current row (with variable row heights).
    void setRowCustomHeight(int height);
    void setWidgetStyleSheetClass(const QString &name);

    void paintDefault(QPainter *painter, const QStyleOptionViewItem &option,
                      const QMargins &margins);
    void paintDefaultContents(QPainter *painter, const QStyleOptionViewItem &option,
                              const QMargins &margins);
    void paintDefaultBackground(QPainter *painter, const QStyleOptionViewItem &option);

protected:
    // Creates the widget as a child of parent.
    virtual void onInit(QWidget *parent, QTableView *view) = 0;
    // Shows the entry of the row it now serves.
    virtual void onUpdateEntry(const Entry &entry, int row, int column) = 0;

public:
    // The option's rectangle is the cell; viewportRect is the whole viewport.
    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const QRect &viewportRect, const EntryColumnInfo &column, int row,
                       int columnIndex, const Entry &entry)
            = 0;

private:
    QTableView *m_view = nullptr;
    int m_row = 0;
    int m_column = 0;
};
