/*
 * Works on one rule: index i of the tab bar and index i of the page stack are the same tab, with
 * the library at 0, so opening and closing must change both. The tab bar leads. A selection goes
 * to it, and its currentChanged signal runs handleTabChange, which saves the viewer being left,
 * stores what the details pane showed, moves the pane, restores the views of the page entered and
 * then switches the stack. m_currentIndex and m_currentPage describe the last completed change,
 * and the slots for searches and bookmarks use them to tell which tab they serve.
 */
#include "ui/mainWindow/MainWindowTabViewController.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QStackedWidget>
#include <QWebEngineView>

#include "data/Group.h"
#include "localData/Event.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "shared/system/Platform.h"
#include "ui/details/BookmarksWidget.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/mainWindow/PdfViewerTab.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/chrome/TabBarShortcuts.h"

// The tab bar and the stack are required. The details pane, the library splitter and the search
// field may be null; without a details pane the notes and bookmarks are not connected at all.
MainWindowTabViewController::MainWindowTabViewController(MainTabBar *tabBar, QStackedWidget *stack,
                                                         DetailsNotesPane *detailsPane,
                                                         SplitterToggle *librarySplitter,
                                                         SearchField *searchField, QObject *parent)
    : QObject(parent)
    , m_tabBar(tabBar)
    , m_stack(stack)
    , m_detailsPane(detailsPane)
    , m_librarySplitter(librarySplitter)
    , m_searchField(searchField)
{
    if (m_detailsPane)
        m_detailsPane->installEventFilter(this);
    setupMainTabBar();
    if (!m_detailsPane)
        return;
    if (NotesWidgetBase *notes = m_detailsPane->notesWidget()) {
        connect(notes, &NotesWidgetBase::annotationsSelected, this,
                &MainWindowTabViewController::showAnnotationsInViewer);
    }
    if (BookmarksWidget *bookmarks = m_detailsPane->bookmarksWidget()) {
        connect(bookmarks, QOverload<PdfLinkTarget>::of(&BookmarksWidget::bookmarkDoubleClicked), this,
                &MainWindowTabViewController::bookmarkActivated);
        connect(bookmarks, &BookmarksWidget::bookmarkSelected, this,
                &MainWindowTabViewController::bookmarkSelected);
    }
}

void MainWindowTabViewController::setupMainTabBar()
{
    new TabBarShortcuts(m_tabBar);
    m_tabBar->addTab(QStringLiteral("My Library"));
    m_tabBar->setTabClosable(0, false);
    m_tabBar->setTabIcon(0, QIcon(QStringLiteral(":/icons/16x16/apps/corvantadesktop.png")));
    // Connected after the library tab is in: QTabBar makes its first tab current and reports it,
    // which would run handleTabChange in the middle of construction.
    connect(m_tabBar, &QTabBar::tabCloseRequested, this,
            QOverload<int>::of(&MainWindowTabViewController::closeViewerTab));
    connect(m_tabBar, &QTabBar::currentChanged, this,
            &MainWindowTabViewController::handleTabChange);
    m_tabBar->installEventFilter(this);
}

int MainWindowTabViewController::addViewerTab(const QString &title, PdfViewer *viewer)
{
    // The bar and the stack both append, so the new tab and its page get the same index as long as
    // both had equal counts. With the library and two tabs open, both become number 3.
    const int index = m_tabBar->addTab(title);
    auto *page = new PdfViewerTab(viewer, m_detailsPane);
    m_stack->addWidget(page);
    if (Platform::stylingOperatingSystem() != Platform::Mac)
        m_tabBar->setTabIcon(index, QIcon(QStringLiteral(":/icons/16x16/actions/pdf.png")));
    // The notes widget follows the tabs by index, through tabOpened, tabSelected and tabClosed. A
    // viewer without a file is announced with an empty DocumentFile.
    if (NotesWidgetBase *notes = notesWidget()) {
        PdfWidget *widget = viewer->pdfWidget();
        const Option<DocumentFile> file = viewer->documentFile();
        notes->tabOpened(index, widget, viewer->document(),
                         file ? file.value() : DocumentFile(QString(), QUrl()));
    }
    // The page itself is the sender, which is how the two slots find out which tab a message or
    // search belongs to.
    connect(page, &PdfViewerTab::statusMessageChanged, this,
            QOverload<const QString &>::of(&MainWindowTabViewController::tabStatusMessageChanged));
    connect(page, &PdfViewerTab::searchQueryChanged, this,
            &MainWindowTabViewController::tabSearchQueryChanged);
    return index;
}

int MainWindowTabViewController::addWebTab(const QString &title, QWebEngineView *view)
{
    const int index = m_tabBar->addTab(title);
    m_stack->addWidget(view);
    return index;
}

void MainWindowTabViewController::updateTabTitle(int index, const QString &title)
{
    m_tabBar->setTabText(index, title);
}

int MainWindowTabViewController::viewerTabForDocument(const Document::Pointer &document,
                                                      const QString &fileHash) const
{
    if (!document || m_tabBar->count() <= 1)
        return -1;
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    for (int index = 1; index < m_tabBar->count(); ++index) {
        const PdfViewer *viewer = viewerTab(index);
        // A document may have several of its files open in different tabs. The hash picks one of
        // them; with an empty hash the first tab found wins.
        if (showsDocument(viewer, uuid) && (fileHash.isEmpty() || viewer->hash() == fileHash))
            return index;
    }
    return -1;
}

void MainWindowTabViewController::createTabForDocument(const Document::Pointer &document,
                                                       const QString &fileHash)
{
    if (!document)
        return;
    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        if (file.hash() == fileHash) {
            emit requestForOpeningTabSignal(file, document);
            return;
        }
    }
}

void MainWindowTabViewController::selectViewerTab(const Document::Pointer &document,
                                                  const QString &fileHash)
{
    const int index = viewerTabForDocument(document, fileHash);
    if (index >= 0)
        selectTab(index);
}

PdfViewer *MainWindowTabViewController::viewerTab(int index) const
{
    // QStackedWidget returns null for an index out of range and qobject_cast passes null on, so -1
    // needs no check of its own.
    const auto *page = qobject_cast<PdfViewerTab *>(m_stack->widget(index));
    return page ? page->viewerWidget() : nullptr;
}

PdfViewer *MainWindowTabViewController::currentViewerTab() const
{
    return viewerTab(m_tabBar->currentIndex());
}

PdfViewerTab *MainWindowTabViewController::currentPdfViewerTab() const
{
    return qobject_cast<PdfViewerTab *>(m_stack->widget(m_tabBar->currentIndex()));
}

int MainWindowTabViewController::pdfTabCount() const
{
    // Web tabs are not counted: with the library, two PDFs and a web page open this gives 2, while
    // tabCount gives 4.
    int count = 0;
    for (int index = 1; index < m_tabBar->count(); ++index) {
        if (isViewerTab(index))
            ++count;
    }
    return count;
}

int MainWindowTabViewController::tabCount() const
{
    return m_tabBar->count();
}

bool MainWindowTabViewController::isLibraryTabSelected() const
{
    return m_tabBar->currentIndex() == 0;
}

void MainWindowTabViewController::selectLibraryTab()
{
    selectTab(0);
}

void MainWindowTabViewController::selectTab(int index)
{
    // Selecting the tab that is already current emits no currentChanged, so handleTabChange does
    // not run again.
    if (index >= 0 && index < m_tabBar->count())
        m_tabBar->setCurrentIndex(index);
}

SplitterToggle *MainWindowTabViewController::currentSplitter() const
{
    if (isLibraryTabSelected())
        return m_librarySplitter;
    // A viewer tab's page is itself a splitter. A web page is not, so the result is null there and
    // toggleRightHandPane does nothing.
    return qobject_cast<SplitterToggle *>(m_stack->widget(m_tabBar->currentIndex()));
}

QString MainWindowTabViewController::shortTabTitle(const QString &title) const
{
    const QFontMetrics metrics(m_tabBar->font());
    // The limit is a width in pixels, not a number of letters. If an "m" is 10 pixels wide, the
    // title gets 150 pixels, and narrow letters fit more than 15 times.
    return metrics.elidedText(title.simplified(), Qt::ElideRight,
                              15 * metrics.horizontalAdvance(QLatin1Char('m')));
}

void MainWindowTabViewController::setFullScreenMode(bool on)
{
    m_tabBar->setFullScreenMode(on);
}

void MainWindowTabViewController::toggleRightHandPane()
{
    if (SplitterToggle *splitter = currentSplitter())
        splitter->togglePaneVisibility();
}

bool MainWindowTabViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A splitter collapses a pane by giving it width 0. A hidden pane is passed over, so that its
    // resizing does not change what is remembered for the next tab change.
    if (watched == m_detailsPane && event->type() == QEvent::Resize && !m_detailsPane->isHidden())
        m_detailsPaneCollapsed = m_detailsPane->width() == 0;
    return QObject::eventFilter(watched, event);
}

void MainWindowTabViewController::closeViewerTab()
{
    const int index = m_tabBar->currentIndex();
    if (index > 0)
        closeViewerTab(index);
}

void MainWindowTabViewController::closeViewerTab(int index)
{
    // Index 0 is refused, so the library tab cannot be closed from here.
    if (index <= 0 || index >= m_tabBar->count())
        return;
    // Sent while the tab and its page still exist, so that receivers can look the index up.
    emit aboutToRemoveTab(index);
    QWidget *page = m_stack->widget(index);
    // The stack gives up the page before the bar drops the tab, because handleTabChange looks up
    // the page entered by its new index. When tab 1 of 0, 1 and 2 closes, page 2 is already at
    // position 1 by the time the bar reports index 1.
    m_stack->removeWidget(page);
    if (NotesWidgetBase *notes = notesWidget())
        notes->tabClosed(index);
    // May make another tab current, which runs handleTabChange first.
    m_tabBar->removeTab(index);
    // Only after removeTab, since handleTabChange may just have stored a state for this page
    // again. A leftover entry could be taken for that of a later page created at the same address.
    m_viewsState.remove(page);
    // The pane outlives every tab; with no library splitter to go back to it
    // may still sit in the closed page.
    if (m_detailsPane && page->isAncestorOf(m_detailsPane))
        m_detailsPane->setParent(nullptr);
    // removeWidget does not delete the page. It goes last because handleTabChange, run from
    // removeTab, may still save its viewer.
    delete page;
}

void MainWindowTabViewController::closeAllViewerTabs()
{
    // The index stays put after a close, since the next tab slides into its place. With the
    // library, PDF A, a web page and PDF B, A closes at 1, the web page moves to 1 and is passed
    // over, and B closes at 2.
    for (int index = 1; index < m_tabBar->count();) {
        if (isViewerTab(index))
            closeViewerTab(index);
        else
            ++index;
    }
}

void MainWindowTabViewController::closeAllViewerTabsForDocument(const Document::Pointer &document)
{
    if (!document)
        return;
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    for (int index = 1; index < m_tabBar->count();) {
        if (showsDocument(viewerTab(index), uuid))
            closeViewerTab(index);
        else
            ++index;
    }
}

bool MainWindowTabViewController::showsDocument(const PdfViewer *viewer, const QString &uuid)
{
    // Compared by uuid, so that another Document object for the same document matches as well.
    return viewer && viewer->document()
            && viewer->document()->fieldValue<QString>(DocumentEnums::UuidField) == uuid;
}

void MainWindowTabViewController::handleTabChange(int newIndex)
{
    // The page left; during a close it is no longer on the stack.
    QWidget *left = m_currentPage ? m_currentPage.data() : m_stack->widget(m_currentIndex);
    if (auto *viewerPage = qobject_cast<PdfViewerTab *>(left))
        viewerPage->viewerWidget()->save();
    QWidget *entered = m_stack->widget(newIndex);
    if (m_detailsPane) {
        if (left) {
            // Read before the pane is moved and given the views of the page entered; afterwards
            // the state of the page left would be lost.
            m_viewsState[left]
                    = ViewsState {m_detailsPane->views(), m_detailsPane->currentTabIndex()};
        }
        SplitterToggle *target = moveDetailsPane(newIndex);
        restoreViewsState(newIndex);
        // A pane collapsed in one tab stays collapsed in the next.
        if (target && m_detailsPaneCollapsed && target->count() > 1) {
            // The first pane takes over the width of the collapsed one: sizes of 700 and 300 with
            // the details pane second become 1000 and 0. With fewer than two panes nothing could
            // take the width, hence the count check.
            QList<int> sizes = target->sizes();
            const int position = target->indexOf(m_detailsPane);
            if (position >= 0) {
                sizes[0] += sizes[position];
                sizes[position] = 0;
                target->setSizes(sizes);
            }
        }
    }
    m_stack->setCurrentIndex(newIndex);
    // Recorded only now, because the steps above need the old values to find the page being left.
    m_currentIndex = newIndex;
    m_currentPage = entered;
    if (PdfViewer *viewer = viewerTab(m_tabBar->currentIndex()))
        viewer->restoreViewState();
    // Sent last, so that receivers asking for the current tab or splitter already get the new one.
    emit currentTabChanged(newIndex);
}

void MainWindowTabViewController::tabStatusMessageChanged(const QString &message)
{
    // A page that is no longer on the stack gives -1, and its message is dropped.
    const int index = m_stack->indexOf(qobject_cast<QWidget *>(sender()));
    if (index >= 0)
        emit tabStatusMessageChanged(index, message);
}

void MainWindowTabViewController::tabSearchQueryChanged(const QString &search)
{
    QWidget *current = m_currentPage ? m_currentPage.data() : m_stack->widget(m_currentIndex);
    // Only the page on show may write to the search field; a search reported by a tab in the
    // background is ignored.
    if (!m_searchField || !sender() || sender() != current)
        return;
    // Compared without outer spaces, so that a report of "cell" does not overwrite "cell " while
    // the user is still typing the next word.
    if (m_searchField->text().trimmed() != search.trimmed())
        m_searchField->setText(search);
}

void MainWindowTabViewController::bookmarkActivated(const PdfLinkTarget &target)
{
    // Only for the library tab, where the window has to bring up a viewer. On a viewer tab,
    // bookmarkSelected already moves the viewer.
    if (m_currentIndex != 0)
        return;
    m_detailsPane->bookmarksWidget()->recordItemSelection(Event::TableOfContentsItemOpened);
    emit showBookmarkInViewer(target);
}

void MainWindowTabViewController::bookmarkSelected(const PdfLinkTarget &target)
{
    // Null on the library tab and on web tabs, where selecting a bookmark moves nothing.
    if (PdfViewer *viewer = currentViewerTab())
        viewer->openTarget(target);
}

NotesWidgetBase *MainWindowTabViewController::notesWidget() const
{
    return m_detailsPane ? m_detailsPane->notesWidget() : nullptr;
}

SplitterToggle *MainWindowTabViewController::moveDetailsPane(int index)
{
    if (index == 0) {
        // addWidget takes the pane out of the viewer page it was in. For a pane already in this
        // splitter it would move it to the end, hence the check.
        if (m_librarySplitter && m_detailsPane->parentWidget() != m_librarySplitter)
            m_librarySplitter->addWidget(m_detailsPane);
        return m_librarySplitter;
    }
    // A web tab leaves the pane where it is.
    auto *page = qobject_cast<PdfViewerTab *>(m_stack->widget(index));
    if (page)
        page->stealDetailsPane();
    return page;
}

void MainWindowTabViewController::restoreViewsState(int index)
{
    const PdfViewer *viewer = viewerTab(index);
    const QWidget *page = m_stack->widget(index);
    // On the first visit to a viewer tab there is no stored state yet. It starts with the detail
    // views of the document's group and keeps the pane's present tab, or, without a group, with
    // the default views and tab 0.
    if (!m_viewsState.contains(page) && viewer && viewer->document()) {
        if (Group *group = viewer->document()->group()) {
            // The views of the group's document list.
            const QList<Filter::View> views = group->views();
            for (const Filter::View &view : views) {
                // If a group has several document list views, the last one decides.
                if (view.m_contentType == Filter::View::DocumentList) {
                    m_viewsState[page]
                            = ViewsState {view.m_detailViews, m_detailsPane->currentTabIndex()};
                }
            }
        } else {
            m_viewsState[page] = ViewsState {Filter::View::defaultDetailViews(), 0};
        }
    }
    // value() adds no entry. A page without a stored state, such as a web page on its first visit,
    // gets an empty list of views and tab 0.
    const ViewsState state = m_viewsState.value(page);
    m_detailsPane->setViews(state.views);
    m_detailsPane->setCurrentTabIndex(state.currentTabIndex);
    if (NotesWidgetBase *notes = notesWidget())
        notes->tabSelected(index);
}

#include "moc_MainWindowTabViewController.cpp"
