// The document context menu of the main window and the commands that act on
// the document it was opened for.
#include "ui/mainWindow/MainWindow.h"

#include <QAbstractItemView>
#include <QMenu>

#include "ui_MainWindow.h"

#include "data/DeduplicationTreeModel.h"
#include "data/DocumentFileInfo.h"
#include "data/FiltersModel.h"
#include "data/Group.h"
#include "localData/EventUtils.h"
#include "organizer/Organizer.h"
#include "shared/system/DesktopServices.h"
#include "shared/utils/FileTypeDetector.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DocumentForm.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/actions/SharedAction.h"
#include "ui/dialogs/RenameDialog.h"
#include "ui/jobs/JobTracker.h"

// Ties each menu command to its handler. m_windowActions has to be filled first, because a command
// it lacks is passed over silently and stays without a handler. Each call adds connections, so a
// second call would make one trigger run its handler twice.
void MainWindow::connectContextDocuments()
{
    // The member pointer type in the pair also picks the argument-free openContextFolder() out of
    // its two overloads.
    const QList<QPair<ActionFactory::Action, void (MainWindow::*)()>> commands {
            {ActionFactory::InternalOpenFile, &MainWindow::openContextFileInternally},
            {ActionFactory::ExternalOpenFile, &MainWindow::openContextFileExternally},
            {ActionFactory::EditDocument, &MainWindow::editContextDocument},
            {ActionFactory::OpenFolder, &MainWindow::openContextFolder},
            {ActionFactory::RenameDocument, &MainWindow::renameContextDocument},
    };
    for (const auto &command : commands) {
        if (QAction *action = m_windowActions.value(command.first))
            connect(action, &QAction::triggered, this, command.second);
    }
}

// Returns the object the menu really shows: for a shared action its proxy, for a plain action the
// action itself, and null when m_windowActions has no entry for the id.
QAction *MainWindow::contextMenuEntry(ActionFactory::Action id) const
{
    QAction *action = m_windowActions.value(id);
    // Both document menus show the proxies made for the document list's menu.
    if (auto *shared = qobject_cast<SharedAction *>(action))
        return shared->actionForWidget(m_documentContextMenu);
    return action;
}

// With a shared action only the menu's proxy changes, and the override is set before the new
// state. A plain action has no proxy, so its state changes wherever it is shown.
void MainWindow::setContextMenuEntryEnabled(ActionFactory::Action id, bool enabled)
{
    QAction *entry = contextMenuEntry(id);
    if (!entry)
        return;
    // The entry keeps its own state when the command changes elsewhere.
    if (auto *shared = qobject_cast<SharedAction *>(m_windowActions.value(id)))
        shared->setOverride(entry, QStringLiteral("enabled"), true);
    entry->setEnabled(enabled);
}

// Visibility is set through the shared action, which is told the widget it applies to, rather than
// on the proxy as the enabled state is. A plain action is shown or hidden everywhere.
void MainWindow::setContextMenuEntryVisible(ActionFactory::Action id, bool visible)
{
    if (auto *shared = qobject_cast<SharedAction *>(m_windowActions.value(id)))
        shared->setVisibleInWidget(m_documentContextMenu, visible);
    else if (QAction *action = m_windowActions.value(id))
        action->setVisible(visible);
}

void MainWindow::documentContextMenuRequested(const QPoint &position, QAbstractItemView *view,
                                              const Document::Pointer &document)
{
    if (document)
        popupDocumentContextMenu(position, view, document);
    else
        popupGeneralContextMenu(position, view);
}

// Has to run as a slot connected to the view's signal: sender() supplies the view that the
// position belongs to, and without a sender nothing is shown.
void MainWindow::duplicateContextMenuRequested(const QPoint &position)
{
    auto *view = qobject_cast<QAbstractItemView *>(sender());
    if (!view)
        return;
    const QModelIndex index = view->indexAt(position);
    // A set's row stands for the merge preview, not for a document of the
    // library: only the rows under it have a menu.
    if (!index.isValid() || !index.model() || !index.parent().isValid())
        return;
    const Document::Pointer document = DeduplicationTreeModel::document(index);
    if (document)
        popupDocumentContextMenu(position, view, document);
}

// Sets the entries' states first, then stores the document in them, then shows the menu. The two
// document menus share entries, so a state such as the visibility of EditDocument is set on each
// popup; otherwise the setting made for the other menu would carry over.
void MainWindow::popupDocumentContextMenu(const QPoint &position, QAbstractItemView *view,
                                          const Document::Pointer &document)
{
    if (!view || !document)
        return;
    const DocumentFileInfo info(document);
    const bool hasLocal = info.hasLocalFiles();
    setContextMenuEntryEnabled(ActionFactory::ExternalOpenFile, hasLocal);
    // The file type is only examined when there is a local file, thanks to the short circuit. A
    // document whose primary local file is not a PDF gets the external command enabled and the
    // internal one disabled.
    setContextMenuEntryEnabled(
            ActionFactory::InternalOpenFile,
            hasLocal
                    && FileTypeDetector().detectFileType(info.primaryLocalFilePath())
                            == FileTypeDetector::Pdf);

    const bool duplicates = view == ui->deduplicationView;
    QMenu *menu = duplicates ? m_duplicatesContextMenu : m_documentContextMenu;
    if (duplicates)
        setContextMenuEntryEnabled(ActionFactory::NotDuplicates,
                                   ui->deduplicationView->isRealDocument());
    setContextMenuEntryVisible(ActionFactory::EditDocument, duplicates);
    // Judged on the list's whole selection, because renameContextDocument hands that selection to
    // the dialog.
    setContextMenuEntryEnabled(
            ActionFactory::RenameDocument,
            DocumentFileInfo::hasLocalFiles(m_documentsView->selectedDocuments()));
    setContextMenuEntryEnabled(ActionFactory::OpenFolder, hasLocal);

    // The trash folder can still be the selected one while the duplicates view asks for its menu,
    // so that view is ruled out first. Without a folder presenter nothing counts as trash.
    const bool trash = !duplicates && m_folderPresenter && m_folderPresenter->isTrashSelected();
    setContextMenuEntryVisible(ActionFactory::RemoveDocumentTrashContext, trash);
    // Restoring needs both conditions: for a trashed document that would stay read-only, the
    // remove entry is visible and the restore entry is hidden.
    setContextMenuEntryVisible(ActionFactory::RestoreDocument,
                               trash && !staysReadOnlyOnRestore(document));

    static const int registered = qRegisterMetaType<Document::Pointer>("Document::Pointer");
    Q_UNUSED(registered)
    const QVariant data = QVariant::fromValue(document);
    // The handlers read the document from the action in m_windowActions, while the menu holds
    // proxies whose parent is that shared action. Both therefore get the data; with the proxies
    // alone, editContextDocument would find an old document or none.
    for (QAction *action : m_documentContextMenu->actions()) {
        action->setData(data);
        // A command that is triggered without its menu reads the same.
        if (auto *shared = qobject_cast<SharedAction *>(action->parent()))
            shared->setData(data);
    }

    // popup() returns without waiting for a choice, so the handlers run after this method has
    // ended and cannot rely on its locals. The position is in viewport coordinates, hence the
    // mapping through the viewport and not the view.
    menu->popup(view->viewport()->mapToGlobal(position));
}

void MainWindow::popupGeneralContextMenu(const QPoint &position, QAbstractItemView *view)
{
    if (!view)
        return;
    // Rebuilt for each request, since the entries depend on whether the trash is selected at that
    // moment.
    m_generalContextMenu->clear();
    auto add = [this](ActionFactory::Action id, bool forceVisible) {
        auto *shared = qobject_cast<SharedAction *>(m_windowActions.value(id));
        if (!shared)
            return;
        // Only a forced entry has its visibility in this menu changed; the others keep what they
        // had.
        if (forceVisible)
            shared->setVisibleInWidget(m_generalContextMenu, true);
        m_generalContextMenu->addAction(shared->actionForWidget(m_generalContextMenu));
    };
    if (m_folderPresenter && m_folderPresenter->isTrashSelected()) {
        add(ActionFactory::EmptyTrash, true);
    } else {
        for (ActionFactory::Action id :
             {ActionFactory::AddFiles, ActionFactory::AddFolder, ActionFactory::AddManualEntry})
            add(id, false);
    }
    m_generalContextMenu->popup(view->viewport()->mapToGlobal(position));
}

void MainWindow::editContextDocument()
{
    QAction *action = m_windowActions.value(ActionFactory::EditDocument);
    // An action whose data was never set yields a null pointer here, which covers a command
    // triggered before any document menu was opened.
    const Document::Pointer document
            = action ? action->data().value<Document::Pointer>() : Document::Pointer();
    if (!document)
        return;
    DocumentEditor *editor = ui->detailsNotesPane->documentEditor();
    DocumentForm::editDocument(document, m_autoCompleteFieldsModels, m_peopleAutoCompleteModel,
                               editor->searchEngine(), this);
    editor->reset();
}

void MainWindow::renameContextDocument()
{
    RenameDialog dialog(m_organizer.data(), m_documentsView->selectedDocuments(), this);
    dialog.exec();
}

void MainWindow::openContextFolder()
{
    // Makes one call for each file that is set locally, not one for each document: two selected
    // documents with two and one such files lead to three calls.
    for (const Document::Pointer &document : m_documentsView->selectedDocuments()) {
        for (const DocumentFile &file : document->files()) {
            if (file.localFileState() == DocumentFile::Set)
                openContextFolder(document, file);
        }
    }
}

void MainWindow::openContextFolder(const Document::Pointer &document,
                                   const DocumentFile &documentFile)
{
    if (EventLog *log = eventLog())
        EventUtils::recordOpenPdfFolder(log, document, documentFile);
    DesktopServices::selectInFileBrowser(documentFile.localFilePath());
}

void MainWindow::openContextFileInternally()
{
    QAction *action = m_windowActions.value(ActionFactory::InternalOpenFile);
    if (action)
        openDocumentFile(action->data().value<Document::Pointer>(), DocumentFile(QString(), QUrl()),
                         DocumentFileFetcher::InternalViewer);
}

void MainWindow::openContextFileExternally()
{
    QAction *action = m_windowActions.value(ActionFactory::ExternalOpenFile);
    if (action)
        openDocumentFile(action->data().value<Document::Pointer>(), DocumentFile(QString(), QUrl()),
                         DocumentFileFetcher::ExternalViewer);
}

// The returned fetcher may already be due for deletion. deleteLater() waits for the event loop, so
// the caller can still query it right away, but must not keep the plain pointer beyond that.
DocumentFileFetcher *MainWindow::fetchDocumentFile(const Document::Pointer &document,
                                                   const DocumentFile &file)
{
    DocumentFileFetcher *fetcher = createDocumentFileFetcher();
    if (file.isValid())
        fetcher->fetch(document, file);
    // With nothing under way it would never hear of an end to delete itself.
    if (!fetcher->isFetching())
        fetcher->deleteLater();
    return fetcher;
}

// Each pair gets a fetcher of its own, so one that has nothing to copy can be dropped without
// touching those still at work.
void MainWindow::copyAttachments(const QHash<Document::Pointer, Document::Pointer> &copies)
{
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        DocumentFileFetcher *fetcher = createDocumentFileFetcher();
        fetcher->copyFiles(it.key(), it.value());
        if (!fetcher->isFetching())
            fetcher->deleteLater();
    }
}

void MainWindow::organizeAllDocuments()
{
    if (m_organizer)
        m_organizer->organizeAllDocuments();
}
