/*
 * Keeps the footer in step with the main splitter, the PDF splitter and the running jobs. A drag
 * of the main splitter moves the footer divider, and a drag of the divider resizes the main
 * splitter; both directions end in QSplitter::setSizes(), which emits no splitterMoved, so they do
 * not chase each other. A resize of the status bar sets the divider from the main splitter again.
 * The view mode and the number of active jobs together pick the status bar's mode, worked out
 * afresh on each update.
 */
#include "ui/chrome/StatusBarController.h"

#include <QSpacerItem>
#include <QSplitter>

#include "ui/chrome/PushStatusbarButton.h"
#include "ui/chrome/PushStatusbarButtonContainer.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/WidgetSelectorBar.h"
#include "ui/chrome/WindowChromeResources.h"
#include "ui/jobs/JobTracker.h"

StatusBarController::StatusBarController(StatusBar *statusBar, WidgetSelectorBar *selectorBar,
                                         QSplitter *mainSplitter, QSpacerItem *spacer,
                                         QWidget *parent)
    : QObject(parent)
    , m_selectorBar(selectorBar)
    , m_statusBar(statusBar)
    , m_mainSplitter(mainSplitter)
{
    initWindowChromeResources();
    auto *container = new PushStatusbarButtonContainer(parent);
    container->setDrawLineLeftFirstButton(false);
    auto *filterButton = new PushStatusbarButton(
            QIcon(QStringLiteral(":/icons/misc/actions/icon-filter.png")), QString(), container);
    filterButton->setObjectName(QStringLiteral("statusBarFiltersButton"));
    filterButton->setCheckable(true);
    filterButton->setToolTip(tr("Filter documents by author, tag or publication."));
    connect(filterButton, &QPushButton::clicked, this, &StatusBarController::buttonActivated);

    selectorBar->setButton(WidgetSelectorBar::FilterWidget, filterButton);
    container->setButtons({filterButton});
    statusBar->addLeftAlignedWidget(container);
    statusBar->setContentsHeight(container->height());

    selectorBar->loadSettings();

    connect(mainSplitter, &QSplitter::splitterMoved, statusBar, &StatusBar::moveSplitter);
    connect(statusBar, &StatusBar::splitterMoved, this,
            &StatusBarController::adjustLeftPaneSplitter);
    connect(statusBar, &StatusBar::sizeChanged, this,
            &StatusBarController::adjustStatusBarSplitter);
    connect(statusBar, &StatusBar::sizeChanged, this, &StatusBarController::updateWidthForMessage);

    statusBar->insertSpacingAfterHandle(mainSplitter->handleWidth());
    if (spacer)
        spacer->changeSize(20, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void StatusBarController::setJobTracker(JobTracker *tracker)
{
    // The tracker is not owned, and null counts as no jobs. Storing it leaves the mode alone until
    // the next updateStatusBarMode().
    m_jobTracker = tracker;
}

void StatusBarController::setViewMode(MainWindow::ViewMode mode)
{
    m_viewMode = mode;
    updateStatusBarMode();
}

void StatusBarController::allJobsFinished()
{
    updateStatusBarMode();
}

void StatusBarController::trackerJobAdded()
{
    updateStatusBarMode();
}

void StatusBarController::updateStatusBarMode()
{
    const int jobs = m_jobTracker ? m_jobTracker->activeJobs() : 0;
    if (m_viewMode != MainWindow::PdfViewerMode)
        m_statusBar->setMode(StatusBar::FullMode);
    else
        m_statusBar->setMode(jobs <= 0 ? StatusBar::MessageMode : StatusBar::ProgressMode);
    // Has to follow setMode(), which sets the message's visibility by mode alone: in FullMode with
    // 2 jobs setMode() shows the message and this line hides it again.
    m_statusBar->setMessageVisible(jobs <= 0);
}

void StatusBarController::setPdfSplitter(QSplitter *splitter)
{
    // Only the old splitter's connections to this object are cut. The QPointer is null if that
    // splitter has been deleted meanwhile. A null new splitter just detaches, and the last message
    // width stays.
    if (m_pdfSplitter)
        disconnect(m_pdfSplitter, nullptr, this, nullptr);
    if (splitter)
        connect(splitter, &QSplitter::splitterMoved, this,
                &StatusBarController::updateWidthForMessage);
    m_pdfSplitter = splitter;
    updateWidthForMessage();
}

void StatusBarController::updateWidthForMessage()
{
    if (!m_pdfSplitter)
        return;
    const QList<int> sizes = m_pdfSplitter->sizes();
    if (!sizes.isEmpty())
        m_statusBar->setWidthForMessage(sizes.first());
}

void StatusBarController::adjustLeftPaneSplitter()
{
    const int pos = m_statusBar->footerDividerPosition();
    QList<int> sizes = m_mainSplitter->sizes();
    if (sizes.size() < 2)
        return;
    // Needs the old sizes[0], so it comes before the next line. Sizes 200 and 600 with pos 250
    // become 250 and 550; further panes keep theirs.
    sizes[1] = sizes.at(1) + sizes.at(0) - pos;
    sizes[0] = pos;
    m_mainSplitter->setSizes(sizes);
}

void StatusBarController::adjustStatusBarSplitter()
{
    const QList<int> sizes = m_mainSplitter->sizes();
    if (sizes.size() >= 2)
        m_statusBar->moveSplitter(sizes.first());
}

void StatusBarController::buttonActivated()
{
    // sender() is set only while a signal is being delivered, so this has to be reached through
    // the button's clicked().
    m_selectorBar->buttonActivated(qobject_cast<QPushButton *>(sender()));
}

#include "moc_StatusBarController.cpp"
