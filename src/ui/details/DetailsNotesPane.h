/*
 * Ties a list of views to tabs and pooled web pages, and lets the owner choose the views, the
 * selection and the current tab. m_views runs parallel to the tabs, while m_webContents counts
 * only the web pages among them. The merge permission and the link handler are read when the
 * selection or the views are next set, so they belong before those calls. Clicks on the confirm,
 * search and merge buttons leave as signals, and the pane does not act on them itself.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include "data/Document.h"
#include "data/Filter.h"
#include "shared/account/Account.h"

class BookmarksWidget;
class DocumentDetailsDeduplicationPanel;
class DocumentDetailsReadOnlyPanel;
class DocumentDetailsReviewPanel;
class DocumentEditor;
class DocumentEditorDeduplication;
class DocumentSimpleActionPanel;
class EventLog;
class GenericLinkHandler;
class NoteTabs;
class NotesWidgetBase;
class WebView;
class WebViewFrame;

namespace Ui {
class DetailsNotesPane;
}

// The right-hand pane of the main window: the Details, Notes and Contents
// tabs and any web pages of the current collection, with the notices for an
// empty or multiple selection. Which documents it shows is the mapper's call.
class DetailsNotesPane : public QWidget
{
    Q_OBJECT

public:
    // A web page tab has no value of its own and is reported as DetailsView.
    enum View { DetailsView = 0, NotesView = 1, ContentsView = 2 };
    Q_ENUM(View)

    explicit DetailsNotesPane(QWidget *parent = nullptr);
    ~DetailsNotesPane() override;

    DocumentEditor *documentEditor() const;
    DocumentEditorDeduplication *documentEditorDeduplication() const;
    NotesWidgetBase *notesWidget() const;
    DocumentDetailsReviewPanel *detailsReviewPanel() const;
    DocumentDetailsDeduplicationPanel *detailsDeduplicationPanel() const;
    DocumentDetailsReadOnlyPanel *detailsReadOnlyPanel() const;
    DocumentSimpleActionPanel *simpleActionPanel() const;
    BookmarksWidget *bookmarksWidget() const { return m_bookmarksWidget; }

    void setViews(const QVector<Filter::DetailView> &views);
    // Includes the Contents view that setViews may have added by itself.
    QVector<Filter::DetailView> views() const { return m_views; }

    int currentTabIndex() const;
    void setCurrentTabIndex(int index);
    void setCurrentView(DetailsNotesPane::View view);
    DetailsNotesPane::View currentView() const;
    DetailsNotesPane::View viewForTab(int tabIndex) const;

    void setAccount(const Account &account) { m_account = account; }
    void setEventLog(EventLog *eventLog);
    EventLog *eventLog() const;
    void setAllowMerge(bool allow) { m_allowMerge = allow; }
    bool allowMerge() const { return m_allowMerge; }
    // Web views already in the pool keep the handlers they were given when created.
    void setDefaultLinkHandler(GenericLinkHandler *handler) { m_defaultLinkHandler = handler; }

    void updateContentsEnrichmentsEnabledState();

public slots:
    void setSelectedDocuments(const QList<Document::Pointer> &documents);

signals:
    void confirmDocumentClicked();
    void searchByTitleClicked();
    void mergeDocumentsClicked();

private slots:
    void prepareTab(int tabIndex);
    void bookmarksAvailableChanged(bool available);

private:
    // The kinds of Filter::DetailView.
    enum DetailViewKind { WebPageKind = 0, DetailsKind = 1, NotesKind = 2, ContentsKind = 3 };

    // One per web-page tab ever built; reused in order by later views.
    struct WebContent
    {
        WebView *webView = nullptr;
        WebViewFrame *frame = nullptr;
        // Set for the whole pool by setViews and cleared by the load that follows.
        bool needsLoad = false;
    };

    void registerEventTabChanged(int tabIndex);
    void loadWebContent(int tabIndex);

    // Owned, and deleted in the destructor.
    Ui::DetailsNotesPane *m_ui;
    BookmarksWidget *m_bookmarksWidget = nullptr;
    NoteTabs *m_notesWidget = nullptr;
    QVector<Filter::DetailView> m_views;
    QVector<WebContent> m_webContents;
    Account m_account;
    // The log may go before the pane.
    QPointer<EventLog> m_eventLog;
    // Tab of the last change handled while the pane was visible; -1 before the first.
    int m_lastTabIndex = -1;
    bool m_allowMerge = false;
    GenericLinkHandler *m_defaultLinkHandler = nullptr;
    // Last word from the bookmarks widget, kept because each tab change evaluates it again.
    bool m_bookmarksAvailable = false;
};
