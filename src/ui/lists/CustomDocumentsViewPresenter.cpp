/*
 * Swaps the model behind the shared documents view for one over a private TemporaryDataStore, and
 * swaps the library model back on closing. A selection in the folder tree enters through
 * filterSelected(), which calls the subclass's open() or close(); openView() and closeView() do
 * the shared work and are guarded by m_active. openView() records the state that closeView()
 * restores, so the two must alternate. Documents reach the library through the panel, a view
 * action or a drop, and each path ends in onDocumentsAddedToLibrary(). initGroup() has to run
 * before the group is filled or shown.
 */
#include "ui/lists/CustomDocumentsViewPresenter.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>

#include "citationFormat/CitationsDocumentsModel.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/Filter.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/Group.h"
#include "data/ServicesFilter.h"
#include "data/TemporaryDataStore.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DocumentSimpleActionPanel.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"

CustomDocumentsViewPresenter::CustomDocumentsViewPresenter(Data data, QObject *parent)
    : QObject(parent)
    , m_data(data)
{
    // The folder presenter and the settings widget are optional; without a folder presenter, tree
    // selections do not reach filterSelected() from here.
    if (m_data.folderPresenter)
        connect(m_data.folderPresenter, &FolderPresenter::filterSelected, this,
                &CustomDocumentsViewPresenter::filterSelected);
    if (m_data.groupSettingsWidget) {
        connect(this, &CustomDocumentsViewPresenter::startBusy, m_data.groupSettingsWidget,
                &GroupSettingsWidget::showThrobber);
        connect(this, &CustomDocumentsViewPresenter::endBusy, m_data.groupSettingsWidget,
                &GroupSettingsWidget::hideThrobber);
    }
}

CustomDocumentsViewPresenter::~CustomDocumentsViewPresenter()
{
    // The model was built on the store, so it goes first.
    delete m_documentsModel;
    delete m_temporaryStore;
}

void CustomDocumentsViewPresenter::initGroup(Group *group)
{
    // A second call replaces the earlier store; on the first call the pointer is null and delete
    // does nothing.
    delete m_temporaryStore;
    m_temporaryStore = new TemporaryDataStore(QStringLiteral("temp"), group, nullptr);
}

bool CustomDocumentsViewPresenter::haveGroup() const
{
    return m_temporaryStore && !m_temporaryStore->groups().isEmpty();
}

Group *CustomDocumentsViewPresenter::group() const
{
    // Null until initGroup() has run. Afterwards the store is asked for the group with id 0.
    return m_temporaryStore ? m_temporaryStore->groupFromId(0) : nullptr;
}

Filter *CustomDocumentsViewPresenter::currentSelectedFilter() const
{
    return m_data.folderPresenter ? m_data.folderPresenter->currentFilter() : nullptr;
}

Filter *CustomDocumentsViewPresenter::groupParentFilter() const
{
    return m_data.filtersModel->servicesFilter();
}

void CustomDocumentsViewPresenter::setBusyIndicator(bool busy)
{
    if (busy)
        emit startBusy();
    else
        emit endBusy();
}

void CustomDocumentsViewPresenter::clearDocuments()
{
    // Needs initGroup() to have run, because group() is null before that.
    group()->setDocuments({});
    emit viewUpdated();
}

void CustomDocumentsViewPresenter::acceptDocuments(const QList<Document::Pointer> &documents)
{
    // Marks each result as confirmed before the group receives the list. An empty list is fine and
    // leaves an empty group.
    for (const Document::Pointer &document : documents)
        document->setFieldValue(DocumentEnums::ConfirmedField, true);
    emit endBusy();
    group()->setDocuments(documents);
    group()->setPermissions(Group::ReadOnly);
    emit viewUpdated();
}

void CustomDocumentsViewPresenter::filterSelected(Filter *selectedFilter)
{
    // Without a group there is nothing to open, and a null selection must not be compared with a
    // null group().
    if (!haveGroup())
        return;
    if (selectedFilter && selectedFilter == group()) {
        // Emitted before open(), so another presenter that closes on this signal can put the
        // library model back before openView() records what to restore.
        emit opened(group());
        open();
    } else {
        close(selectedFilter);
    }
}

void CustomDocumentsViewPresenter::anotherCustomDocumentsViewOpened(Group *openedGroup)
{
    // The opened group is passed on as the new target. Being non-null, it keeps closeView() from
    // reselecting an older filter and taking the selection away from that group.
    close(openedGroup);
}

void CustomDocumentsViewPresenter::openView(DocumentsView::ViewMode mode)
{
    // A second call while open would record the temporary model as the one to restore and connect
    // the signals twice.
    if (m_active)
        return;
    m_active = true;
    emit enableSearchAndFilter(false);

    DocumentsView *view = m_data.documentsView;
    view->setHighlightText(QString());
    view->clearSelection();
    m_data.detailsNotesPane->setAllowMerge(false);

    // These connections last only while the view is open. The handles are kept so that closeView()
    // can cut exactly these.
    m_openConnections
            << connect(m_data.detailsNotesPane->simpleActionPanel(),
                       &DocumentSimpleActionPanel::triggered, this,
                       &CustomDocumentsViewPresenter::addSelectedDocumentsToLibrary)
            << connect(view, &DocumentsView::addDocument, this,
                       &CustomDocumentsViewPresenter::addOneDocumentToLibrary)
            << connect(m_data.filtersModel, &FiltersModel::afterDocumentsAdded, this,
                       &CustomDocumentsViewPresenter::documentsDraggedAndDropped);

    // The proxy lets go of the old model first.
    QAbstractItemModel *savedSource = m_data.documentsFilter->sourceModel();
    // Read-only state, source model and view mode are read before anything below changes them.
    m_savedReadOnlyMode = view->isReadOnlyMode();
    m_savedSourceModel = savedSource;
    m_savedViewMode = view->viewMode();
    // Has no parent, so this class deletes it: at the next opening or in the destructor. It
    // outlives closeView().
    CitationsDocumentsModel *model = new CitationsDocumentsModel(m_temporaryStore, nullptr);
    m_data.documentsFilter->setSourceModel(model);
    delete m_documentsModel;
    m_documentsModel = model;

    view->setViewDetails(mode, true);
    if (m_data.viewAsActionGroup)
        m_data.viewAsActionGroup->setEnabled(false);
    if (m_data.groupSettingsWidget)
        m_data.groupSettingsWidget->setSimpleMode(group()->data(0).toString(),
                                                  group()->data(1).value<QIcon>());
}

void CustomDocumentsViewPresenter::closeView(Filter *filter)
{
    if (!m_active)
        return;
    // Cleared before the restoring starts, so a nested call to closeView() returns at once.
    m_active = false;
    for (const QMetaObject::Connection &connection : qAsConst(m_openConnections))
        disconnect(connection);
    m_openConnections.clear();
    m_data.detailsNotesPane->simpleActionPanel()->hide();
    emit endBusy();

    if (m_savedSourceModel)
        m_data.documentsFilter->setSourceModel(m_savedSourceModel);
    m_savedSourceModel = nullptr;

    // The view takes the read-only state of the group being switched to. Without a target group it
    // returns to the state saved at opening.
    Group *targetGroup = filter ? filter->ascendToGroup() : nullptr;
    DocumentsView *view = m_data.documentsView;
    view->setReadOnlyMode(targetGroup ? targetGroup->isReadOnly() : m_savedReadOnlyMode);

    view->clearSelection();
    m_data.detailsNotesPane->setAllowMerge(true);
    if (m_data.viewAsActionGroup)
        m_data.viewAsActionGroup->setEnabled(true);
    view->setViewMode(m_savedViewMode);
    emit enableSearchAndFilter(true);

    // A null filter means closing without a new selection, so one is made here: the saved filter,
    // or all documents if none was saved or it has since been deleted.
    if (!filter) {
        Filter *reselect = m_savedSelectedFilter ? m_savedSelectedFilter.data()
                                                 : m_data.filtersModel->allDocumentsFilter();
        m_savedSelectedFilter = nullptr;
        if (m_data.folderPresenter)
            m_data.folderPresenter->selectFilter(reselect);
    }
}

void CustomDocumentsViewPresenter::setDocumentsSelected(const QList<Document::Pointer> &selected)
{
    if (!m_active)
        return;
    DocumentSimpleActionPanel *panel = m_data.detailsNotesPane->simpleActionPanel();
    panel->setVisible(!selected.isEmpty());
    if (!selected.isEmpty()) {
        // Only documents still outside the library count towards the file flags. With three
        // selected, one already saved and one of the other two having a file, the panel gets 3, 2,
        // false, false.
        int notInLibrary = 0;
        bool allHaveFiles = true;
        bool noneHaveFiles = true;
        for (const Document::Pointer &document : selected) {
            if (document->fieldValue<bool>(DocumentEnums::PresentInLibraryField))
                continue;
            ++notInLibrary;
            if (document->files().isEmpty())
                allHaveFiles = false;
            else
                noneHaveFiles = false;
        }
        fillDocumentActionPanel(panel, selected.count(), notInLibrary, allHaveFiles,
                                noneHaveFiles);
    }
    // Called for an empty selection too, so subclasses can drop what they show for the old one.
    onDocumentsSelected(selected);
}

void CustomDocumentsViewPresenter::addDocumentsToLibrary(QList<Document::Pointer> documents,
                                                         AddedMethod method)
{
    Filter *library = m_data.filtersModel->allDocumentsFilter();
    QList<Document::Pointer> toAdd;
    for (const Document::Pointer &document : documents) {
        // Skips documents flagged as present and those the library accepts already. As the flag is
        // set inside the loop, a document listed twice is added once.
        if (document->fieldValue<bool>(DocumentEnums::PresentInLibraryField)
            || library->accepts(document))
            continue;
        toAdd.append(document);
        document->setFieldValue(DocumentEnums::PresentInLibraryField, true);
    }
    if (toAdd.isEmpty())
        return;
    QHash<Document::Pointer, Document::Pointer> sourceToDestMap;
    // Fills the map from each source document to its library counterpart, which the hook and the
    // attachment signal both need.
    m_data.copyMovePolicy->addToFilter(toAdd, library, &sourceToDestMap);
    onDocumentsAddedToLibrary(sourceToDestMap, library, method);
    emit attachmentCopyRequested(sourceToDestMap);
}

void CustomDocumentsViewPresenter::addSelectedDocumentsToLibrary()
{
    addDocumentsToLibrary(m_data.documentsView->selectedDocuments(), Panel);
}

void CustomDocumentsViewPresenter::addOneDocumentToLibrary(Document::Pointer document)
{
    addDocumentsToLibrary({document}, Action);
}

void CustomDocumentsViewPresenter::documentsDraggedAndDropped(
        QHash<Document::Pointer, Document::Pointer> sourceToDestMap, Filter *filter)
{
    // Drops from anywhere else reach this signal too, library documents
    // filed into a folder with an empty map.
    if (sourceToDestMap.isEmpty())
        return;
    // All or nothing: every source must be found by uuid in the temporary store before one is
    // marked. If two of three dropped documents are found, the drop is ignored.
    for (auto it = sourceToDestMap.cbegin(); it != sourceToDestMap.cend(); ++it) {
        const QString uuid = it.key()->fieldValue<QString>(DocumentEnums::UuidField);
        if (!m_temporaryStore->documentFromUuid(uuid))
            return;
    }
    for (auto it = sourceToDestMap.cbegin(); it != sourceToDestMap.cend(); ++it)
        it.key()->setFieldValue(DocumentEnums::PresentInLibraryField, true);
    onDocumentsAddedToLibrary(sourceToDestMap, filter, Drag);
}

void CustomDocumentsViewPresenter::onDocumentsSelected(const QList<Document::Pointer> &)
{
}

void CustomDocumentsViewPresenter::onDocumentsAddedToLibrary(
        const QHash<Document::Pointer, Document::Pointer> &, Filter *, AddedMethod)
{
    // Runs the selection through the panel again, since the added documents now count as saved.
    // This also calls onDocumentsSelected() once more.
    setDocumentsSelected(m_data.documentsView->selectedDocuments());
}


void fillDocumentActionPanel(DocumentSimpleActionPanel *panel, int selectedCount,
                             int notInLibraryCount, bool allHaveFiles, bool noneHaveFiles)
{
    // A free function has no tr() of its own, so the context is named explicitly. It must match
    // the one in the QT_TRANSLATE_NOOP marks below, or the button texts are not found.
    const char *context = "CustomDocumentsViewPresenter";
    // Returning here also keeps the file flags from being read when no document was counted and
    // both are still true.
    if (notInLibraryCount == 0) {
        panel->setActionText(QCoreApplication::translate(context, "Saved to library"));
        panel->setButton(false, QString());
        return;
    }
    // Three selected with two unsaved gives "2 of 3 documents are not in your library"; three with
    // three unsaved gives the plural text without numbers.
    if (selectedCount == 1)
        panel->setActionText(
                QCoreApplication::translate(context, "This document is not in your library"));
    else if (selectedCount == notInLibraryCount)
        panel->setActionText(
                QCoreApplication::translate(context, "These documents are not in your library"));
    else
        panel->setActionText(
                QCoreApplication::translate(context, "%1 of %2 documents are not in your library")
                        .arg(notInLibraryCount)
                        .arg(selectedCount));

    // Files on all unsaved documents give "Save PDF", files on some give "Save", and files on none
    // give the reference texts. Singular or plural follows the whole selection: two selected with
    // one unsaved and without a file still reads "Save References".
    const char *button = allHaveFiles
            ? QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save PDF")
            : !noneHaveFiles ? QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save")
            : selectedCount == 1
            ? QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save Reference")
            : QT_TRANSLATE_NOOP("CustomDocumentsViewPresenter", "Save References");
    panel->setButton(true, QCoreApplication::translate(context, button));
}

CatalogLinkBadge *CustomDocumentsViewPresenter::catalogLinkBadge() const
{
    DetailsNotesPane *pane = data().detailsNotesPane;
    if (!pane || !pane->documentEditor())
        return nullptr;
    // The cast gives null when the editor's badge is of another type, so callers must check the
    // result.
    return qobject_cast<CatalogLinkBadge *>(pane->documentEditor()->catalogLinkBadge());
}

#include "moc_CustomDocumentsViewPresenter.cpp"
