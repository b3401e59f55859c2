#pragma once

#include <QList>

class ActionFactory;
class ColorMenuSelector;
class QAction;
class QMenu;
class QWidget;

// The shared actions that steer the built-in PDF viewer (zoom, rotation,
// full screen, the tools, the annotation colour, copy and paste) with the
// three drop-down menus that group them. The window owns everything; the
// bundle only points.
struct MainWindowViewerActions
{
    MainWindowViewerActions() = default;
    MainWindowViewerActions(QWidget *window, ActionFactory *factory);

    // Builds the bundle in place: the window keeps it as a member and fills it late.
    static void initialize(MainWindowViewerActions &actions, QWidget *window,
                           ActionFactory *factory);

    QAction *fullScreenAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QAction *rotateClockwiseAction = nullptr;
    QAction *rotateAnticlockwiseAction = nullptr;
    QAction *panAction = nullptr;
    QAction *zoomAction = nullptr;
    QAction *zoomModeFitPageAction = nullptr;
    QAction *zoomModeFitWidthAction = nullptr;
    QAction *zoomModeCustom = nullptr;
    QAction *selectAction = nullptr;
    QAction *selectRectangleAction = nullptr;
    QAction *selectFlowAction = nullptr;
    QAction *selectColorAction = nullptr;
    QAction *highlightAction = nullptr;
    QAction *highlightTextAction = nullptr;
    QAction *highlightRectangleAction = nullptr;
    // Filled by the window with the tool bar's further viewer actions.
    QList<QAction *> furtherActions;
    QAction *addNoteAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *editMenuSeparator = nullptr;
    ColorMenuSelector *colorMenu = nullptr;
    QMenu *selectionMenu = nullptr;
    QMenu *highlightMenu = nullptr;
    QMenu *zoomModeMenu = nullptr;
};
