#pragma once

#include <QSizePolicy>

#include "ui/chrome/MainToolBarBase.h"

class QMainWindow;
class QMenu;
class QToolBar;
class SpacerWidget;
class ToolBarProfileWidget;

// The strip of large buttons across the main window: the PDF tools, zoom,
// adding documents, folders, sync, trash, citations and help, then the search
// field and the signed-in user. Captions under the buttons can be switched
// off; one generated style sheet gives the bar and its buttons their look.
class MainToolBar : public MainToolBarBase
{
    Q_OBJECT

public:
    MainToolBar(QMenu *menu, SearchField *searchField, QMainWindow *window);

    void loadSettings() override;
    QList<QAction *>
    populateToolBar(const QHash<ActionFactory::Action, QAction *> &actions) override;
    void setFullScreenMode(bool on) override;
    QWidget *qtWidget() const override;
    void restoreToolBar() override;
    SearchField *searchField() const override;
    void setEventLog(EventLog *log) override;
    QWidget *getActionButtonWidget(ActionFactory::Action id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    ToolBarProfileWidget *profileWidget() const { return m_profileWidget; }
    // The whole style sheet for an icon prefix ("mac", "linux") and scale.
    static QString styleSheet(const QString &prefix, double scale);

private slots:
    void toggleToolbarText();
    void showToolbarContextMenu(const QPoint &pos);
    void refresh();

private:
    void createContextMenu();
    void applyPlatformStyling();
    void insertToolBarActions(const QHash<ActionFactory::Action, QAction *> &actions);
    void insertSearchWidget();
    void insertProfileWidget();
    // A widget in a slot of its own, under an empty caption.
    void addWidgetSlot(QWidget *widget);
    QWidget *addAction(QAction *action);
    QWidget *addCombinedActions(const QVector<QAction *> &actions, const QString &title);
    SpacerWidget *addSeparatorWidget(QSizePolicy::Policy policy);
    QAction *widgetAction(ActionFactory::Action id);
    void populateToolBarMenu(QMenu *menu);
    void setCaptionsVisible(bool visible);

    QToolBar *m_toolBar;
    QMenu *m_contextMenu = nullptr;
    QAction *m_showTextAction = nullptr;
    bool m_fullScreen = false;
    SearchField *m_searchField;
    ToolBarProfileWidget *m_profileWidget = nullptr;
    QHash<ActionFactory::Action, QAction *> m_actions;
    double m_scale = 1.0;
};

// Sets a dynamic property on every widget in the tree that has a style sheet
// of its own, and re-applies that sheet so that selectors on it take effect.
void setStylePropertyRecursive(QWidget *widget, const char *name, const QString &value);
