#pragma once

#include <QItemSelection>
#include <QObject>

class QAbstractItemView;
class QStackedWidget;

// Switches the pages inside the library tab; while a page other than the
// document list is shown, the collections view shows no selection, and the
// selection comes back with the document list.
class LibraryTabStackController : public QObject
{
    Q_OBJECT

public:
    LibraryTabStackController(QStackedWidget *stack, QAbstractItemView *filtersView,
                              QWidget *filtersPage, QObject *parent = nullptr);

    void showWidget(QWidget *page);
    void hideWidget(QWidget *page);
    bool isCurrentWidget(QWidget *page) const;
    QStackedWidget *stackedLayoutWidget() const { return m_stack; }

private slots:
    void currentChanged(int index);
    void filtersViewSelectionChanged(const QItemSelection &selected,
                                     const QItemSelection &deselected);

private:
    QStackedWidget *m_stack;
    QAbstractItemView *m_filtersView;
    QItemSelection m_savedSelection;
    QWidget *m_filtersPage;
};
