/*
 * Creates the actions of the PDF viewer through the factory, then builds the menus and attaches
 * them to the select, highlight, zoom and colour buttons. The actions must come first, because the
 * menus are filled with entries obtained from them. Nothing is connected here: the actions take
 * effect once MainWindowViewerActionsController is constructed on the filled bundle.
 */
#include "ui/mainWindow/MainWindowViewerActions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "ui/actions/ActionFactory.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ColorMenuSelector.h"

MainWindowViewerActions::MainWindowViewerActions(QWidget *window, ActionFactory *factory)
{
    initialize(*this, window, factory);
}

void MainWindowViewerActions::initialize(MainWindowViewerActions &actions, QWidget *window,
                                         ActionFactory *factory)
{
    // Only the tools and their menu buttons are made checkable, as they show a lasting state;
    // zooming, rotating, copying and the like are one-off commands.
    const auto create = [&](ActionFactory::Action id, bool checkable = false) {
        QAction *action = factory->createSharedAction(id, window);
        if (checkable)
            action->setCheckable(true);
        return action;
    };
    actions.fullScreenAction = create(ActionFactory::FullScreen);
    actions.zoomInAction = create(ActionFactory::ZoomIn);
    actions.zoomOutAction = create(ActionFactory::ZoomOut);
    actions.rotateClockwiseAction = create(ActionFactory::RotateClockwise);
    actions.rotateAnticlockwiseAction = create(ActionFactory::RotateAnticlockwise);
    actions.panAction = create(ActionFactory::Pan, true);
    actions.zoomAction = create(ActionFactory::Zoom);
    actions.zoomModeFitPageAction = create(ActionFactory::ZoomModeFitPage);
    actions.zoomModeFitWidthAction = create(ActionFactory::ZoomModeFitWidth);
    actions.zoomModeCustom = create(ActionFactory::ZoomModeCustom);
    actions.selectAction = create(ActionFactory::Select, true);
    actions.selectAction->setChecked(true);
    actions.selectRectangleAction = create(ActionFactory::SelectRectangle, true);
    actions.selectFlowAction = create(ActionFactory::SelectFlow, true);
    // Starts with flow selection checked under the select button, the same entry the window copies
    // onto that button.
    actions.selectFlowAction->setChecked(true);
    actions.selectColorAction = create(ActionFactory::SelectColor);
    actions.highlightAction = create(ActionFactory::Highlight, true);
    actions.highlightTextAction = create(ActionFactory::HighlightText, true);
    actions.highlightRectangleAction = create(ActionFactory::HighlightRectangle, true);
    // Emptied here, so the window must add its further actions after this call, not before.
    actions.furtherActions.clear();
    actions.addNoteAction = create(ActionFactory::AddNote, true);
    actions.copyAction = create(ActionFactory::Copy);
    actions.pasteAction = create(ActionFactory::Paste);

    actions.editMenuSeparator = new QAction(window);
    actions.editMenuSeparator->setSeparator(true);
    actions.editMenuSeparator->setObjectName(QStringLiteral("editMenuSeparator"));

    actions.colorMenu = new ColorMenuSelector(window);
    // setMenu does not take ownership; the menu lives on as a child of the window. The same holds
    // for the three menus below.
    actions.selectColorAction->setMenu(actions.colorMenu);

    // Each menu holds the shared action's own proxy for that menu.
    const auto addEntry = [](QMenu *menu, QAction *action) {
        // The cast holds only for actions that came from createSharedAction; a plain QAction such
        // as editMenuSeparator must not be passed. When a menu button is clicked, the controller
        // searches these proxies by text.
        menu->addAction(static_cast<SharedAction *>(action)->actionForWidget(menu));
    };
    actions.selectionMenu = new QMenu(window);
    actions.selectionMenu->setObjectName(QStringLiteral("viewerActions.selectionMenu"));
    addEntry(actions.selectionMenu, actions.selectFlowAction);
    addEntry(actions.selectionMenu, actions.selectRectangleAction);
    actions.selectAction->setMenu(actions.selectionMenu);

    actions.highlightMenu = new QMenu(window);
    actions.highlightMenu->setObjectName(QStringLiteral("viewerActions.highlightMenu"));
    addEntry(actions.highlightMenu, actions.highlightTextAction);
    addEntry(actions.highlightMenu, actions.highlightRectangleAction);
    // Takes the menu's proxy, because the shared action itself is not an entry of the menu. The
    // entry is only highlighted, neither triggered nor checked.
    actions.highlightMenu->setActiveAction(
            static_cast<SharedAction *>(actions.highlightRectangleAction)
                    ->actionForWidget(actions.highlightMenu));
    actions.highlightAction->setMenu(actions.highlightMenu);

    actions.zoomModeMenu = new QMenu(window);
    actions.zoomModeMenu->setObjectName(QStringLiteral("viewerActions.zoomModeMenu"));
    addEntry(actions.zoomModeMenu, actions.zoomModeFitPageAction);
    addEntry(actions.zoomModeMenu, actions.zoomModeFitWidthAction);
    addEntry(actions.zoomModeMenu, actions.zoomModeCustom);
    actions.zoomAction->setMenu(actions.zoomModeMenu);
}
