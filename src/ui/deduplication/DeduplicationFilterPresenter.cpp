/*
 * Leads the main window into the duplicates view and back out again. A search starts from the
 * selected collection in startDeduplication(), and the view answers with duplicatesLoadedInView,
 * which lands in showDuplicates() and makes the switch. A merge by hand takes the same way but
 * fills the view itself instead of searching. Closing a notice or selecting another collection
 * ends in hideDeduplication(). The list, the details pane and the action state change together,
 * with m_deduplicationShown as the shared record of which side is showing.
 */
#include "ui/deduplication/DeduplicationFilterPresenter.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "data/Filter.h"
#include "data/FiltersModel.h"
#include "data/Group.h"
#include "pdfViewer/PdfViewer.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/actions/ActionStateManager.h"

const char *const DeduplicationFilterPresenter::m_searchingDuplicatesText
        = QT_TR_NOOP("Searching duplicates in '%1'");

// Wires the view's signals and those of the optional helpers. Helpers that may be null are checked
// here and at their later uses; deduplicationView and documentsView are used unchecked.
DeduplicationFilterPresenter::DeduplicationFilterPresenter(
        DeduplicationView *deduplicationView, DocumentsView *documentsView,
        QAbstractItemView *collectionsView, DocumentEditor *documentEditor,
        DocumentEditorDeduplication *documentEditorDeduplication,
        PropertiesContextMapper *propertiesContextMapper, NotificationBar *notificationBar,
        FilterViewsController *filterViewsController, GroupSettingsWidget *groupSettingsWidget,
        ActionStateManager *actionStateManager, LocalDataStore *localDataStore,
        Organizer *organizer, const Account &account, OAuth2Session *session,
        SplitterToggle *splitterToggle, MainWindowTabViewController *tabViewController,
        DetailsNotesPane *detailsNotesPane, QObject *parent)
    : QObject(parent)
    , m_deduplicationView(deduplicationView)
    , m_documentsView(documentsView)
    , m_collectionsView(collectionsView)
    , m_documentEditor(documentEditor)
    , m_documentEditorDeduplication(documentEditorDeduplication)
    , m_notificationBar(notificationBar)
    , m_propertiesContextMapper(propertiesContextMapper)
    , m_actionStateManager(actionStateManager)
    , m_localDataStore(localDataStore)
    , m_organizer(organizer)
    , m_account(account)
    , m_session(session)
    , m_splitterToggle(splitterToggle)
    , m_tabViewController(tabViewController)
    , m_detailsNotesPane(detailsNotesPane)
    , m_filterViewsController(filterViewsController)
    , m_groupSettingsWidget(groupSettingsWidget)
{
    setObjectName(QStringLiteral("DeduplicationFilterPresenter"));
    connect(m_deduplicationView, &DeduplicationView::notificationClosed, this,
            &DeduplicationFilterPresenter::hideDeduplication);
    connect(m_deduplicationView, &DeduplicationView::duplicatesLoadedInView, this,
            &DeduplicationFilterPresenter::showDuplicates);
    if (m_groupSettingsWidget)
        connect(m_deduplicationView, &DeduplicationView::findDuplicatesFinished,
                m_groupSettingsWidget, &GroupSettingsWidget::hideThrobber);
    // Connects to the selection model that exists now. A view gets a new one with each setModel(),
    // so the collections view needs its model before this object is built.
    if (m_collectionsView && m_collectionsView->selectionModel())
        connect(m_collectionsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &DeduplicationFilterPresenter::hideDeduplication);
    if (m_tabViewController)
        connect(m_tabViewController, &MainWindowTabViewController::currentTabChanged, this,
                &DeduplicationFilterPresenter::selectedDocumentChanged);
    if (m_detailsNotesPane)
        connect(m_detailsNotesPane, &DetailsNotesPane::mergeDocumentsClicked, this,
                &DeduplicationFilterPresenter::manualMerge);
    connect(m_deduplicationView, &DeduplicationView::showMessageSignal, this,
            &DeduplicationFilterPresenter::showMessage);
    connect(m_deduplicationView, &DeduplicationView::documentRemoved, this,
            &DeduplicationFilterPresenter::documentRemoved);
    if (m_actionStateManager)
        m_actionStateManager->setStateEnabled(ActionStateManager::DeduplicationShown, false);
}

void DeduplicationFilterPresenter::setPropertiesContextMapper(PropertiesContextMapper *mapper)
{
    m_propertiesContextMapper = mapper;
}

void DeduplicationFilterPresenter::setLocalDataStore(LocalDataStore *store)
{
    m_localDataStore = store;
    m_deduplicationView->setLocalDataStore(store);
}

// Gives the view its current collaborators again, then searches the documents of the first
// selected collection. While the duplicates are shown it does nothing unless forced. With no
// selection, or a filter without a group, it stops before any notice or throbber appears.
void DeduplicationFilterPresenter::startDeduplication(bool forceStart)
{
    if (m_deduplicationShown && !forceStart)
        return;

    m_deduplicationView->setLocalDataStore(m_localDataStore);
    m_deduplicationView->setDocumentEditor(m_documentEditor);
    m_deduplicationView->setDocumentEditorDeduplication(m_documentEditorDeduplication);
    m_deduplicationView->setLibraryNotificationBar(m_notificationBar);
    if (m_propertiesContextMapper)
        m_deduplicationView->setDeduplicationPanel(m_propertiesContextMapper->deduplicationBox());
    m_deduplicationView->setOrganizer(m_organizer);
    m_deduplicationView->setCorvantaWebAccount(m_account);

    const QModelIndexList selected = m_collectionsView && m_collectionsView->selectionModel()
            ? m_collectionsView->selectionModel()->selectedIndexes()
            : QModelIndexList();
    if (selected.isEmpty())
        return;
    Filter *filter = FiltersModel::filter(selected.first());
    if (!filter)
        return;
    m_filterName = selected.first().data(Qt::DisplayRole).toString();
    Group *group = filter->ascendToGroup();
    if (!group)
        return;

    // The view's findDuplicatesFinished signal hides the throbber again, so each path through the
    // view has to end by emitting it.
    if (m_groupSettingsWidget)
        m_groupSettingsWidget->showThrobber();
    QList<Document::Pointer> documents;
    // The group can hold more documents than the selected filter shows; only those the filter
    // accepts are compared.
    for (const Document::Pointer &document : group->documents()) {
        if (filter->accepts(document))
            documents.append(document);
    }
    // Added before the search starts, because the view can answer with further notices. The
    // collection's name is escaped since notices can carry HTML, such as the undo link.
    addNotification(m_manualMerge
                            ? tr("Merge documents.")
                            : tr(m_searchingDuplicatesText).arg(m_filterName.toHtmlEscaped()));
    m_deduplicationView->searchDuplicates(documents);
    m_manualMerge = false;
}

// Takes the number of sets. With 0 it only shows a notice and leaves the window as it is, whether
// the list or the duplicates are showing.
void DeduplicationFilterPresenter::showDuplicates(int clusters)
{
    if (clusters == 0) {
        showMessage(tr("No duplicates found in '%1'").arg(m_filterName.toHtmlEscaped()));
        return;
    }
    // Only on entering: a later count (after "Not a Duplicate", say) must
    // not take the pane the view opened for the user's own choice.
    if (!m_deduplicationShown) {
        // Remembered so that hideDeduplication() can put the pane back; without a splitter toggle
        // it counts as hidden.
        m_detailsPaneWasVisible = m_splitterToggle && m_splitterToggle->isCollapsablePaneVisible();
        if (!m_detailsPaneWasVisible)
            emit toggleDocumentDetailsVisible();
    }

    m_deduplicationView->show();
    m_deduplicationView->setDeduplicationViewActive(true);
    adjustAuthorColumnSize();
    m_documentsView->setVisible(false);
    if (m_actionStateManager)
        m_actionStateManager->setStateEnabled(ActionStateManager::DeduplicationShown, true);
    if (m_documentEditorDeduplication)
        m_documentEditorDeduplication->setDocumentEditorDeduplicationVisible(true);
    if (m_filterViewsController)
        m_filterViewsController->selectView(Filter::View::DocumentList);
    emit enableSearchAndFilter(false);
    emit deduplicationVisible(true);
    m_deduplicationView->setFocus(Qt::OtherFocusReason);

    if (m_deduplicationView->isManualMerge())
        m_deduplicationView->showManualMergeMessage(m_deduplicationView->totalDocuments());
    else if (clusters < 2)
        showMessage(tr("1 set of duplicates found in '%1'").arg(m_filterName.toHtmlEscaped()));
    else
        showMessage(tr("%1 sets of duplicates found in '%2'")
                            .arg(clusters)
                            .arg(m_filterName.toHtmlEscaped()));
    // Set last, so that on first entry a call to hideDeduplication() or selectedDocumentChanged()
    // set off by the steps above still returns early instead of undoing a half-made switch.
    m_deduplicationShown = true;
}

void DeduplicationFilterPresenter::showMessage(QString message)
{
    addNotification(message);
}

// Closing a notice made here also leaves the duplicates view, through the closed signal.
void DeduplicationFilterPresenter::addNotification(const QString &text)
{
    const Notification::Pointer notification = Notification::create(text, false);
    connect(notification.data(), &Notification::closed, this,
            &DeduplicationFilterPresenter::hideDeduplication);
    if (m_notificationBar)
        m_notificationBar->addNotification(notification);
}

// Cancels first, even when the list is showing: a search may still run before its results have
// switched the window. The rest reverses showDuplicates() and is skipped if the duplicates were
// not shown.
void DeduplicationFilterPresenter::hideDeduplication()
{
    m_deduplicationView->cancel();
    if (!m_deduplicationShown)
        return;

    m_deduplicationView->hide();
    m_deduplicationView->setDeduplicationViewActive(false);
    m_documentsView->setVisible(true);
    if (m_documentEditorDeduplication)
        m_documentEditorDeduplication->setDocumentEditorDeduplicationVisible(false);
    setDeduplicationPanelVisible(false);
    if (m_actionStateManager)
        m_actionStateManager->setStateEnabled(ActionStateManager::DeduplicationShown, false);
    // The signal is a toggle, so it goes out only when the pane was hidden on entering and is open
    // now. A pane the user has closed meanwhile stays closed.
    if (!m_detailsPaneWasVisible && m_splitterToggle
        && m_splitterToggle->isCollapsablePaneVisible())
        emit toggleDocumentDetailsVisible();

    m_documentsView->clearSelection();
    emit selectedDocuments({});
    m_deduplicationShown = false;
    emit enableSearchAndFilter(true);
}

void DeduplicationFilterPresenter::selectedDocumentChanged(int position)
{
    if (!m_deduplicationShown)
        return;
    bool found = true;
    // Position 0 counts as found without a lookup; at another position the viewer's document must
    // be in one of the sets, which selectDocument() then selects.
    if (position != 0) {
        const PdfViewer *viewer
                = m_tabViewController ? m_tabViewController->viewerTab(position) : nullptr;
        found = viewer && m_deduplicationView->selectDocument(viewer->document());
    }
    // Refreshed first: refreshing shows the panel again, and a tab of a
    // document outside the duplicates must leave it hidden.
    m_deduplicationView->updateCheckboxes();
    if (m_documentEditorDeduplication)
        m_documentEditorDeduplication->setDocumentEditorDeduplicationVisible(found);
    setDeduplicationPanelVisible(found);
}

// Does two jobs: with the duplicates showing it merges the selected set, otherwise it opens the
// list's selection, at least two documents, as one set to review.
void DeduplicationFilterPresenter::manualMerge()
{
    // isHidden() looks at the view's own state, so a view that is merely out of sight behind
    // another tab still counts as shown.
    if (!m_deduplicationView->isHidden() && m_deduplicationShown) {
        m_deduplicationView->mergeDocuments();
        return;
    }
    const QList<Document::Pointer> documents = m_documentsView->selectedDocuments();
    if (documents.size() < 2)
        return;
    m_manualMerge = true;
    QList<QString> uuids;
    for (const Document::Pointer &document : documents)
        uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    // Switched off first, so that startDeduplication() only prepares an empty tree and starts no
    // search. showMergeDocuments() then fills the tree and switches the automatic search on again.
    m_deduplicationView->setAutomaticSearch(false);
    startDeduplication(false);
    m_deduplicationView->showMergeDocuments(uuids);
}

void DeduplicationFilterPresenter::documentRemoved(Document::Pointer document)
{
    if (!m_tabViewController || !document)
        return;
    // Bounded: a tab that would not close must not hold the loop.
    for (int left = m_tabViewController->tabCount(); left > 0; --left) {
        // Looked up anew in each round, since closing a tab can shift the others. With four tabs,
        // two of them for this document, the third lookup finds none and ends the loop.
        const int tab = m_tabViewController->viewerTabForDocument(document, QString());
        if (tab < 0)
            break;
        m_tabViewController->closeViewerTab(tab);
    }
}

// Gives the author column the width left between the two narrow columns and the list's title. If
// the list's columns before the title measure 30, 30 and 200, and the narrow ones 20 and 24, it
// gets 260 - 44 = 216. Without a title column in the list nothing changes.
void DeduplicationFilterPresenter::adjustAuthorColumnSize()
{
    const int title = m_documentsView->currentColumns().indexOf(DocumentEnums::TitleField);
    if (title < 0)
        return;
    int width = 0;
    for (int column = 0; column < title; ++column)
        width += m_documentsView->columnSectionWidth(column);
    QHeaderView *header = m_deduplicationView->header();
    width -= header->sectionSize(0) + header->sectionSize(1);
    m_deduplicationView->setAuthorColumnSize(width);
}

void DeduplicationFilterPresenter::setDeduplicationPanelVisible(bool visible)
{
    // The mapper outlives the presenter in the window; without it the panel
    // is left as it is.
    if (m_propertiesContextMapper)
        m_propertiesContextMapper->setDeduplicationBoxVisible(visible);
}

#include "moc_DeduplicationFilterPresenter.cpp"
