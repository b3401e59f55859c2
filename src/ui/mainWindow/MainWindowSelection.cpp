// How the window follows the selected collection and documents (view mode,
// action states, columns, sorting, the group notices above the list) and
// routes the search field and the filter pane to the library's search.

#include "ui/mainWindow/MainWindow.h"

#include <QAction>

#include "ui_MainWindow.h"

#include "data/DeletedFilter.h"
#include "data/DocumentFileInfo.h"
#include "data/ExternalLibraryGroup.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/RecentlyAddedFilter.h"
#include "data/RecentlyReadFilter.h"
#include "data/RemoteDataStore.h"
#include "data/sync/RecentlyReadService.h"
#include "localData/EventUtils.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentDetailsReviewPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/lists/DocumentsView.h"
#include "ui/details/FieldsTreeView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SearchField.h"
#include "ui/lists/SearchFilterPresenter.h"
#include "ui/widgets/ComboBoxNoWheel.h"
#include "ui/widgets/LabelWithPixmap.h"

// Whether the collection or one of its parents is of that kind.
template<class T>
static bool mainWindowSelectionChainHas(Filter *filter)
{
    for (Filter *node = filter; node; node = node->parentFilter()) {
        if (qobject_cast<T *>(node))
            return true;
    }
    return false;
}

static DocumentsView::ColumnConfig mainWindowSelectionColumns(Filter *filter)
{
    // Each kind is looked for over the whole chain before the next.
    if (mainWindowSelectionChainHas<DeletedFilter>(filter))
        return DocumentsView::TrashColumns;
    if (mainWindowSelectionChainHas<RecentlyAddedFilter>(filter))
        return DocumentsView::RecentlyAddedColumns;
    if (mainWindowSelectionChainHas<RecentlyReadFilter>(filter))
        return DocumentsView::RecentlyReadColumns;
    return DocumentsView::LibraryColumns;
}

void MainWindow::setupSelection()
{
    LibraryGroup *library = libraryGroup();
    m_searchFilterPresenter = new SearchFilterPresenter(
            m_fieldValueFilter, m_searchFilter, m_mainToolBar->searchField(),
            ui->libraryNotificationBar, m_fieldsTreeView, m_documentsView.data(),
            m_filterTypeComboBox, m_filterFieldsModels,
            library ? library->allDocumentsFilter() : nullptr, eventLog(), this);
    m_searchFilterPresenter->setObjectName(QStringLiteral("SearchFilterPresenter"));
    connectSelection();
}

void MainWindow::connectSelection()
{
    if (QAction *findAction = m_windowActions.value(ActionFactory::Find))
        connect(findAction, &QAction::triggered, this, &MainWindow::find);
}

void MainWindow::onFilterSelected(Filter *filter)
{
    // First: with no search active the presenter dismisses the library's
    // notice, which must not take the group's notice added below.
    if (m_searchFilterPresenter && filter)
        m_searchFilterPresenter->setFilter(filter);
    followCollectionCounts(filter);
    updateActionStates();
    updateViewStatus();
    if (!filter || !m_folderPresenter) {
        updateFolderMessage(nullptr);
        return;
    }

    const bool webView = m_folderPresenter->isWebViewSelected();
    const bool trash = m_folderPresenter->isTrashSelected();
    if (m_viewMode != PdfViewerMode)
        setViewMode(webView ? WebPageMode : trash ? TrashMode : LibraryMode);

    const bool writable = m_folderPresenter->isWritableGroupSelected();
    m_actionStateManager.setStateEnabled(
            ActionStateManager::LibraryCollectionSelected,
            !webView && !trash && !m_folderPresenter->isTemplateFilterSelected());
    m_actionStateManager.setStateEnabled(ActionStateManager::WritableGroupSelected, writable);

    m_documentsView->filterChanged(mainWindowSelectionColumns(filter));
    m_documentsView->setReadOnlyMode(!writable);
    // Given again only when they change: the list is rebuilt with them,
    // which drops a selection the user may already have made.
    const QList<DocumentEnums::Field> extraColumns = filter->extraColumns();
    const int position = filter->prependExtraColumns() ? DocumentsView::PrependColumns
                                                       : DocumentsView::AppendColumns;
    if (extraColumns != m_extraColumnsShown || position != m_extraColumnsPosition) {
        m_extraColumnsShown = extraColumns;
        m_extraColumnsPosition = position;
        m_documentsView->setTemporaryExtraColumns(extraColumns,
                                                  DocumentsView::TempColumnInsertPos(position));
    }

    if (mainWindowSelectionChainHas<RecentlyAddedFilter>(filter))
        m_documentsView->sortByDateAdded();
    else if (mainWindowSelectionChainHas<RecentlyReadFilter>(filter))
        updateRecentlyRead();

    updateFolderMessage(filter);

    if (EventLog *log = eventLog()) {
        const bool inLibrary = mainWindowSelectionChainHas<LibraryGroup>(filter);
        QString groupUuid;
        if (!inLibrary && qobject_cast<Group *>(filter) && m_store)
            groupUuid = m_store->remoteUuidFromFilter(filter);
        EventUtils::recordChangeFolderGroup(log, !inLibrary, groupUuid,
                                            filter->data(Qt::DisplayRole).toString());
    }
}

// Documents also arrive and go without the user (a sync, an import): the
// status line counts what the shown collection holds now.
void MainWindow::followCollectionCounts(Filter *filter)
{
    disconnect(m_collectionCountConnection);
    m_collectionCountConnection = QMetaObject::Connection();
    if (filter)
        m_collectionCountConnection = connect(filter, &Filter::countChanged, this,
                                              &MainWindow::updateViewStatus, Qt::QueuedConnection);
}

void MainWindow::updateFolderMessage(Filter *filter)
{
    Group *group = filter ? filter->ascendToGroup() : nullptr;
    ui->libraryMessage->hide();
    if (!group)
        return;

    QString text;
    if (qobject_cast<ExternalLibraryGroup *>(group))
        text = tr("This is an external library group, which is read only. Documents, files and "
                  "folders in the group cannot be modified or moved.");
    else if (group->isReadOnly() && !group->isInvisible())
        text = tr("This is a public group which you are following. If you wish to edit these "
                  "documents you can drag and drop them to your library or another group.");
    if (!text.isEmpty())
        ui->libraryNotificationBar->addNotification(
                Notification::Pointer(new Notification(QIcon(), text, false)));

    RemoteEnums::RemoteStatus status;
    if (group->isFrozen())
        status = RemoteEnums::FrozenStatus;
    else if (group->hasSpaceWarning())
        status = RemoteEnums::SpaceWarningStatus;
    else
        return;
    ui->libraryMessage->addNotification(createNotification(group->notificationTemplate(status)));
    ui->libraryMessage->show();
}

void MainWindow::onDocumentsSelectionChanged(const QList<Document::Pointer> &selectedDocuments)
{
    m_selectedDocuments = selectedDocuments;
    updateViewStatus();
    m_actionStateManager.setStateEnabled(ActionStateManager::DocumentsSelected,
                                         !selectedDocuments.isEmpty());
    m_actionStateManager.setStateEnabled(ActionStateManager::MultipleDocumentsSelected,
                                         selectedDocuments.size() > 1);
    updateActionStates();

    // The collections tree marks where the one selected document lies.
    if (m_filtersModel)
        m_filtersModel->setSelectedDocument(selectedDocuments.size() == 1
                                                    ? selectedDocuments.first()
                                                    : Document::Pointer());
    if (QAction *rename = m_windowActions.value(ActionFactory::RenameDocument))
        rename->setEnabled(DocumentFileInfo::hasLocalFiles(selectedDocuments));

    // The details pane follows in the next turn of the event loop, once for
    // a burst of changes (each update combines every selected document);
    // any later, an edit typed meanwhile went to the document shown before.
    if (!m_selectedDocumentsUpdateScheduled) {
        m_selectedDocumentsUpdateScheduled = true;
        QMetaObject::invokeMethod(this, &MainWindow::updateSelectedDocuments, Qt::QueuedConnection);
    }
}

void MainWindow::onDocumentsViewSelectionChangedDeduplicationView()
{
    onDocumentsSelectionChanged(ui->deduplicationView->selectedDocuments());
}

// The list's selection counts while the duplicates view is not shown.
void MainWindow::onDocumentsViewSelectionChangedDocumentsView()
{
    if (!ui->deduplicationView->isVisible())
        onDocumentsSelectionChanged(m_documentsView->selectedDocuments());
}

// The review panel's catalogue search of the document the pane shows, with
// the user's edits saved first.
void MainWindow::searchButtonClicked()
{
    DetailsNotesPane *pane = ui->detailsNotesPane;
    pane->documentEditor()->save();
    pane->documentEditor()->search();
    pane->detailsReviewPanel()->searchStarted();
}

int MainWindow::documentsType() const
{
    const QList<Document::Pointer> selected = m_documentsView->selectedDocuments();
    if (selected.isEmpty())
        return -1;
    // The editor's type may be changed and not saved yet.
    DocumentEditor *editor = ui->detailsNotesPane->documentEditor();
    const Document::Pointer edited = editor ? editor->document() : Document::Pointer();
    const auto typeOf = [&](const Document::Pointer &document) {
        return int(document == edited ? editor->documentType() : document->type());
    };
    const int type = typeOf(selected.first());
    for (const Document::Pointer &document : selected) {
        if (typeOf(document) != type)
            return -1;
    }
    return type;
}

void MainWindow::updateRecentlyRead()
{
    updateRecentlyReadSorting();
    if (!m_store || !m_store->isOpen())
        return;
    if (const QSharedPointer<RecentlyReadService> service = m_store->recentlyReadService()) {
        // Once per service, however often the collection is selected.
        connect(service.data(), &RecentlyReadService::updated, this,
                &MainWindow::updateRecentlyReadSorting, Qt::UniqueConnection);
        service->sync();
    }
}

void MainWindow::updateRecentlyReadSorting()
{
    m_documentsView->setSortField(DocumentEnums::LastReadField, Qt::DescendingOrder);
}

void MainWindow::updateRecentlyAddedFilterSettings()
{
    Filter *current = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    if (libraryGroup() && mainWindowSelectionChainHas<RecentlyAddedFilter>(current))
        m_folderDocumentsFilter->invalidate();
}

void MainWindow::find()
{
    if (SearchField *field = m_mainToolBar ? m_mainToolBar->searchField() : nullptr)
        field->setFocus(Qt::ShortcutFocusReason);
    openViewerFindBar();
}

// In a PDF tab the search field looks inside the PDF: its find bar shows
// at once, so the user sees where the search goes.
void MainWindow::openViewerFindBar()
{
    PdfViewer *viewer = m_tabViewController ? m_tabViewController->currentViewerTab() : nullptr;
    if (PdfWidget *widget = viewer ? viewer->pdfWidget() : nullptr)
        widget->searchBar()->setContentsVisible(true);
}
