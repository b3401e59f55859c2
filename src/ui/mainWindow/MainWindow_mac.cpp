/*
 * Builds the macOS version of the main window on top of MainWindow and switches it in and out of
 * full screen. The constructor flattens the frames and splitters of the form and adds the status
 * bar button for the details pane, which updateShowHidePane keeps in step with the current tab's
 * splitter. Both the button and the full-screen helper may be absent when a method runs, so their
 * users test them first. setFullScreen is the whole transition; setWindowFullScreenState is just
 * the switch inside it.
 */
#include "ui/mainWindow/MainWindow_mac.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLayout>
#include <QTabBar>
#include <QToolBar>

#include "ui_MainWindow.h"

#include "data/SyncedEventLog.h"
#include "libCorvanta/MacFullScreenHelper.h"
#include "ui/lists/DocumentsView.h"
#include "ui/details/FieldsTreeView.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/chrome/PushStatusbarButton.h"
#include "ui/chrome/PushStatusbarButtonContainer.h"
#include "ui/chrome/SplitterHandleFuzzer.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/chrome/StatusBar.h"

MainWindow_mac::MainWindow_mac(const WidgetFactory *factory, QWidget *parent)
    : MainWindow(factory, parent)
{
    Ui_MainWindow *ui = form();
    m_fullScreenHelper = new MacFullScreenHelper(this);
    // setFullScreen adjusts the layout itself, so this connection serves the changes the helper
    // reports on its own.
    if (m_fullScreenHelper->isLionFullScreenSupported())
        connect(m_fullScreenHelper.data(), &MacFullScreenHelper::fullScreenChanged, this,
                &MainWindow::adjustLayoutForFullScreen);

    // A hint for the application style.
    ui->foldersView->setProperty("_CORVANTA_MAC_GRADIENT_BACKGROUND", true);
    ui->mainTabBar->setTabIcon(0, QIcon());

    FieldsTreeView *valueView = fieldsTreeView();
    const QList<QFrame *> flat {ui->foldersView, valueView, ui->documentsTableView,
                                ui->deduplicationView};
    // fieldsTreeView() may give null, which is why this loop and the ones below test each pointer.
    for (QFrame *frame : flat) {
        if (frame)
            frame->setFrameStyle(0);
    }
    if (valueView)
        valueView->header()->setFrameStyle(0);
    for (QWidget *widget : {static_cast<QWidget *>(ui->foldersView),
                            static_cast<QWidget *>(valueView),
                            static_cast<QWidget *>(ui->deduplicationView)}) {
        if (widget)
            widget->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    if (valueView) {
        valueView->viewport()->setStyleSheet(
                QStringLiteral(":enabled { background-color: #d6dde4 }"));
        valueView->viewport()->setAutoFillBackground(true);
    }

    ui->leftPaneSplitter->setHandleWidth(1);
    ui->rightPaneSplitter->setHandleWidth(1);
    ui->verticalSplitter->setHandleWidth(9);
    new SplitterHandleFuzzer(ui->leftPaneSplitter);
    new SplitterHandleFuzzer(ui->rightPaneSplitter);

    for (QLayout *layout : {ui->centralWidget->layout(), this->layout()}) {
        if (layout) {
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
    }
    for (QFrame *frame : flat) {
        if (frame)
            frame->setLineWidth(0);
    }
    ui->foldersView->header()->hide();

    m_showHidePaneButton = new PushStatusbarButton(this);
    m_showHidePaneButton->setObjectName(QStringLiteral("showHidePaneButton"));
    // Sets the first icon and text. It has to follow the creation of the button, as
    // updateShowHidePane returns at once without one.
    updateShowHidePane();
    // The click is passed on as the action's own triggered signal, so the button and the action
    // reach the same slots.
    connect(m_showHidePaneButton, &QAbstractButton::clicked, ui->showHidePane,
            &QAction::triggered);
    auto *container = new PushStatusbarButtonContainer(ui->statusBar);
    container->setButtons({m_showHidePaneButton});
    ui->statusBar->addRightAlignedWidget(container);
}

MainWindow_mac::~MainWindow_mac()
{
    // The helper is a child of this window and is deleted by the QObject base, after the
    // MainWindow part is gone. Cutting the link here keeps a late signal from reaching a
    // half-destroyed window.
    if (m_fullScreenHelper)
        QObject::disconnect(m_fullScreenHelper.data(), nullptr, this, nullptr);
}

void MainWindow_mac::showEvent(QShowEvent *event)
{
    MainWindow::showEvent(event);
    actionStateManager().update();
}

QRect MainWindow_mac::defaultGeometry() const
{
    QRect rect = MainWindow::defaultGeometry();
    if (QWidget *toolBar = mainToolBar() ? mainToolBar()->qtWidget() : nullptr) {
        const QRect bar = toolBar->geometry();
        // QRect's bottom is top + height - 1, hence the + 1: a bar from 0 to 51 is 52 pixels high,
        // and a bottom of 799 becomes 747.
        rect.setBottom(rect.bottom() - (bar.bottom() - bar.top() + 1));
    }
    return rect;
}

void MainWindow_mac::updateShowHidePane()
{
    if (!m_showHidePaneButton)
        return;
    // No tab controller, no splitter and a collapsed pane count alike as hidden, which gives the
    // expand icon and the Show text.
    SplitterToggle *splitter = tabViewController() ? tabViewController()->currentSplitter()
                                                   : nullptr;
    const bool visible = splitter && splitter->isCollapsablePaneVisible();
    m_showHidePaneButton->setIcon(
            QIcon(visible ? QStringLiteral(":/icons/misc/actions/right-sidebar-collapse.png")
                          : QStringLiteral(":/icons/misc/actions/right-sidebar-expand.png")));
    form()->showHidePane->setText(visible ? tr("Hide Document Details")
                                          : tr("Show Document Details"));
}

void MainWindow_mac::setViewMode(MainWindow::ViewMode mode)
{
    MainWindow::setViewMode(mode);
    // Every mode shows the tool bar's texts under its icons.
    auto *toolBar = mainToolBar() ? qobject_cast<QToolBar *>(mainToolBar()->qtWidget()) : nullptr;
    // The test relies on the order of the enum: a mode placed after WebPageMode would leave the
    // button style untouched.
    if (mode <= WebPageMode && toolBar)
        toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void MainWindow_mac::setWindowFullScreenState(bool fullScreen)
{
    if (m_fullScreenHelper)
        m_fullScreenHelper->setFullScreen(fullScreen);
}

void MainWindow_mac::setFullScreen(bool fullScreen)
{
    // The focus changes of the transition are not the user's.
    if (auto *log = dynamic_cast<SyncedEventLog *>(eventLog()))
        log->ignoreFocusEventsSeconds(2);
    if (m_fullScreenHelper)
        m_fullScreenHelper->prepareToChangeFullScreen();
    // The layout changes before the window does, and the tool bar is restored only after the
    // switch back. The helper's prepare and finish calls enclose these steps.
    adjustLayoutForFullScreen(fullScreen);
    setWindowFullScreenState(fullScreen);
    if (!fullScreen && mainToolBar())
        mainToolBar()->restoreToolBar();
    if (m_fullScreenHelper)
        m_fullScreenHelper->finishChangeFullScreen();
}

#include "moc_MainWindow_mac.cpp"
