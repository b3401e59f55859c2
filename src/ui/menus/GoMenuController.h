#pragma once

#include <QList>
#include <QObject>

#include <functional>

#include "ui/menus/ViewerPageNavigation.h"

class QAction;
class QMenu;
class QWidget;

// Fills the "Go" menu with the page commands for the PDF of the current
// viewer tab.
class GoMenuController : public QObject
{
    Q_OBJECT

public:
    // Gives the PDF of the window's current viewer tab; null when the
    // current tab shows none.
    using CurrentViewer = std::function<ViewerPageNavigation *()>;

    GoMenuController(QMenu *menu, CurrentViewer currentViewer, QWidget *parent);
    ~GoMenuController() override;

    // The menu's own action first, so that the whole menu shows and hides
    // with the viewer commands.
    QList<QAction *> menuActions() const;

public slots:
    void pageNumber();
    void up();
    void down();
    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();

private:
    void navigate(ViewerPageNavigation::NavigationAction action);

    QMenu *m_menu;
    CurrentViewer m_currentViewer;
    QWidget *m_parentWidget;
};
