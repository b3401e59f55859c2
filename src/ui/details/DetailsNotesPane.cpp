/*
 * Builds the tabbed details pane and keeps its tabs, notices and web pages in step with the views
 * and the selection it is given. setViews turns a list of views into pages and tabs; the tab
 * widget's currentChanged signal then leads to prepareTab, which records the change, loads a web
 * page when its tab is first opened and refreshes the Contents tab. A tab index doubles as an
 * index into m_views, so both are filled in the same order. setSelectedDocuments swaps the content
 * for notices and leaves the tabs alone. The accessors hand out child widgets for others to drive.
 */
#include "ui/details/DetailsNotesPane.h"

#include <QCache>
#include <QScrollArea>
#include <QTabBar>
#include <QUrlQuery>

#include "localData/EventLog.h"
#include "pdfViewer/EnrichmentStatusCache.h"
#include "pdfViewer/EntityAnnotationCache.h"
#include "pdfViewer/EntityAnnotationProvider.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/ViewerBookmarksProvider.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "shared/utils/WithFunctionFactory.h"
#include "ui/details/BookmarksWidget.h"
#include "ui/details/DocumentDetailsReadOnlyPanel.h"
#include "ui/details/DocumentDetailsReviewPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"
#include "ui/details/DocumentSimpleActionPanel.h"
#include "ui/details/NoteTabs.h"
#include "ui/webViews/WebView.h"
#include "ui/webViews/WebViewFrame.h"
#include "ui_DetailsNotesPane.h"

DetailsNotesPane::DetailsNotesPane(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::DetailsNotesPane)
{
    m_ui->setupUi(this);
    m_ui->verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_ui->verticalLayout->setSpacing(0);

    // Has to exist before setSelectedDocuments runs below, which reads its size hint and shows or
    // hides it.
    m_notesWidget = new NoteTabs(this);
    m_ui->notesLayout->addWidget(m_notesWidget);

    auto annotationCache = QSharedPointer<EntityAnnotationCache>::create(100);
    auto statusCache = QSharedPointer<EnrichmentStatusCache>::create();
    auto entityProvider = QSharedPointer<EntityAnnotationProvider>::create();
    entityProvider->setCache(annotationCache);
    // createBackend is a plain function; the wrapper gives it the Factory interface that the
    // provider takes.
    QSharedPointer<Factory<PdfBackend>> backendFactory(
            new WithFunctionFactory<PdfBackend, PdfBackend *(*)()>(&PdfBackend::createBackend));
    m_bookmarksWidget
            = new BookmarksWidget(new ViewerBookmarksProvider(backendFactory, entityProvider),
                                  statusCache, m_ui->tabWidget);
    // Until setViews adds it as a page it is a bare child of the tab widget, and left visible it
    // would be drawn over the tabs.
    m_bookmarksWidget->hide();
    connect(m_bookmarksWidget, &BookmarksWidget::bookmarksAvailableChanged, this,
            &DetailsNotesPane::bookmarksAvailableChanged);

    // Starts in the empty state, with the notices shown and the editor and notes hidden.
    setSelectedDocuments({});

    m_ui->detailsReviewPanel->hide();
    m_ui->detailsDeduplicationPanel->hide();
    m_ui->simpleActionPanel->hide();
    connect(m_ui->detailsReviewPanel, &DocumentDetailsReviewPanel::confirmDocumentClicked, this,
            &DetailsNotesPane::confirmDocumentClicked);
    connect(m_ui->detailsReviewPanel, &DocumentDetailsReviewPanel::searchByTitleClicked, this,
            &DetailsNotesPane::searchByTitleClicked);
    connect(m_ui->mergeDocuments, &QPushButton::clicked, this,
            &DetailsNotesPane::mergeDocumentsClicked);
    // Tabs that the form itself brings are ignored by prepareTab as long as m_views is empty.
    connect(m_ui->tabWidget, &QTabWidget::currentChanged, this, &DetailsNotesPane::prepareTab);

    const Platform::OperatingSystem os = Platform::stylingOperatingSystem();
    if (os == Platform::Mac) {
        m_ui->tabWidget->setTabShape(QTabWidget::Triangular);
        m_ui->tabWidget->setDocumentMode(true);
    }
    if (os == Platform::Mac || os == Platform::Windows)
        m_ui->scrollArea->setFrameStyle(0);

    // The duplicate check boxes beside the editor show only while merging.
    m_ui->deduplicationWidget->setDocumentEditor(m_ui->metadataWidget);
    m_ui->deduplicationWidget->setDocumentEditorDeduplicationVisible(false);
}

DetailsNotesPane::~DetailsNotesPane()
{
    // Frees only the struct of pointers; the widgets go with their Qt parents.
    delete m_ui;
}

DocumentEditor *DetailsNotesPane::documentEditor() const
{
    return m_ui->metadataWidget;
}

DocumentEditorDeduplication *DetailsNotesPane::documentEditorDeduplication() const
{
    return m_ui->deduplicationWidget;
}

NotesWidgetBase *DetailsNotesPane::notesWidget() const
{
    return m_notesWidget;
}

DocumentDetailsReviewPanel *DetailsNotesPane::detailsReviewPanel() const
{
    return m_ui->detailsReviewPanel;
}

DocumentDetailsDeduplicationPanel *DetailsNotesPane::detailsDeduplicationPanel() const
{
    return m_ui->detailsDeduplicationPanel;
}

DocumentDetailsReadOnlyPanel *DetailsNotesPane::detailsReadOnlyPanel() const
{
    return m_ui->readOnlyPanel;
}

DocumentSimpleActionPanel *DetailsNotesPane::simpleActionPanel() const
{
    return m_ui->simpleActionPanel;
}

EventLog *DetailsNotesPane::eventLog() const
{
    return m_eventLog.data();
}

void DetailsNotesPane::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog;
    m_ui->metadataWidget->setEventLog(eventLog);
    m_bookmarksWidget->setEventLog(eventLog);
}

// Looks only at the number of documents, the merge permission and the editor's read-only state at
// this moment, so it has to be called again after one of them changes.
void DetailsNotesPane::setSelectedDocuments(const QList<Document::Pointer> &documents)
{
    const int count = documents.size();
    // The notices take the widths that the notes and the editor would ask for, so the pane does
    // not narrow when the selection empties.
    m_ui->noDocLabel1->setMinimumWidth(m_notesWidget->sizeHint().width());
    m_ui->noDocLabel2->setMinimumWidth(m_ui->scrollArea->sizeHint().width());

    m_notesWidget->setVisible(count > 0);
    m_ui->scrollArea->setVisible(count > 0);
    m_ui->noDocLabel1->setVisible(count == 0);
    m_ui->noDocLabel2->setVisible(count == 0);

    // A read-only editor cannot edit several documents, so it gets neither the notice nor the
    // merge button, even for two or more.
    const bool multi = count >= 2 && !m_ui->metadataWidget->isReadOnly();
    m_ui->multipleSelectedNotification->setVisible(multi);
    m_ui->multipleSelectedNotificationTagsNotes->setVisible(multi);
    if (multi) {
        m_ui->mergeDocuments->setVisible(m_allowMerge);
        m_ui->multipleSelectedLabel->setText(
                tr("%1 documents selected<br>Edits will affect all selected documents.")
                        .arg(count));
    } else {
        m_ui->mergeDocuments->hide();
    }
}

// Rebuilds the tabs but reuses the page widgets, so web views survive from one call to the next.
// An empty list hides the whole pane.
void DetailsNotesPane::setViews(const QVector<Filter::DetailView> &views)
{
    QVector<Filter::DetailView> built = views;
    const bool hasDetails
            = std::any_of(built.cbegin(), built.cend(),
                          [](const Filter::DetailView &v) { return v.m_type == DetailsKind; });
    // Views saved from views() and given back already hold the Contents tab.
    const bool hasContents
            = std::any_of(built.cbegin(), built.cend(),
                          [](const Filter::DetailView &v) { return v.m_type == ContentsKind; });
    // Contents comes only in the company of a Details view and with the setting on. Details and
    // Notes thus become Details, Notes, Contents, while Notes alone stays as it is.
    if (hasDetails && !hasContents
        && Settings::global()->value(Settings::Feature_PdfTableOfContents).toBool())
        built.append(Filter::DetailView(ContentsKind, tr("Contents")));

    // Taking the old tabs down is no tab change of the user's.
    {
        // clear() removes the current page, and each resulting change of tab would reach
        // prepareTab while m_views still holds the old views.
        const QSignalBlocker blocker(m_ui->tabWidget);
        m_ui->tabWidget->clear();
    }
    // Set before the first addTab, because prepareTab reads m_views from inside that call. The web
    // contents below have to be ready by then for the same reason.
    m_views = built;

    const int webCount
            = int(std::count_if(built.cbegin(), built.cend(), [](const Filter::DetailView &v) {
                  return v.m_type == WebPageKind;
              }));
    // The pool only grows: after three web views and then one, the two spare ones are kept for
    // later.
    while (m_webContents.size() < webCount) {
        WebContent content;
        content.webView = new WebView(this);
        content.webView->setPreferredSize(QSizeF(215.0, 300.0));
        content.webView->setBackgroundColor(Qt::white);
        if (m_defaultLinkHandler)
            content.webView->addLinkHandler(m_defaultLinkHandler);
        content.frame = new WebViewFrame(this);
        content.frame->setMinimumWidth(215);
        content.frame->setWebView(content.webView);
        content.frame->hide();
        m_webContents.append(content);
    }
    // Reused views are marked too, as the same slot may now stand for another address.
    for (WebContent &content : m_webContents)
        content.needsLoad = true;

    // Adding the first tab makes it current, which prepares it.
    QList<QWidget *> pages;
    // The first web view in the list takes the first pooled frame, the second the next, and so on;
    // loadWebContent counts in the same way.
    int webIndex = 0;
    for (const Filter::DetailView &view : qAsConst(built)) {
        QWidget *page = nullptr;
        switch (view.m_type) {
        case WebPageKind:
            page = m_webContents.at(webIndex++).frame;
            break;
        case DetailsKind:
            page = m_ui->metadataTab;
            break;
        case NotesKind:
            page = m_ui->notesTab;
            break;
        // ContentsKind ends here, as does a value outside the enum.
        default:
            page = m_bookmarksWidget;
            break;
        }
        page->setVisible(true);
        const int index = m_ui->tabWidget->addTab(page, view.m_title);
        m_ui->tabWidget->setTabEnabled(index, !view.m_disabled);
        pages.append(page);
    }

    // A lone page needs no tab bar. Adding it to the layout gives it a new parent, which also
    // takes its tab away.
    if (pages.size() == 1) {
        m_ui->tabWidget->hide();
        m_ui->verticalLayout->addWidget(pages.first());
        pages.first()->show();
        setEnabled(true);
    } else {
        // A page that stood alone after an earlier call may still be in this layout, so everything
        // in it is hidden before the tab widget is shown again.
        for (int i = 0; i < m_ui->verticalLayout->count(); ++i) {
            if (QWidget *widget = m_ui->verticalLayout->itemAt(i)->widget())
                widget->hide();
        }
        m_ui->tabWidget->show();
    }
    setVisible(!pages.isEmpty());
    // Has to follow the loop above, which set the Contents tab from the view's own flag.
    updateContentsEnrichmentsEnabledState();
}

int DetailsNotesPane::currentTabIndex() const
{
    return m_ui->tabWidget->currentIndex();
}

void DetailsNotesPane::setCurrentTabIndex(int index)
{
    m_ui->tabWidget->setCurrentIndex(index);
}

void DetailsNotesPane::setCurrentView(DetailsNotesPane::View view)
{
    switch (view) {
    case DetailsView:
        m_ui->tabWidget->setCurrentWidget(m_ui->metadataTab);
        break;
    case NotesView:
        m_ui->tabWidget->setCurrentWidget(m_ui->notesTab);
        break;
    case ContentsView:
        m_ui->tabWidget->setCurrentWidget(m_bookmarksWidget);
        break;
    }
}

DetailsNotesPane::View DetailsNotesPane::currentView() const
{
    return viewForTab(currentTabIndex());
}

// Goes by the page widget, not by m_views. A web page, or an index without a tab such as -1,
// counts as DetailsView.
DetailsNotesPane::View DetailsNotesPane::viewForTab(int tabIndex) const
{
    const QWidget *page = m_ui->tabWidget->widget(tabIndex);
    if (page && page == m_ui->notesTab)
        return NotesView;
    if (page && page == m_bookmarksWidget)
        return ContentsView;
    return DetailsView;
}

void DetailsNotesPane::updateContentsEnrichmentsEnabledState()
{
    const int index = m_ui->tabWidget->indexOf(m_bookmarksWidget);
    if (index < 0)
        return;
    // A tab widget moves away from a current tab that gets disabled, so Contents stays enabled
    // while the user is on it and turns grey at the next tab change.
    m_ui->tabWidget->setTabEnabled(
            index, m_bookmarksAvailable || m_ui->tabWidget->currentIndex() == index);
}

void DetailsNotesPane::bookmarksAvailableChanged(bool available)
{
    m_bookmarksAvailable = available;
    updateContentsEnrichmentsEnabledState();
}

// Runs for tab changes made by the user and by code, the first addTab in setViews included. The -1
// sent when the last tab goes is dropped.
void DetailsNotesPane::prepareTab(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= m_views.size())
        return;
    if (isVisible())
        registerEventTabChanged(tabIndex);
    loadWebContent(tabIndex);
    updateContentsEnrichmentsEnabledState();
}

void DetailsNotesPane::registerEventTabChanged(int tabIndex)
{
    // Coming back to the tab handled last, with no other in between, adds no event.
    if (tabIndex == m_lastTabIndex)
        return;
    Event::Type type = Event::ChangeTabToDetails;
    if (viewForTab(tabIndex) == NotesView)
        type = Event::ChangeTabToNotes;
    else if (viewForTab(tabIndex) == ContentsView)
        type = Event::ChangeTabToContents;
    // The pane may be shown before the account's log is set.
    if (m_eventLog)
        m_eventLog->recordEvent(Event(type));
    m_lastTabIndex = tabIndex;
}

void DetailsNotesPane::loadWebContent(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= m_views.size() || m_views.at(tabIndex).m_type != WebPageKind)
        return;
    // k is the place of this tab among the web pages. For the views web page, Details, web page,
    // tab 2 counts up to k = 1, the second pooled view.
    int k = -1;
    for (int i = 0; i <= tabIndex; ++i) {
        if (m_views.at(i).m_type == WebPageKind)
            ++k;
    }
    WebContent &content = m_webContents[k];
    if (!content.needsLoad)
        return;
    const QUrl url = m_views.at(tabIndex).m_url;
    const QString path = url.path(QUrl::FullyDecoded);
    // Only the path goes in as the address; for schemes other than file, the query travels
    // separately as a map of options.
    if (url.scheme().startsWith(QLatin1String("file")))
        content.webView->load(path, WebView::Headers());
    else
        content.webView->load(path, WebView::extractQueryOptionMap(url), QMap<QString, QVariant>());
    content.needsLoad = false;
}

#include "moc_DetailsNotesPane.cpp"
