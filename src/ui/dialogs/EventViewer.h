#pragma once

#include <QDialog>
#include <QModelIndex>

class QStandardItemModel;
class QTableView;
class EventModel;
class PopoverWidget;

// The debug console's list of recorded usage events: a click on an event's
// attributes shows them in a popover; the list can be emptied and copied.
class EventViewer : public QDialog
{
    Q_OBJECT

public:
    explicit EventViewer(QWidget *parent = nullptr);

    // Shows another event model, or none; the viewer does not own it.
    void setModel(EventModel *model);

    QTableView *table() const { return m_table; }
    PopoverWidget *popover() const { return m_popover; }
    QTableView *detailsTable() const { return m_detailsTable; }

public slots:
    void itemClicked(const QModelIndex &index);
    void clear();
    void copyToClipboard();

private:
    QTableView *m_table;
    EventModel *m_model = nullptr;
    PopoverWidget *m_popover;
    QTableView *m_detailsTable;
    QStandardItemModel *m_detailsModel;
};
