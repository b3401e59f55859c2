/*
 * Builds the main window's tool bar in two stages. The constructor creates the QToolBar, its style
 * sheet and the Show Text action; populateToolBar() later stores the action table and fills the
 * bar from it, adding a stretching spacer, the search field and the profile widget after the
 * buttons. Buttons get their action through widgetAction(), which swaps a SharedAction for the one
 * it gives this bar, and are wrapped in ToolBarActionWidgets. Switching captions and looking up a
 * button both find these wrappers again by walking the bar's actions. m_profileWidget stays null
 * until the bar is filled, so setEventLog() and refresh() test it first.
 */
#include "ui/chrome/MainToolBar.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QWidgetAction>

#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/ToolBarActionWidget.h"
#include "ui/chrome/ToolBarProfileWidget.h"
#include "ui/chrome/WindowChromeResources.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/SpacerWidget.h"

MainToolBar::MainToolBar(QMenu *menu, SearchField *searchField, QMainWindow *window)
    : MainToolBarBase(window)
    , m_searchField(searchField)
{
    // Runs ahead of applyPlatformStyling(), whose style sheet refers to images under the :images/
    // resource path.
    initWindowChromeResources();
    m_toolBar = new QToolBar(window);
    // QMainWindow::saveState() and restoreState() identify a tool bar by its object name, so
    // changing it loses saved positions.
    m_toolBar->setObjectName(QStringLiteral("mainWindowToolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Takes the bar out of the main window's list of tool bars to show or hide, so the user cannot
    // switch it off there.
    m_toolBar->toggleViewAction()->setVisible(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    applyPlatformStyling();
    // Has to come before populateToolBarMenu(), which puts the action created here into the
    // window's menu.
    createContextMenu();
    populateToolBarMenu(menu);
    window->addToolBar(m_toolBar);
}

void MainToolBar::createContextMenu()
{
    m_contextMenu = new QMenu(m_toolBar);
    m_contextMenu->setObjectName(QStringLiteral("mainWindowToolbarContextMenu"));
    m_showTextAction = m_contextMenu->addAction(tr("Show Text"));
    m_showTextAction->setCheckable(true);
    // The choice of the last run; unset, captions are shown.
    m_showTextAction->setChecked(Settings::global()->value(Settings::Toolbar_ShowText).toBool());
    // Unlike toggled, triggered is not emitted by setChecked(), so restoring the stored choice
    // above or setting it from code does not write the setting again.
    connect(m_showTextAction, &QAction::triggered, this, &MainToolBar::toggleToolbarText);
}

void MainToolBar::populateToolBarMenu(QMenu *menu)
{
    // Both menus hold the same QAction, so their check marks cannot differ. It still belongs to
    // m_contextMenu, as QMenu does not take ownership of an existing action.
    if (menu)
        menu->addAction(m_showTextAction);
}

void MainToolBar::loadSettings() { }

void MainToolBar::restoreToolBar() { }

QWidget *MainToolBar::qtWidget() const
{
    return m_toolBar;
}

SearchField *MainToolBar::searchField() const
{
    return m_searchField;
}

// Has an effect only once populateToolBar() has created the profile widget; a log passed earlier
// is not kept for it.
void MainToolBar::setEventLog(EventLog *log)
{
    if (m_profileWidget)
        m_profileWidget->setEventLog(log);
}

// Nothing here empties the bar first, so a second call would append another spacer and another set
// of widgets. The returned list is always empty.
QList<QAction *>
MainToolBar::populateToolBar(const QHash<ActionFactory::Action, QAction *> &actions)
{
    // Must be stored before the buttons are inserted: widgetAction() looks ids up in m_actions,
    // not in the parameter.
    m_actions = actions;
    insertToolBarActions(actions);
    SpacerWidget *spacer = addSeparatorWidget(QSizePolicy::MinimumExpanding);
    // The spacer takes up the free width, which pushes the search field and the profile widget to
    // the far end. Its height stays fixed.
    spacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    insertSearchWidget();
    insertProfileWidget();
    // Captions follow the choice read at construction.
    setCaptionsVisible(m_showTextAction->isChecked());
    return {};
}

// Gives the action to show in this bar for an id. An id absent from the table yields null, because
// operator[] creates a null entry and qobject_cast passes null through.
QAction *MainToolBar::widgetAction(ActionFactory::Action id)
{
    QAction *action = m_actions[id];
    if (auto *shared = qobject_cast<SharedAction *>(action))
        return shared->actionForWidget(m_toolBar);
    return action;
}

void MainToolBar::insertToolBarActions(const QHash<ActionFactory::Action, QAction *> &actions)
{
    // A QActionGroup is exclusive by default, so checking one checkable tool unchecks the others.
    // It holds the actions from the table itself, not the ones widgetAction() resolves, and its
    // order has no influence on the order of the buttons.
    auto *tools = new QActionGroup(this);
    for (ActionFactory::Action id :
         {ActionFactory::Pan, ActionFactory::Select, ActionFactory::Highlight,
          ActionFactory::AddNote, ActionFactory::SelectColor}) {
        // The colour tool is in the table only while coloured annotations are on.
        if (QAction *tool = actions.value(id))
            tools->addAction(tool);
    }

    addAction(widgetAction(ActionFactory::Select));
    addAction(widgetAction(ActionFactory::Pan));
    addAction(widgetAction(ActionFactory::AddNote));
    addAction(widgetAction(ActionFactory::Highlight));
    // Without this condition a missing colour tool would reach ToolBarActionWidget as a null
    // action.
    if (Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool())
        addAction(widgetAction(ActionFactory::SelectColor));
    addCombinedActions({widgetAction(ActionFactory::ZoomOut), widgetAction(ActionFactory::ZoomIn)},
                       tr("Zoom"));
    addCombinedActions({widgetAction(ActionFactory::ZoomModeFitWidth),
                        widgetAction(ActionFactory::ZoomModeFitPage)},
                       tr("Zoom To Fit"));
    addAction(widgetAction(ActionFactory::NewDocument));
    addCombinedActions(
            {widgetAction(ActionFactory::NewFolder), widgetAction(ActionFactory::RemoveCollection)},
            tr("Folders"));
    addAction(widgetAction(ActionFactory::Synchronize));
    addAction(widgetAction(ActionFactory::EmptyTrash));
    addAction(widgetAction(ActionFactory::RestoreDocument));
    addCombinedActions({widgetAction(ActionFactory::SendCitation),
                        widgetAction(ActionFactory::CancelCitation)},
                       QString());
    addAction(widgetAction(ActionFactory::Help));
}

QWidget *MainToolBar::addAction(QAction *action)
{
    auto *widget = new ToolBarActionWidget(m_toolBar, action);
    widget->addToToolBar();
    return widget;
}

QWidget *MainToolBar::addCombinedActions(const QVector<QAction *> &actions, const QString &title)
{
    auto *widget = new ToolBarActionWidget(m_toolBar, actions, title);
    widget->addToToolBar();
    return widget;
}

SpacerWidget *MainToolBar::addSeparatorWidget(QSizePolicy::Policy policy)
{
    auto *spacer = new SpacerWidget(20, policy, m_toolBar);
    m_toolBar->addWidget(spacer);
    spacer->move(spacer->x(), 0);
    return spacer;
}

// Wraps a plain widget in a QWidgetAction so that it can sit in a ToolBarActionWidget like the
// buttons, where setCaptionsVisible() reaches it too.
void MainToolBar::addWidgetSlot(QWidget *widget)
{
    auto *action = new QWidgetAction(this);
    // A blank caption keeps the widget level with the captioned buttons.
    action->setIconText(tr(" "));
    // The QWidgetAction takes ownership of the widget, so the search field given to the
    // constructor belongs to this action from here on.
    action->setDefaultWidget(widget);
    auto *slot = new ToolBarActionWidget(m_toolBar, action);
    slot->addToToolBar();
}

void MainToolBar::insertSearchWidget()
{
    addWidgetSlot(m_searchField);
    m_searchField->setEnabled(true);
    // QWidgetAction::setDefaultWidget() hides the widget it receives, so it has to be shown again
    // after addWidgetSlot().
    m_searchField->setVisible(true);
}

void MainToolBar::insertProfileWidget()
{
    m_profileWidget = new ToolBarProfileWidget(m_toolBar);
    addWidgetSlot(m_profileWidget);
    m_profileWidget->setEnabled(true);
    m_profileWidget->setVisible(true);
}

void MainToolBar::toggleToolbarText()
{
    const bool checked = m_showTextAction->isChecked();
    // SyncLater is passed along with the value, while the captions change at once below.
    Settings::global()->setValue(Settings::Toolbar_ShowText, checked, Settings::PersistentStorage,
                                 Settings::SyncLater);
    setCaptionsVisible(checked);
}

void MainToolBar::setCaptionsVisible(bool visible)
{
    const QList<QAction *> actions = m_toolBar->actions();
    for (QAction *action : actions) {
        // Entries whose widget is not a ToolBarActionWidget, such as the spacer, fail the cast and
        // are skipped.
        if (auto *widget = qobject_cast<ToolBarActionWidget *>(m_toolBar->widgetForAction(action)))
            widget->setTextVisible(visible);
    }
}

void MainToolBar::showToolbarContextMenu(const QPoint &pos)
{
    m_contextMenu->popup(m_toolBar->mapToGlobal(pos));
}

void MainToolBar::refresh()
{
    if (m_profileWidget)
        m_profileWidget->refresh();
}

// Returns the whole wrapper, so the two ids of a combined button lead to the same widget. Null
// means that no wrapper in the bar contains the action.
QWidget *MainToolBar::getActionButtonWidget(ActionFactory::Action id)
{
    // The wrappers were built from resolved actions, so the id takes the same route before the
    // comparison.
    QAction *resolved = widgetAction(id);
    const QList<QAction *> actions = m_toolBar->actions();
    for (QAction *action : actions) {
        auto *widget = qobject_cast<ToolBarActionWidget *>(m_toolBar->widgetForAction(action));
        if (widget && widget->containsAction(resolved))
            return widget;
    }
    return nullptr;
}

// The bar is kept visible in both directions. Only a real change gets past the first test, so
// installing and removing the filter on the top-level window alternate.
void MainToolBar::setFullScreenMode(bool on)
{
    if (on == m_fullScreen)
        return;
    m_toolBar->setVisible(true);
    m_fullScreen = on;
    if (on)
        m_toolBar->window()->installEventFilter(this);
    else
        m_toolBar->window()->removeEventFilter(this);
}

bool MainToolBar::eventFilter(QObject *, QEvent *)
{
    // False lets the watched window handle its event as usual; true would swallow every event sent
    // to it in full screen mode.
    return false;
}

void MainToolBar::applyPlatformStyling()
{
    m_toolBar->setStyleSheet(styleSheet(Platform::stylingOperatingSystemIconPrefix(), m_scale));
}

QString MainToolBar::styleSheet(const QString &prefix, double scale)
{
    // Scales a base length and cuts off the fraction: 41 at scale 1.5 is 61.5 and becomes 61.
    auto length = [scale](int base) { return int(base * scale); };
    auto t1 = [&](const QString &image, const QString &suffix, int top, int right, int bottom,
                  int left) {
        // The four lengths are used twice, as slices of the image and as border widths, so the
        // corners keep their proportions while the middle stretches.
        return QStringLiteral("border-image: url(:images/%1/%2%3.png) %4 %5 %6 %7 stretch "
                              "stretch;border-width: %4px %5px %6px %7px;")
                .arg(prefix, image, suffix)
                .arg(length(top))
                .arg(length(right))
                .arg(length(bottom))
                .arg(length(left));
    };
    // The left border can differ from the left slice. With 2, 6, 0, 6 at scale 1 the image is
    // sliced 2 6 2 6, but the borders are 2 6 2 0 and 6 pixels of left padding stand in for the
    // missing border, so adjoining segments show no left edge.
    auto t2 = [&](const QString &image, const QString &suffix, int vertical, int horizontal,
                  int left, int padding) {
        return QStringLiteral(
                       "border-image: url(:images/%1/%2%3.png) %4 %5 %4 %5 stretch "
                       "stretch;border-width: %4px %5px %4px %6px;padding: 0px 0px 0px %7px;")
                .arg(prefix, image, suffix)
                .arg(length(vertical))
                .arg(length(horizontal))
                .arg(length(left))
                .arg(length(padding));
    };
    // Writes the value as given, so a caller that wants it scaled passes it through length()
    // first.
    auto pixels = [](const char *property, int value) {
        return QStringLiteral("%1: %2px;").arg(QLatin1String(property)).arg(value);
    };
    const QList<QPair<QString, QString>> states = {
            {QString(), QString()},
            {QStringLiteral(":hover"), QStringLiteral("-hover")},
            {QStringLiteral(":pressed"), QStringLiteral("-press")},
            {QStringLiteral(":checked"), QStringLiteral("-selected")},
            {QStringLiteral(":disabled"), QStringLiteral("-disabled")},
    };

    // Style sheet widths and heights exclude the borders, which are therefore subtracted. At scale
    // 1 the bar gets 55 - 21 - 1 = 33, and a button 41 - 12 = 29 by 23 - 4 = 19. Each part is
    // rounded before subtracting, so content and borders add up exactly to the rounded total.
    QString sheet = QStringLiteral("QToolBar {")
            + t1(QStringLiteral("background-shine"), QString(), 21, 0, 1, 0)
            + pixels("max-height", length(55) - length(21) - length(1))
            + QStringLiteral("\tpadding: 8px;\tspacing: 10px;}QLabel {\tpadding: 0px;\tmargin: "
                             "0px;   font: 10px;}QToolButton[toolbarControl=true] {")
            + t1(QStringLiteral("button"), QString(), 2, 6, 2, 6)
            + pixels("min-width", length(41) - 2 * length(6))
            + pixels("max-width", length(41) - 2 * length(6))
            + pixels("min-height", length(23) - 2 * length(2))
            + pixels("max-height", length(23) - 2 * length(2))
            + QStringLiteral("icon-size: %1px %2px;").arg(length(16)).arg(length(16))
            + QStringLiteral("\tpadding: 0px;\tmargin: 0px;}QToolButton:menu-button {\tborder: "
                             "0px;\tpadding: 0px;")
            + pixels("width", 20)
            + QStringLiteral("\tsubcontrol-position: right center;}QToolButton:menu-button:hover "
                             "{}QToolButton[popupMode=\"2\"] {")
            + pixels("max-width", length(80)) + QStringLiteral("}QToolButton:menu-arrow {")
            + QStringLiteral("image: url(:images/%1/button-down-arrow.png);").arg(prefix)
            + QStringLiteral("}QToolButton:menu-arrow:open {}");
    // Starts at 1 because the first state has an empty selector; its rule would apply to every
    // plain QToolButton, not just those with toolbarControl set.
    for (int i = 1; i < states.size(); ++i) {
        sheet += QStringLiteral("QToolButton") + states.at(i).first + QStringLiteral(" {")
                + t1(QStringLiteral("button"), states.at(i).second, 0, 0, 0, 0)
                + QStringLiteral("}");
    }
    // Among rules of equal weight the later one wins, so the order of states counts: a pressed
    // button is also hovered and must get the pressed image, and disabled overrides the rest.
    for (const auto &state : states) {
        const QString &selector = state.first;
        const QString &image = state.second;
        sheet += QStringLiteral("QToolButton#leftMostButton") + selector + QStringLiteral(" {")
                + t2(QStringLiteral("left-button"), image, 2, 6, 6, 0)
                + pixels("max-width", length(80)) + QStringLiteral("}");
        sheet += QStringLiteral("QToolButton#middleButton") + selector + QStringLiteral(" {")
                + t2(QStringLiteral("left-button"), image, 2, 6, 0, 6)
                + pixels("max-width", length(80)) + QStringLiteral("}");
        sheet += QStringLiteral("QToolButton#rightMostButton") + selector + QStringLiteral(" {")
                + t2(QStringLiteral("button"), image, 2, 6, 0, 6) + pixels("max-width", length(80))
                + QStringLiteral("}");
        sheet += QStringLiteral("QToolButton[popupMode=\"1\"]") + selector + QStringLiteral(" {")
                + t1(QStringLiteral("split-button"), image, 2, 19, 2, 6) + QStringLiteral("}");
    }
    return sheet;
}

void setStylePropertyRecursive(QWidget *widget, const char *name, const QString &value)
{
    if (!widget->styleSheet().isEmpty()) {
        // Set before the sheet is applied again, since Qt does not re-evaluate property selectors
        // when a property changes.
        widget->setProperty(name, QVariant(value));
        widget->setStyleSheet(widget->styleSheet());
    }
    // Children are visited even if this widget has no sheet of its own. Iterating over a copy
    // keeps the loop valid should the list of children change meanwhile.
    const QObjectList children = widget->children();
    for (QObject *child : children) {
        if (child->isWidgetType())
            setStylePropertyRecursive(static_cast<QWidget *>(child), name, value);
    }
}

#include "moc_MainToolBar.cpp"
