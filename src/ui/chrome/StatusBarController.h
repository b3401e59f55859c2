#pragma once

#include <QObject>
#include <QPointer>

#include "ui/mainWindow/MainWindow.h"

class JobTracker;
class PushStatusbarButtonContainer;
class QSpacerItem;
class QSplitter;
class StatusBar;
class WidgetSelectorBar;

// Wires the status bar to the window: its divider follows the left-pane
// splitter and back, its mode follows the view and the running jobs, and its
// filter button toggles the filter pane.
class StatusBarController : public QObject
{
    Q_OBJECT

public:
    StatusBarController(StatusBar *statusBar, WidgetSelectorBar *selectorBar,
                        QSplitter *mainSplitter, QSpacerItem *spacer, QWidget *parent);

    void setJobTracker(JobTracker *tracker);
    void setViewMode(MainWindow::ViewMode mode);
    void setPdfSplitter(QSplitter *splitter);

public slots:
    void allJobsFinished();
    void trackerJobAdded();
    void updateStatusBarMode();

private slots:
    void adjustLeftPaneSplitter();
    void adjustStatusBarSplitter();
    void updateWidthForMessage();
    void buttonActivated();

private:
    WidgetSelectorBar *m_selectorBar;
    StatusBar *m_statusBar;
    QSplitter *m_mainSplitter;
    QPointer<QSplitter> m_pdfSplitter;
    JobTracker *m_jobTracker = nullptr;
    int m_viewMode = MainWindow::LibraryMode;
};
