// Deleting, trashing and restoring documents from the main window.
#include "ui/mainWindow/MainWindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

#include "ui_MainWindow.h"

#include "citationFormat/CitationsDocumentsModel.h"
#include "data/DataStore.h"
#include "data/DeletedFilter.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/MassDocumentUndoObserver.h"
#include "services/database/IDatabaseService.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/PropertiesContextMapper.h"

// Commands without an action in m_windowActions give a null pointer and are skipped, so a window
// that lacks one of them still gets the rest. Two keys share moveCurrentDocumentsToTrash and so
// follow the same route.
void MainWindow::connectDocumentRemoval()
{
    const QList<QPair<ActionFactory::Action, void (MainWindow::*)()>> commands {
            {ActionFactory::RemoveDocument, &MainWindow::moveCurrentDocumentsToTrash},
            {ActionFactory::RemoveDocumentTrashContext, &MainWindow::moveCurrentDocumentsToTrash},
            {ActionFactory::RestoreDocument, &MainWindow::restoreCurrentDocuments},
            {ActionFactory::RemoveFromFolder, &MainWindow::removeCurrentDocumentsFromFolder},
            {ActionFactory::EmptyTrash, &MainWindow::emptyTrash},
    };
    for (const auto &command : commands) {
        if (QAction *action = m_windowActions.value(command.first))
            connect(action, &QAction::triggered, this, command.second);
    }
    connect(ui->actionEmptyTrash, &QAction::triggered, this, &MainWindow::emptyTrash);
}

// Outside the duplicates view the current filter's removal type decides: 0 refuses, 1 climbs from
// a folder to its group so that the documents leave the group and not just the folder, and 3 asks
// first and leaves nothing to undo. Passing permanently has the same effect on asking and undo as
// type 3, and takes the documents out of their parent group.
void MainWindow::removeDocuments(const QList<Document::Pointer> &documents, bool permanently)
{
    if (documents.isEmpty() || !m_folderPresenter)
        return;
    // One batch of writes for the whole removal.
    const DataStore::Transaction transaction(IDatabaseService::instance()->dataStore().data());

    Filter *filter = m_folderPresenter->currentFilter();
    // Without a filter the type is 0, so outside the duplicates view the method returns before
    // target is used. The duplicates view flags the documents directly and needs no filter.
    const int removalType = filter ? filter->documentRemovalType() : 0;
    const bool duplicatesShown = ui->deduplicationView->isVisible();

    // A collection that lets no document go (a followed public group) keeps
    // them whatever the keys; in the duplicates view it is the documents'
    // own groups that decide.
    QList<Document::Pointer> removed = documents;
    if (duplicatesShown) {
        // Null documents go together with those whose group is missing or refuses removal. The
        // rest keep their order.
        removed.erase(std::remove_if(removed.begin(), removed.end(),
                                     [](const Document::Pointer &document) {
                                         Group *group = document ? document->group() : nullptr;
                                         return !group || group->documentRemovalType() == 0;
                                     }),
                      removed.end());
        if (removed.isEmpty())
            return;
    } else if (removalType == 0) {
        return;
    }

    Filter *target = filter;
    bool confirm = false;
    bool undoable = true;
    if (removalType == 3 || permanently) {
        confirm = true;
        undoable = false;
    } else if (!duplicatesShown && removalType == 1) {
        // For a folder this turns "leave the folder" into "leave the group": stopAccepting below
        // is then called on the group.
        target = filter->ascendToGroup();
        // A sub-collection outside any group has nothing to trash into.
        if (!target)
            return;
    }

    // Asked after the filtering above, so the number in the question is the number that will go:
    // of five selected duplicates with two in a group that refuses, it speaks of three.
    if (confirm && !confirmDocumentRemoval(removed))
        return;

    // Only after the confirmation, so that Cancel leaves the open tabs alone.
    for (const Document::Pointer &document : qAsConst(removed))
        m_tabViewController->closeAllViewerTabsForDocument(document);

    // Must be paired with endBulkChange below; do not add a return between the two. The observer
    // is made before the first change and asked for its command after the last.
    m_documentsModel->startBulkChange();
    MassDocumentUndoObserver observer(removed);
    // Tested first, so a permanent removal wins over the duplicates view's flagging.
    if (permanently) {
        Group::removeFromParentGroup(removed);
    } else if (duplicatesShown) {
        for (const Document::Pointer &document : qAsConst(removed))
            document->setFieldValue(DocumentEnums::DeletionPendingField, true);
    } else {
        target->stopAccepting(removed);
    }
    if (undoable) {
        // No command may come back, and then nothing is pushed.
        if (QUndoCommand *command = observer.createUndoCommand()) {
            // Named by what happened, so that the Edit menu tells a move to
            // the trash from a restore and from leaving a folder.
            const bool trashed = std::all_of(
                    removed.cbegin(), removed.cend(), [](const Document::Pointer &document) {
                        // Read after the change, so it tells what really happened to the
                        // documents. If they are not all flagged and the target is no folder, the
                        // command keeps the text it was created with.
                        return document->fieldValue<bool>(DocumentEnums::DeletionPendingField);
                    });
            if (trashed)
                command->setText(tr("Move to Trash"));
            else if (qobject_cast<Folder *>(target))
                command->setText(tr("Remove from Folder"));
            // QUndoStack::push takes ownership and calls redo() at once, on documents that are
            // already changed. It runs inside the bulk change for that reason too.
            m_undoStack->push(command);
        }
    }
    m_documentsModel->endBulkChange();

    // The removed documents may be the ones on show, so the details are emptied before the actions
    // are brought up to date.
    m_propertiesContextMapper->setDocument(0, Document::Pointer());
    updateActionStates();
}

// Returns true only for the Ok button; Escape or closing the box counts as Cancel.
bool MainWindow::confirmDocumentRemoval(const QList<Document::Pointer> &documents)
{
    const int count = documents.size();
    QString text = count == 1 ? tr("Delete this document from your library?")
                              : tr("Delete %1 documents from your library?").arg(count);
    QString informativeText;
    const int deduplicated = int(std::count_if(
            documents.cbegin(), documents.cend(), [](const Document::Pointer &document) {
                return document->fieldValue<bool>(DocumentEnums::DeduplicatedField);
            }));
    // The single document is tested first, because there the deduplicated count is 1 as well. Of
    // three documents, one deduplicated gives "One of these", two or three give "Some of these".
    if (deduplicated > 0) {
        if (count == 1)
            text += tr("\n\nThis document was placed in the trash by the duplicate checking tool.");
        else if (deduplicated == 1)
            text += tr("\n\nOne of these documents was placed in the trash by the duplicate "
                       "checking tool.");
        else
            text += tr("\n\nSome of these documents were placed in the trash by the duplicate "
                       "checking tool.");
        informativeText = count == 1
                ? tr("If you cited this document using the Word or LibreOffice plugin before "
                     "checking for duplicates press Cancel, then open and refresh your Word or "
                     "LibreOffice document before deleting this document.")
                : tr("If you cited any of these documents using the Word or LibreOffice plugin "
                     "before checking for duplicates press Cancel, then open and refresh your "
                     "Word or LibreOffice document before deleting.");
    }

    QMessageBox box(QMessageBox::Warning, tr("Delete Documents"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setInformativeText(informativeText);
    // Pressing Enter without reading must not delete anything.
    box.setDefaultButton(QMessageBox::Cancel);
    // Only the label changes: the button keeps its standard code, which is what exec() returns
    // below.
    box.button(QMessageBox::Ok)->setText(tr("Delete Documents"));
    return box.exec() == QMessageBox::Ok;
}

// Control, the trash, a library-wide list or the duplicates view lead to removeDocuments; Shift
// matters only together with Control, when the removal is permanent. In other places the filter
// just stops accepting the documents, with no question and no undo command made here.
void MainWindow::removeCurrentDocuments(bool withShift, bool withControl)
{
    Filter *filter = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    if (!filter)
        return;
    QList<Document::Pointer> documents;
    if (ui->deduplicationView->isVisible()) {
        documents = ui->deduplicationView->selectedDocuments();
    } else {
        // Taken into a local list before the selection is cleared, which would otherwise leave
        // nothing to remove.
        documents = m_documentsView->selectedDocuments();
        m_documentsView->clearSelection();
    }

    // The trash itself counts as well as its entries: a plain Delete there
    // must still ask before documents go for good.
    const bool inTrash = m_folderPresenter->isTrashSelected();
    // As a QByteArray the name is compared by its characters; two plain char pointers would be
    // compared by address. A subclass reports its own name and does not match.
    const QByteArray className = filter->metaObject()->className();
    const bool libraryWide = className == "NoOpFilter" || className == "SharedGroup";
    // Without the duplicates view in front, a plain Delete in a folder only
    // takes the documents out of it; the duplicates view trashes them.
    if (inTrash || withControl || libraryWide || ui->deduplicationView->isVisible())
        removeDocuments(documents, withShift && withControl);
    else if (filter->documentRemovalType() != 0)
        filter->stopAccepting(documents);

    updateViewStatus();
}

// Control is passed as held so that a folder's documents go through removeDocuments; with false
// for both they would merely leave the folder.
void MainWindow::moveCurrentDocumentsToTrash()
{
    removeCurrentDocuments(false, true);
}

// Takes the list's selection as it is, without clearing it and without the choice by place that
// removeCurrentDocuments makes.
void MainWindow::removeContextDocument()
{
    removeDocuments(m_documentsView->selectedDocuments(), false);
}

// Calls the folder itself, whereas removeDocuments would climb to the group for the same removal
// type.
void MainWindow::removeCurrentDocumentsFromFolder()
{
    Filter *filter = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    // Only a folder of a writable group lets documents out of itself alone.
    if (filter && filter->documentRemovalType() == 1)
        filter->stopAccepting(m_documentsView->selectedDocuments());
}

void MainWindow::emptyTrash()
{
    // Selecting everything elsewhere would send a whole collection to the
    // trash instead.
    if (!m_folderPresenter || !m_folderPresenter->isTrashSelected())
        return;
    m_documentsView->selectAll();
    // Not passed as permanent: whether the user is asked depends on the trash filter's own removal
    // type, as for any other removal.
    removeDocuments(m_documentsView->selectedDocuments(), false);
}

// A document without a group is judged by its importer alone.
bool MainWindow::staysReadOnlyOnRestore(const Document::Pointer &document)
{
    const Group *group = document->group();
    return (group && group->isReadOnly())
            || document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
            == DocumentEnums::ZoteroApiImporter;
}

void MainWindow::restoreCurrentDocuments()
{
    // The tool bar's button acts on the whole selection, which may hold
    // documents only their own library may change.
    QList<Document::Pointer> documents;
    for (const Document::Pointer &document : m_documentsView->selectedDocuments()) {
        if (!staysReadOnlyOnRestore(document))
            documents.append(document);
    }
    // Left before the transaction and the bulk change are begun, so a selection of read-only
    // documents costs nothing.
    if (documents.isEmpty())
        return;
    const DataStore::Transaction transaction(IDatabaseService::instance()->dataStore().data());
    m_documentsModel->startBulkChange();
    // Watches just the documents that will change, so undo does not touch the read-only ones left
    // out above.
    MassDocumentUndoObserver observer(documents);
    for (const Document::Pointer &document : documents)
        document->setFieldValue(DocumentEnums::DeletionPendingField, false);
    if (QUndoCommand *command = observer.createUndoCommand()) {
        command->setText(tr("Restore from Trash"));
        m_undoStack->push(command);
    }
    m_documentsModel->endBulkChange();
}
