// The window's viewer tabs: opening a PDF of a library document, of a
// document given by uuid or of a bare path, through the file fetcher when the
// file must first be downloaded, and printing or exporting from the viewer.

#include "ui/mainWindow/MainWindow.h"
#include "ui_MainWindow.h"

#include <QCryptographicHash>

#include "citationFormat/CitationsDocumentsModel.h"
#include "data/AnnotationService.h"
#include "data/DocumentsModel.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfViewerEventUtils.h"
#include "pdfViewer/PdfWidget.h"
#include "shared/eventloop/SlotCall.h"
#include "shared/eventloop/SlotCallInvoker.h"
#include "shared/utils/SecureHash.h"
#include "ui/lists/DocumentsView.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/jobs/JobTracker.h"
#include "ui/mainWindow/MainWindowViewerActionsController.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/chrome/SearchField.h"
#include "ui/dialogs/AnnotationsExportSettingsDialog.h"
#include "ui/dialogs/PrintDialog.h"

// Setup that must run once, after the tab controller exists: the controller is used unchecked, and
// a second call would connect everything again, so that one click would print or export twice.
void MainWindow::connectViewerTabs()
{
    // Runs before the tab goes, so the viewer can still keep its place.
    connect(m_tabViewController, &MainWindowTabViewController::aboutToRemoveTab, this,
            &MainWindow::aboutToCloseViewerTab, Qt::DirectConnection);
    connect(m_tabViewController, &MainWindowTabViewController::currentTabChanged, this,
            &MainWindow::setViewModeForTab);
    connect(ui->actionViewerPrint, &QAction::triggered, this, &MainWindow::printFromViewer);
    // closeViewerTab is overloaded, so QOverload<> picks the variant without arguments; the
    // checked flag that triggered carries is dropped.
    connect(ui->actionCloseViewerTab, &QAction::triggered, m_tabViewController,
            QOverload<>::of(&MainWindowTabViewController::closeViewerTab));
    connect(ui->actionExportWithAnnotations, &QAction::triggered, this,
            &MainWindow::exportSelectedDocuments);
}

void MainWindow::openViewerTab(const QString &path)
{
    // The file is known by the SHA-1 of its content, not by its path. An empty digest leaves
    // nothing to identify it by, so the call ends without a tab.
    const QString digest = SecureHash(QCryptographicHash::Sha1).fileHash(path);
    if (digest.isEmpty())
        return;
    // A document of its own, outside the library: each call opens a new tab.
    const Document::Pointer document = Document::create(QString());
    document->setFiles({DocumentFile(digest, QUrl::fromLocalFile(path))});
    openViewerTab(document->files().first(), document);
}

// Requests for a built-in viewer tab end here, whether they come from a path, a uuid or the
// fetcher's fileForInternalViewer signal. An open tab is reused; otherwise a viewer is made, added
// and tied to its document, and only then made current.
void MainWindow::openViewerTab(const DocumentFile &documentFile, const Document::Pointer &document)
{
    // The lookup takes the document and the file hash together, so two files of one document get a
    // tab each, while asking again for the same file only brings its tab forward. -1 means that no
    // such tab is open.
    const int open = m_tabViewController->viewerTabForDocument(document, documentFile.hash());
    if (open != -1) {
        ui->mainTabBar->setCurrentIndex(open);
        return;
    }
    // The store may be closed: the viewer is then made without a view state mapper, and the tab
    // still opens.
    RemoteDataStore *store = openStore();
    PdfViewer *viewer = createPdfViewer(document, documentFile.hash(),
                                        documentFile.localFilePath(),
                                        store ? store->pdfViewStateMapper() : nullptr, this);
    const QString title = m_tabViewController->shortTabTitle(
            document->fieldValue<QString>(DocumentEnums::TitleField));
    const int index = m_tabViewController->addViewerTab(title, viewer);
    // The mapper is keyed by tab index, and aboutToCloseViewerTab removes the entry by index
    // again, so the two must stay in step. Setting the document before the tab becomes current
    // lets code that reacts to the switch find it.
    m_propertiesContextMapper->setDocument(index, document);
    ui->mainTabBar->setCurrentIndex(index);
    // The terms searched in the library show highlighted in the new tab.
    if (SearchField *search = m_mainToolBar ? m_mainToolBar->searchField() : nullptr)
        viewer->pdfWidget()->setSearchString(search->text());
}

void MainWindow::openViewerTabFromUuid(const QString &uuid)
{
    bool ok = false;
    const Corvanta::Uuid parsed = Corvanta::Uuid::fromString(uuid, &ok);
    if (!ok || parsed.isNull() || !m_documentsModel)
        return;
    // The lookup uses the text form that Corvanta::Uuid writes, not the spelling the caller passed
    // in.
    const Document::Pointer document = m_documentsModel->documentFromUuid(parsed.toString());
    if (!document || document->files().isEmpty())
        return;
    // Only the first file is considered, and it goes straight to a tab: no fetcher is involved, so
    // nothing is downloaded on this path.
    openViewerTab(document->files().first(), document);
}

DocumentFileFetcher *MainWindow::openDocumentFile(const Document::Pointer &document)
{
    // An empty DocumentFile stands for "no particular file": the overload below finds it invalid
    // and leaves the choice of file to the fetcher.
    return openDocumentFile(document, DocumentFile(QString(), QUrl()),
                            DocumentFileFetcher::InternalViewer);
}

// The returned fetcher tells the caller how far things got: isFetching() is true while a download
// is still pending. It deletes itself after finishing, so use the pointer at once and don't keep
// it.
DocumentFileFetcher *MainWindow::openDocumentFile(const Document::Pointer &document,
                                                  const DocumentFile &file,
                                                  DocumentFileFetcher::ViewerType viewer)
{
    DocumentFileFetcher *fetcher = createDocumentFileFetcher();
    if (file.isValid())
        fetcher->open(document, file, viewer);
    else
        fetcher->open(document, viewer);
    if (RemoteDataStore *store = openStore())
        PdfViewerEventUtils::recordOpenPdf(store->eventLog(), document, &file, viewer);
    return fetcher;
}

DocumentFileFetcher *MainWindow::createDocumentFileFetcher()
{
    // The window is the parent, so a fetcher that never finishes goes with the window at the
    // latest.
    auto *fetcher = new DocumentFileFetcher(m_organizer.data(), this);
    // Without the account it has no way to the server, and a file only the
    // server holds would never be downloaded.
    fetcher->setUserAccount(m_account);
    // This is how a fetched file becomes a tab: the signal's file and document go to the
    // two-argument openViewerTab, which QOverload tells apart from the one taking a path.
    connect(fetcher, &DocumentFileFetcher::fileForInternalViewer, this,
            QOverload<const DocumentFile &, const Document::Pointer &>::of(
                    &MainWindow::openViewerTab));
    // deleteLater, not delete: the signal comes from the fetcher itself, and the callers of
    // openDocumentFile still query it after open() returns, even if it has finished by then. The
    // deletion waits for the event loop.
    connect(fetcher, &DocumentFileFetcher::finished, fetcher, &QObject::deleteLater);
    // A download shows in the status bar; a file that cannot be had says so.
    connect(fetcher, &DocumentFileFetcher::fileDownloadStarted, m_jobTracker, &JobTracker::addJob);
    connect(fetcher, &DocumentFileFetcher::fileOpenFailed, this, &MainWindow::showSyncNotification);
    return fetcher;
}

// Works in one or two passes. If the file is at hand, the jump is made at once; if it must be
// downloaded, the same method is queued to run again with the same target once the file has
// opened.
void MainWindow::openBookmarkTarget(const PdfLinkTarget &target)
{
    const Document::Pointer document = m_propertiesContextMapper->currentDocument();
    if (!document)
        return;
    DocumentFileFetcher *fetcher = openDocumentFile(document);
    if (!fetcher->isFetching()) {
        if (PdfViewer *viewer = m_tabViewController->currentViewerTab())
            viewer->openTarget(target);
        return;
    }
    // Once downloaded, the file opens in a tab and the jump is made there.
    auto *invoker = new SlotCallInvoker(fetcher);
    // The method is named by a string, so renaming it means changing this text too; the compiler
    // will not notice a mismatch.
    SlotCall call("openBookmarkTarget", this);
    call.bind(target);
    invoker->addCall(call);
    connect(fetcher, &DocumentFileFetcher::fileOpened, invoker, &SlotCallInvoker::invoke);
}

// Opens the file the annotations belong to and selects them there. The first annotation alone
// decides which file that is, so the list should hold annotations of one file. An empty list, or
// one starting with null, closes the note editor instead.
void MainWindow::showAnnotationsInViewer(const QList<Annotation::Pointer> &annotations)
{
    if (annotations.isEmpty() || !annotations.first()) {
        if (PdfWidget *widget = m_viewerActionsController
                    ? m_viewerActionsController->currentPdfWidget()
                    : nullptr)
            widget->closeNoteEditor();
        return;
    }
    NotesWidgetBase *notes = ui->detailsNotesPane->notesWidget();
    const Document::Pointer document
            = notes ? notes->document(m_propertiesContextMapper->currentTabIndex())
                    : Document::Pointer();
    if (!document)
        return;
    const QString hash = annotations.first()->fileHash();
    const QList<DocumentFile> files = document->files();
    // With files of hashes A and B and an annotation on B, A is skipped, B is opened and the
    // return below ends the search. If no hash matches, nothing happens.
    for (const DocumentFile &file : files) {
        if (file.hash() != hash)
            continue;
        DocumentFileFetcher *fetcher
                = openDocumentFile(document, file, DocumentFileFetcher::InternalViewer);
        // While the file is downloading there is no widget to select in, so the whole call is
        // repeated after fileOpened, as in openBookmarkTarget.
        if (fetcher->isFetching()) {
            auto *invoker = new SlotCallInvoker(fetcher);
            SlotCall call("showAnnotationsInViewer", this);
            call.bind(annotations);
            invoker->addCall(call);
            connect(fetcher, &DocumentFileFetcher::fileOpened, invoker, &SlotCallInvoker::invoke);
        } else if (PdfWidget *widget = m_viewerActionsController
                           ? m_viewerActionsController->currentPdfWidget()
                           : nullptr) {
            // Selecting scrolls the annotations into view only without animation.
            const PdfWidget::ScrollMode mode = widget->scrollMode();
            widget->setScrollMode(PdfWidget::InstantScroll);
            widget->select(annotations);
            // The scroll mode belongs to the widget and outlasts this call, so the earlier one is
            // put back.
            widget->setScrollMode(mode);
        }
        return;
    }
}

void MainWindow::aboutToCloseViewerTab(int index)
{
    // The index is still valid because the signal arrives before the tab is removed. The mapper's
    // entry goes first, even when the tab turns out to have no viewer.
    m_propertiesContextMapper->removeAt(index);
    PdfViewer *viewer = m_tabViewController->viewerTab(index);
    if (!viewer)
        return;
    // Saving needs neither a document nor an open store here; only the close event below does.
    viewer->save();
    if (viewer->document()) {
        if (RemoteDataStore *store = openStore())
            PdfViewerEventUtils::recordCloseViewEvent(store->eventLog(), viewer);
    }
}

void MainWindow::printFromViewer()
{
    PdfViewer *viewer = m_tabViewController->currentViewerTab();
    if (!viewer)
        return;
    // One print dialog at a time: a visible one is left as it is, while a hidden one from an
    // earlier print is replaced below.
    if (m_printDialog && m_printDialog->isVisible())
        return;
    // The annotations come from the open store's annotation service: without
    // one there is nothing to print them from.
    RemoteDataStore *store = openStore();
    if (!store || !store->annotationService())
        return;
    const QList<Annotation::Pointer> annotations
            = store->annotationService()->annotationsForFile(viewer->hash()).values();
    const Option<DocumentFile> file = viewer->documentFile();
    // If the viewer has no document file, one is made from its hash alone, with an empty URL, so
    // the dialog still learns which file is meant.
    const DocumentFile shown = file ? file.value() : DocumentFile(viewer->hash(), QUrl());
    LibraryGroup *library = libraryGroup();
    m_printDialog = new PrintDialog(this, library ? library->ownerWebProfile()
                                                  : CorvantaWebProfile::Pointer(),
                                    viewer->document(), &shown, annotations,
                                    store->eventLog());
    m_printDialog->showDialogAndPrint();
}

void MainWindow::exportSelectedDocuments()
{
    auto *dialog = new AnnotationsExportSettingsDialog(this);
    // Must come before exec(), which blocks until the dialog is closed. Without a documents view
    // the dialog is given an empty list.
    dialog->LoadAnnotationsExportSettings(
            m_documentsView ? m_documentsView->selectedDocuments() : QList<Document::Pointer>(),
            eventLog());
    dialog->exec();
    delete dialog;
}
