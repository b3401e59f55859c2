/*
 * Keeps the main tab bar, the stack of pages and the shared details pane in step. A tab and its
 * page have the same index, with the library at 0, so every lookup goes from tab index to stack
 * widget. A change of tab arrives through the bar's currentChanged signal and runs
 * handleTabChange, which saves the viewer being left, moves the single details pane and restores
 * the views remembered for the new tab. Opening is only requested by signal here; closing removes
 * page and tab together.
 */
#include "MainWindowTabViewController.h"

#include <QFontMetrics>
#include <QIcon>
#include <QStackedWidget>

#include "data/Group.h"
#include "pdfViewer/PdfViewer.h"
#include "shared/system/Platform.h"
#include "ui/MainTabBar.h"
#include "ui/DetailsNotesPane.h"
#include "ui/NoteTabs.h"
#include "ui/PdfViewerTab.h"
#include "ui/SearchField.h"
#include "ui/SplitterToggle.h"
#include "ui/TabBarShortcuts.h"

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
    setupMainTabBar();
}

void MainWindowTabViewController::setupMainTabBar()
{
    new TabBarShortcuts(m_tabBar);
    m_tabBar->addTab(QStringLiteral("My Library"));
    m_tabBar->setTabClosable(0, false);
    m_tabBar->setTabIcon(0, QIcon(QStringLiteral(":/icons/16x16/apps/corvantadesktop.png")));
    // Connected after the library tab is added: the first tab of an empty bar becomes current at
    // once, and that must not run handleTabChange during construction.
    connect(m_tabBar, &QTabBar::tabCloseRequested, this,
            QOverload<int>::of(&MainWindowTabViewController::closeViewerTab));
    connect(m_tabBar, &QTabBar::currentChanged, this,
            &MainWindowTabViewController::handleTabChange);
}

// Appends to both the bar and the stack, which must hold equally many entries beforehand for the
// returned index to fit both. The new tab is not selected here; the caller does that with
// selectTab.
int MainWindowTabViewController::addViewerTab(const QString &title, PdfViewer *viewer)
{
    const int index = m_tabBar->addTab(title);
    auto *page = new PdfViewerTab(viewer, m_detailsPane);
    m_stack->addWidget(page);
    if (Platform::stylingOperatingSystem() != Platform::Mac)
        m_tabBar->setTabIcon(index, QIcon(QStringLiteral(":/icons/16x16/actions/pdf.png")));
    connect(page, &PdfViewerTab::statusMessageChanged, this,
            QOverload<const QString &>::of(&MainWindowTabViewController::tabStatusMessageChanged));
    connect(page, &PdfViewerTab::searchQueryChanged, this,
            &MainWindowTabViewController::tabSearchQueryChanged);
    return index;
}

void MainWindowTabViewController::updateTabTitle(int index, const QString &title)
{
    m_tabBar->setTabText(index, title);
}

// Compares documents by UUID, not by pointer, so another object for the same document still
// matches. An empty file hash accepts whichever file is shown, and the lowest matching index wins.
// Returns -1 for a null document or when only the library tab exists.
int MainWindowTabViewController::viewerTabForDocument(const Document::Pointer &document,
                                                      const QString &fileHash) const
{
    if (!document || m_tabBar->count() <= 1)
        return -1;
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    for (int index = 1; index < m_tabBar->count(); ++index) {
        const PdfViewer *viewer = viewerTab(index);
        if (showsDocument(viewer, uuid) && (fileHash.isEmpty() || viewer->hash() == fileHash))
            return index;
    }
    return -1;
}

// Makes no tab itself: it looks up the file with this hash and asks for it to be opened through
// the signal. A null document or an unknown hash emits nothing.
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

// Null for an index out of range and for pages that are not PDF tabs, such as the library, so
// callers must check the result.
PdfViewer *MainWindowTabViewController::viewerTab(int index) const
{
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
    if (index >= 0 && index < m_tabBar->count())
        m_tabBar->setCurrentIndex(index);
}

// A viewer page is returned as its own splitter; a page of another kind gives null.
SplitterToggle *MainWindowTabViewController::currentSplitter() const
{
    if (isLibraryTabSelected())
        return m_librarySplitter;
    return qobject_cast<SplitterToggle *>(m_stack->widget(m_tabBar->currentIndex()));
}

// Line breaks and runs of spaces collapse first, then the text is cut to the width of 15 letters
// m. If an m is 10 pixels wide, the limit is 150 pixels, however many characters fit.
QString MainWindowTabViewController::shortTabTitle(const QString &title) const
{
    const QFontMetrics metrics(m_tabBar->font());
    return metrics.elidedText(title.simplified(), Qt::ElideRight,
                              15 * metrics.horizontalAdvance(QLatin1Char('m')));
}

void MainWindowTabViewController::closeViewerTab()
{
    const int index = m_tabBar->currentIndex();
    if (index > 0)
        closeViewerTab(index);
}

void MainWindowTabViewController::closeViewerTab(int index)
{
    if (index <= 0 || index >= m_tabBar->count())
        return;
    // Sent while tab and page are both still in place, so directly connected listeners can look up
    // the viewer by this index.
    emit aboutToRemoveTab(index);
    QWidget *page = m_stack->widget(index);
    // The page leaves the stack before its tab goes, so that the indices agree again if removeTab
    // triggers handleTabChange. removeWidget does not delete the page; that happens last.
    m_stack->removeWidget(page);
    // May make another tab current, which runs handleTabChange first.
    m_tabBar->removeTab(index);
    m_viewsState.remove(index);
    // The pane outlives every tab; with no library splitter to go back to it
    // may still sit in the closed page.
    if (m_detailsPane && page->isAncestorOf(m_detailsPane))
        m_detailsPane->setParent(nullptr);
    delete page;
}

void MainWindowTabViewController::closeAllViewerTabs()
{
    // The index advances only past tabs that stay, because closing one moves the next into its
    // place. With viewers at 1 and 2, both are closed at index 1.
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
    // As above, a closed tab's successor takes over the same index, so the index stands still
    // after a close.
    for (int index = 1; index < m_tabBar->count();) {
        if (showsDocument(viewerTab(index), uuid))
            closeViewerTab(index);
        else
            ++index;
    }
}

bool MainWindowTabViewController::showsDocument(const PdfViewer *viewer, const QString &uuid)
{
    return viewer && viewer->document()
            && viewer->document()->fieldValue<QString>(DocumentEnums::UuidField) == uuid;
}

// Until the assignment further down, m_currentIndex still names the tab being left, which is what
// the saving steps rely on.
void MainWindowTabViewController::handleTabChange(int newIndex)
{
    if (PdfViewer *left = viewerTab(m_currentIndex))
        left->save();
    if (m_detailsPane) {
        // Recorded before the pane is moved and refilled, or the new tab's views would be stored
        // under the old tab.
        m_viewsState[m_currentIndex]
                = ViewsState {m_detailsPane->views(), m_detailsPane->currentTabIndex()};
        moveDetailsPane(newIndex);
        restoreViewsState(newIndex);
    }
    m_stack->setCurrentIndex(newIndex);
    m_currentIndex = newIndex;
    if (PdfViewer *entered = viewerTab(m_tabBar->currentIndex()))
        entered->restoreViewState();
    // Sent last, so listeners find the stack, the pane and m_currentIndex already switched.
    emit currentTabChanged(newIndex);
}

void MainWindowTabViewController::tabStatusMessageChanged(const QString &message)
{
    // The sender tells which page spoke, so this works only as a slot of a page's signal. A page
    // already out of the stack gives -1 and its message is dropped.
    const int index = m_stack->indexOf(qobject_cast<QWidget *>(sender()));
    if (index >= 0)
        emit tabStatusMessageChanged(index, message);
}

void MainWindowTabViewController::tabSearchQueryChanged(const QString &search)
{
    // The search field is shared, so a query from a page in the background must not overwrite it.
    if (!m_searchField || sender() != m_stack->widget(m_currentIndex))
        return;
    // Outer spaces are disregarded: with "cell " in the field and "cell" from the page, the text
    // stays, and the user's trailing space is not lost while typing.
    if (m_searchField->text().trimmed() != search.trimmed())
        m_searchField->setText(search);
}

void MainWindowTabViewController::moveDetailsPane(int index)
{
    if (index == 0) {
        // The parent check avoids adding the pane again, which would move it to the end of the
        // splitter.
        if (m_librarySplitter && m_detailsPane->parentWidget() != m_librarySplitter)
            m_librarySplitter->addWidget(m_detailsPane);
        return;
    }
    // A web tab leaves the pane where it is.
    if (auto *page = qobject_cast<PdfViewerTab *>(m_stack->widget(index)))
        page->stealDetailsPane();
}

// On the first visit to a viewer tab the views come from its document's group; if several document
// list views exist, the last one wins, and the pane's current tab is kept. A document without a
// group gets the default views and tab 0. Later visits use the remembered entry.
void MainWindowTabViewController::restoreViewsState(int index)
{
    const PdfViewer *viewer = viewerTab(index);
    if (!m_viewsState.contains(index) && viewer && viewer->document()) {
        if (Group *group = viewer->document()->group()) {
            // The views of the group's document list.
            const QList<Filter::View> views = group->views();
            for (const Filter::View &view : views) {
                if (view.m_contentType == Filter::View::DocumentList) {
                    m_viewsState[index]
                            = ViewsState {view.m_detailViews, m_detailsPane->currentTabIndex()};
                }
            }
        } else {
            m_viewsState[index] = ViewsState {Filter::View::defaultDetailViews(), 0};
        }
    }
    // Without an entry, value() returns a default-constructed state and adds nothing to the map.
    const ViewsState state = m_viewsState.value(index);
    m_detailsPane->setViews(state.views);
    m_detailsPane->setCurrentTabIndex(state.currentTabIndex);
    if (auto *notes = qobject_cast<NoteTabs *>(m_detailsPane->notesWidget()))
        notes->tabSelected(index);
}

#include "moc_MainWindowTabViewController.cpp"
