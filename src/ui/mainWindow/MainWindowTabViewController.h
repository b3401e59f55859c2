#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/Filter.h"
#include "localData/Annotation.h"
#include "localData/PdfLinkTarget.h"
#include "pdfViewer/ViewerTabs.h"

class DetailsNotesPane;
class MainTabBar;
class NotesWidgetBase;
class PdfViewer;
class PdfViewerTab;
class QStackedWidget;
class QWebEngineView;
class SearchField;
class SplitterToggle;

// Keeps the main window's tab bar and its stack of pages in step: the library
// tab first, then one tab per opened PDF viewer (or web page); opens, finds,
// selects and closes the viewer tabs, lets the viewers keep their reading
// place across tab changes, moves the one details pane into the current tab
// and passes searches and bookmarks between the window and the viewers.
class MainWindowTabViewController : public QObject, public ViewerTabs
{
    Q_OBJECT

public:
    // The stack already holds the library page as its page 0.
    MainWindowTabViewController(MainTabBar *tabBar, QStackedWidget *stack,
                                DetailsNotesPane *detailsPane, SplitterToggle *librarySplitter,
                                SearchField *searchField, QObject *parent = nullptr);

    // Appends the tab without selecting it; returns its index.
    int addViewerTab(const QString &title, PdfViewer *viewer);
    // The view itself becomes the tab's page; returns its index.
    int addWebTab(const QString &title, QWebEngineView *view);
    void updateTabTitle(int index, const QString &title);

    // The first viewer tab (index 1 on) showing a document of the same uuid
    // and, unless the hash is empty, the file of that hash; -1 when none.
    int viewerTabForDocument(const Document::Pointer &document,
                             const QString &fileHash) const override;
    // Asks the window, through requestForOpeningTabSignal, to open the
    // document's file of that hash; nothing when the document has none.
    void createTabForDocument(const Document::Pointer &document, const QString &fileHash) override;

    // Null for the library tab, a web tab or an index without a page.
    PdfViewer *viewerTab(int index) const override;
    PdfViewer *currentViewerTab() const;
    PdfViewerTab *currentPdfViewerTab() const;
    int pdfTabCount() const;
    // The library tab included.
    int tabCount() const;
    bool isLibraryTabSelected() const;
    void selectLibraryTab();
    // Indexes outside the tab bar are ignored.
    void selectTab(int index);
    // The library's splitter on the library tab, else the viewer tab's page.
    SplitterToggle *currentSplitter() const;
    // Simplified and elided to 15 letters "m" of the tab bar's font.
    QString shortTabTitle(const QString &title) const;
    void setFullScreenMode(bool on);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The current tab; nothing on the library tab.
    void closeViewerTab();
    void closeViewerTab(int index);
    void closeAllViewerTabs();
    void closeAllViewerTabsForDocument(const Document::Pointer &document);
    void selectViewerTab(const Document::Pointer &document, const QString &fileHash) override;
    // Collapses or reopens the details pane of the current splitter.
    void toggleRightHandPane();

signals:
    void libraryTabSelected();
    void currentTabChanged(int index);
    void aboutToRemoveTab(int index);
    void requestForOpeningTabSignal(const DocumentFile &file, const Document::Pointer &document);
    void tabStatusMessageChanged(int index, const QString &message);
    void showAnnotationsInViewer(const QList<Annotation::Pointer> &annotations);
    void showBookmarkInViewer(const PdfLinkTarget &target);

private slots:
    void handleTabChange(int newIndex);
    void tabStatusMessageChanged(const QString &message);
    void tabSearchQueryChanged(const QString &search);
    void bookmarkActivated(const PdfLinkTarget &target);
    void bookmarkSelected(const PdfLinkTarget &target);

private:
    // What the details pane showed on a tab, restored when it comes back.
    struct ViewsState
    {
        QVector<Filter::DetailView> views;
        int currentTabIndex = 0;
    };

    void setupMainTabBar();
    // Brings the details pane into the tab's page.
    // The splitter the pane went to; null for a web tab.
    SplitterToggle *moveDetailsPane(int index);
    void restoreViewsState(int index);
    NotesWidgetBase *notesWidget() const;
    bool isViewerTab(int index) const { return viewerTab(index) != nullptr; }
    // A removed document matches nothing.
    static bool showsDocument(const PdfViewer *viewer, const QString &uuid);

    MainTabBar *m_tabBar;
    QStackedWidget *m_stack;
    DetailsNotesPane *m_detailsPane;
    SplitterToggle *m_librarySplitter;
    SearchField *m_searchField;
    bool m_detailsPaneCollapsed = false;
    int m_currentIndex = 0;
    // The page the last tab change made current: a close moves the positions
    // of the tabs after it before the tab bar reports the new current tab.
    QPointer<QWidget> m_currentPage;
    // Keyed by page, so that a tab keeps its state when a tab before it closes.
    QHash<const QWidget *, ViewsState> m_viewsState;
};
