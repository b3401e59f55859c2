#pragma once

#include <QColor>
#include <QObject>

#include "pdfViewer/PdfWidget.h"

class MainWindowTabViewController;
class QAction;
class QWidget;
struct MainWindowViewerActions;

// Connects the viewer actions to the PDF widget of the current tab: keeps the
// one tool all open PDFs share, applies zoom, rotation and colour commands to
// the current tab, turns a text selection into a note or highlight when a
// tool is chosen over it, and keeps the actions' checks, icons and texts in step.
class MainWindowViewerActionsController : public QObject
{
    Q_OBJECT

public:
    MainWindowViewerActionsController(MainWindowViewerActions *actions,
                                      MainWindowTabViewController *tabs, QWidget *window,
                                      QObject *parent = nullptr);

    // Null unless a viewer tab is current.
    PdfWidget *currentPdfWidget() const;
    // Given to every newly opened viewer.
    PdfWidget::ToolMode pdfToolMode() const { return m_tool; }
    void updateZoomButtons();

    // Shows the chosen entry (icon and texts) on the group's button.
    static void setCurrentActionForMenuAction(QAction *menuAction, QAction *action);
    // Repeats the menu entry the button shows.
    static void activateDefaultActionForMenuAction(QAction *menuAction);

signals:
    void paste();
    void copy();
    void toggleFullScreenViewer();

public slots:
    void setPdfTool(PdfWidget::ToolMode tool);

private slots:
    void increaseViewerZoom();
    void decreaseViewerZoom();
    void viewerSetZoomModeFitPage();
    void activateStickyNoteMode();
    void activateHighlightTextMode();
    void activateHighlightRectangleMode();
    void activatePanMode();
    void rotateViewerClockwise();
    void rotateViewerAnticlockwise();
    void viewerSetZoomModeFitWidth();
    void viewerSetZoomModeCustom();
    void activateDefaultHighlightMode();
    void activateFlowSelectionMode();
    void activateDefaultSelectionMode();
    void activateRectangleSelectionMode();
    void selectedColor(const QColor &color);
    void applyColorToSelectedAnnotation();

private:
    void connectAction(QAction *action, const char *member);
    void updateToolbarActions();
    // One zoom step of the current tab, shown as custom zoom.
    void stepViewerZoom(void (PdfWidget::*step)());
    void setZoomMode(QAction *entry, PdfViewState::ZoomMode mode);
    // Applies the selection action instead of changing the tool; false
    // without a text selection.
    bool applyToTextSelection(void (ViewerSelectionActionBar::*create)());

    MainWindowTabViewController *m_tabs;
    MainWindowViewerActions *m_actions;
    QWidget *m_window;
    PdfWidget::ToolMode m_tool = PdfWidget::FlowSelectionMode;
};
