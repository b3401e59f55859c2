/*
 * Keeps the stack's current page and the collections view's selection in step, each change driving
 * the other. Selecting a collection brings up the filters page; leaving that page stores and
 * clears the selection, and coming back restores it.
 */
#include "ui/mainWindow/LibraryTabStackController.h"

#include <QAbstractItemView>
#include <QStackedWidget>

LibraryTabStackController::LibraryTabStackController(QStackedWidget *stack,
                                                     QAbstractItemView *filtersView,
                                                     QWidget *filtersPage, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
    , m_filtersView(filtersView)
    , m_filtersPage(filtersPage)
{
    connect(stack, &QStackedWidget::currentChanged, this,
            &LibraryTabStackController::currentChanged);
    // The view needs its model by now: selectionModel() is null without one, and a model set later
    // brings a new selection model that this connection does not watch.
    connect(filtersView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LibraryTabStackController::filtersViewSelectionChanged);
}

void LibraryTabStackController::showWidget(QWidget *page)
{
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

void LibraryTabStackController::hideWidget(QWidget *page)
{
    // removeWidget() does not delete the page, so showWidget() can add it again.
    if (m_stack->indexOf(page) >= 0)
        m_stack->removeWidget(page);
}

bool LibraryTabStackController::isCurrentWidget(QWidget *page) const
{
    return m_stack->currentWidget() == page;
}

void LibraryTabStackController::filtersViewSelectionChanged(const QItemSelection &selected,
                                                            const QItemSelection &)
{
    // Clearing the selection in currentChanged() also lands here, but with nothing newly selected;
    // without this test it would bring the filters page straight back.
    if (!selected.isEmpty())
        showWidget(m_filtersPage);
}

void LibraryTabStackController::currentChanged(int)
{
    QItemSelectionModel *selection = m_filtersView->selectionModel();
    if (m_stack->currentWidget() == m_filtersPage) {
        // A selection already present is the one that brought the page up; adding the stored one
        // would mix the two.
        if (!selection->hasSelection())
            selection->select(m_savedSelection, QItemSelectionModel::Select);
    } else if (selection->hasSelection()) {
        // Stored before clearing, and only if there is one: moving between two other pages keeps
        // what was stored first.
        m_savedSelection = selection->selection();
        selection->clearSelection();
    }
}

#include "moc_LibraryTabStackController.cpp"
