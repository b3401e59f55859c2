/*
 * Fills the Go menu and passes its commands on to the viewer that is current at that moment. The
 * constructor ties each entry to a slot; the six movement slots call navigate() with their action,
 * while pageNumber() opens the go-to-page dialog. The viewer is looked up anew for each command,
 * so a change of tab needs no update here.
 */
#include "ui/menus/GoMenuController.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

GoMenuController::GoMenuController(QMenu *menu, CurrentViewer currentViewer, QWidget *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_currentViewer(std::move(currentViewer))
    , m_parentWidget(parent)
{
    // Qt maps Ctrl to Command and Alt to Option on macOS.
    m_menu->addAction(tr("Page Number..."), this, &GoMenuController::pageNumber,
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
    m_menu->addSeparator();
    // Up and Down take the platform's standard page keys; Next Page and Previous Page below use
    // the same keys with Alt, which keeps the two pairs apart.
    m_menu->addAction(tr("Up"), this, &GoMenuController::up,
                      QKeySequence(QKeySequence::MoveToPreviousPage));
    m_menu->addAction(tr("Down"), this, &GoMenuController::down,
                      QKeySequence(QKeySequence::MoveToNextPage));
    m_menu->addAction(tr("Next Page"), this, &GoMenuController::nextPage,
                      QKeySequence(Qt::ALT | Qt::Key_PageDown));
    m_menu->addAction(tr("Previous Page"), this, &GoMenuController::previousPage,
                      QKeySequence(Qt::ALT | Qt::Key_PageUp));
    m_menu->addSeparator();
    m_menu->addAction(tr("First Page"), this, &GoMenuController::firstPage,
                      QKeySequence(QKeySequence::MoveToStartOfDocument));
    m_menu->addAction(tr("Last Page"), this, &GoMenuController::lastPage,
                      QKeySequence(QKeySequence::MoveToEndOfDocument));
}

GoMenuController::~GoMenuController() = default;

// The list is a snapshot: an action added to the menu after the call is not in it. Separators are
// included, as Qt keeps them as actions.
QList<QAction *> GoMenuController::menuActions() const
{
    return QList<QAction *> {m_menu->menuAction()} + m_menu->actions();
}

void GoMenuController::pageNumber()
{
    if (ViewerPageNavigation *viewer = m_currentViewer ? m_currentViewer() : nullptr)
        viewer->showGoToPageDialog();
}

void GoMenuController::up()
{
    navigate(ViewerPageNavigation::UpAction);
}

void GoMenuController::down()
{
    navigate(ViewerPageNavigation::DownAction);
}

void GoMenuController::nextPage()
{
    navigate(ViewerPageNavigation::NextPageAction);
}

void GoMenuController::previousPage()
{
    navigate(ViewerPageNavigation::PreviousPageAction);
}

void GoMenuController::firstPage()
{
    navigate(ViewerPageNavigation::FirstPageAction);
}

void GoMenuController::lastPage()
{
    navigate(ViewerPageNavigation::LastPageAction);
}

// An unset lookup or a null viewer makes the command a silent no-op. The lookup is tested first
// because calling an empty std::function throws.
void GoMenuController::navigate(ViewerPageNavigation::NavigationAction action)
{
    if (ViewerPageNavigation *viewer = m_currentViewer ? m_currentViewer() : nullptr)
        viewer->goToPage(action);
}

#include "moc_GoMenuController.cpp"
