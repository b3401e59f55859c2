/*
 * Turns pasted data, dropped links, chosen files and scanned folders into import jobs and files
 * their documents in the collection on show or, failing that, in the whole library. Jobs are given
 * a referrer and handed to an ImportJobCollection, whose signals drive the duplicate search, the
 * selection of new documents, the failure notices and the summary. Three counters, for imported,
 * folded and unsaved documents, add up over overlapping imports until showImportSummary reports
 * and clears them. Manual entry goes to the current filter without a job. Export runs as a job of
 * its own and passes its warnings back to the window's thread.
 */
#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "ui_MainWindow.h"

#include "data/FilterCollection.h"
#include "data/FolderDocumentsFilter.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "data/search/SearchFilter.h"
#include "entryView/DocEntryProvider.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportJobCollection.h"
#include "libCorvanta/EditAction.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/JobsBatchTracker.h"
#include "shared/utils/MimeDataParser.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DocumentForm.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/lists/ImportDropHandler.h"
#include "ui/mainWindow/HighlightAndScrollToLater.h"
#include "ui/mainWindow/MainWindowController.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "data/Notification.h"
#include "ui/webViews/MyPublicationsImportCollection.h"
#include "ui/chrome/StatusBar.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/jobs/JobTracker.h"

// Every way of bringing documents in from the window ends in importToFilter,
// which follows the jobs and puts what they find into a collection.

void MainWindow::connectImport()
{
    // Unique: the window's wiring may already have made the same connection.
    const auto unique = Qt::UniqueConnection;
    connect(ui->actionPaste, &QAction::triggered, this, &MainWindow::paste, unique);
    connect(ui->actionImportFile, &QAction::triggered, this,
            &MainWindow::showImportFileDialogMenu, unique);
    connect(ui->actionImportFolder, &QAction::triggered, this,
            &MainWindow::showImportFolderDialog, unique);
    connect(ui->actionManualEntry, &QAction::triggered, this, &MainWindow::addDocumentManually,
            unique);
    connect(ui->actionExport, &QAction::triggered, this, &MainWindow::showExportDialog, unique);
    const QList<QPair<ActionFactory::Action, void (MainWindow::*)()>> addActions {
            {ActionFactory::NewDocument, &MainWindow::showImportFileDialogToolBar},
            {ActionFactory::AddFiles, &MainWindow::showImportFileDialogContext},
            {ActionFactory::AddFolder, &MainWindow::showImportFolderDialog},
            {ActionFactory::AddManualEntry, &MainWindow::addDocumentManually},
    };
    // Keys without an action in this window are passed over.
    for (const auto &entry : addActions) {
        if (QAction *action = m_windowActions.value(entry.first))
            connect(action, &QAction::triggered, this, entry.second, unique);
    }

    // The entry table's drops; the other drop sources are wired with the
    // window's other objects.
    if (m_docEntryProvider)
        connect(
                m_docEntryProvider, &DocEntryProvider::urlsDropped, this,
                [this](const QList<QUrl> &urls, const QString &referrer) {
                    // Qt cannot recognise a lambda as a duplicate, so unlike the connections above
                    // this one is made anew by each call. Queued, so the drop is finished before
                    // the import begins.
                    importUrls(urls, referrer);
                },
                Qt::QueuedConnection);
}

// Needs m_importExportDialogProvider to be set, which setImportExportDialogProvider does just
// before.
void MainWindow::connectImportDialogProvider()
{
    connect(m_importExportDialogProvider, &ImportExportDialogProvider::importStarted, this,
            &MainWindow::importToCurrentFolder, Qt::UniqueConnection);
}

// The collection on show comes first, then the whole library. Null if neither exists, and
// importToFilter then does nothing.
Filter *MainWindow::defaultImportFilter() const
{
    if (m_folderPresenter) {
        if (Filter *filter = m_folderPresenter->currentDocumentsFilter())
            return filter;
    }
    LibraryGroup *library = libraryGroup();
    return library ? library->allDocumentsFilter() : nullptr;
}

// To be called before importToFilter, so that the referrer and the completion slot are in place
// when the jobs are handed to the tracker.
void MainWindow::prepareImportJobs(const QList<ImportJob::Pointer> &jobs, const QString &referrer,
                                   bool open)
{
    for (const ImportJob::Pointer &job : jobs) {
        job->setReferrer(referrer);
        job->setOpenWhenFinished(open);
        connect(job.data(), &ImportJob::importCompleted, this, &MainWindow::importCompleted);
    }
}

void MainWindow::paste()
{
    // A focused text field takes the paste as it would anywhere else.
    if (EditAction::performAction(EditAction::Paste, this))
        return;
    const QMimeData *mimeData = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mimeData || !m_importExportDialogProvider)
        return;
    // Links and files are tried before the raw data: copied files usually offer their names as
    // text too, and would otherwise be read as text.
    const QList<QUrl> urls = MimeDataParser(mimeData).parseUrlList();
    if (!urls.isEmpty()) {
        importUrls(urls, QStringLiteral("PasteText"), false);
        return;
    }
    const ImportJob::Pointer job
            = m_importExportDialogProvider->importExportManager()->importFromMimeData(mimeData,
                                                                                     true);
    if (!job) {
        // Said rather than nothing happening: the key did something.
        QString held;
        // A clipboard can hold several kinds at once, so the order decides which one is named: a
        // picture with a text beside it is reported as a picture. The raw format name is escaped
        // because the notification shows rich text.
        if (mimeData->hasImage())
            held = tr("a picture");
        else if (mimeData->hasHtml())
            held = tr("formatted text without words");
        else if (mimeData->hasText())
            held = tr("blank text");
        else if (mimeData->formats().isEmpty())
            held = tr("nothing");
        else
            held = tr("data of the kind \"%1\"").arg(mimeData->formats().first().toHtmlEscaped());
        addNotification(Notification::Pointer(new Notification(
                QIcon(),
                tr("Nothing was pasted into the library: the clipboard holds %1, and no text, "
                   "file or link to import.")
                        .arg(held),
                false)));
        return;
    }
    // Counted like every other import, so that pasted entries are reported.
    prepareImportJobs({job}, QStringLiteral("PasteText"), false);
    importToFilter({job}, defaultImportFilter());
}

void MainWindow::importUrls(const QList<QUrl> &urls, const QString &referrer, bool open)
{
    if (!m_importExportDialogProvider)
        return;
    // Must come before defaultImportFilter is asked at the end: files handed over this way go to
    // the whole library and not into whichever folder happens to be open.
    if (referrer == QLatin1String("CommandLine/Dock") && m_folderPresenter && libraryGroup())
        m_folderPresenter->selectFilter(libraryGroup()->allDocumentsFilter());

    QList<QUrl> others;
    for (const QUrl &url : urls) {
        // Empty for anything but a file link, so web links go to the others. Dropping a folder
        // with two files starts one scan here and makes two import jobs below.
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            others.append(url);
            continue;
        }
        // What the scan finds comes back through importToCurrentFolder.
        const QList<ImportFolderJob::Pointer> folderJobs
                = m_importExportDialogProvider->importFolder(path, false);
        if (folderJobs.isEmpty())
            continue;
        windowController()->showDocumentView();
        for (const ImportFolderJob::Pointer &job : folderJobs)
            job->setReferrer(referrer);
        // Scans are followed apart from imports, as no document exists yet.
        m_jobTracker->jobsStarted(folderJobs, tr("Scanning Folders"));
    }

    ImportExportManager *manager = m_importExportDialogProvider->importExportManager();
    QList<ImportJob::Pointer> jobs;
    for (const QUrl &url : qAsConst(others)) {
        // A link that yields no job is passed over and the others still go ahead.
        if (const ImportJob::Pointer job = manager->importFromUrl(url, true))
            jobs.append(job);
    }
    prepareImportJobs(jobs, referrer, open);
    if (!jobs.isEmpty())
        windowController()->showDocumentView();
    // If there were only folders the job list is empty, and importToFilter returns at once.
    importToFilter(jobs, defaultImportFilter());
}

// Expects files only: unlike importUrls it scans no folders, and it does not bring the document
// view forward.
void MainWindow::importFiles(const QList<QFileInfo> &files, const QString &referrer, bool open)
{
    if (files.isEmpty() || !m_importExportDialogProvider)
        return;
    const QList<ImportJob::Pointer> jobs
            = m_importExportDialogProvider->importExportManager()->importFiles(files, true, true);
    prepareImportJobs(jobs, referrer, open);
    importToFilter(jobs, defaultImportFilter());
}

// The collection is looked up when the jobs arrive. If the user has moved to another folder during
// a scan, what it found goes to the folder open now.
void MainWindow::importToCurrentFolder(const QList<ImportJob::Pointer> &jobs)
{
    importToFilter(jobs, defaultImportFilter());
}

// Chooses where the documents go, then connects the collection and only then hands the jobs to the
// tracker.
void MainWindow::importToFilter(const QList<ImportJob::Pointer> &jobs, Filter *filter)
{
    if (jobs.isEmpty() || !filter)
        return;
    QList<WorkerJob::Pointer> workerJobs;
    for (const ImportJob::Pointer &job : jobs)
        workerJobs.append(WorkerJob::Pointer(job.data()));
    // Covers the jobs of this one import, so batchTrackerFinished is called per import and not
    // once for all that are running.
    auto *batch = new JobsBatchTracker(workerJobs, this);
    connect(batch, &JobsBatchTracker::finished, this, &MainWindow::batchTrackerFinished);

    // Shown on the filter that was asked for, even where the trash case below files the documents
    // in the library instead. allImportJobsFinished takes all indicators away together.
    m_folderItemActionDelegate->incrementActivityIndicator(filter);

    DataStore *store = IDatabaseService::instance()->dataStore().data();
    ImportJobCollection *collection = nullptr;
    if (m_folderPresenter && m_folderPresenter->isMyPublicationsSelected()) {
        LibraryGroup *library = libraryGroup();
        // The profile is null if there is no library; the collection is made all the same.
        collection = new MyPublicationsImportCollection(
                jobs, filter, m_documentCopyMovePolicy, store,
                library ? library->ownerWebProfile() : CorvantaWebProfile::Pointer(), eventLog(),
                this);
    } else if ((m_folderPresenter && m_folderPresenter->isTrashSelected())
               || qobject_cast<FilterCollection *>(filter)) {
        // Documents never land in the trash or in the list of groups.
        collection = new ImportJobCollection(jobs, libraryGroup(), m_documentCopyMovePolicy,
                                             store, this);
    } else {
        collection = new ImportJobCollection(jobs, filter, m_documentCopyMovePolicy, store, this);
    }
    // Before the tracking starts, so that the handlers for the collection's signals are connected
    // when the jobs begin to report.
    importCollectionCreated(collection);
    trackImportJobs(jobs);
}

// Also reached from folder monitoring, which makes its own collections and announces them by
// signal. Everything common to both kinds of import therefore belongs here and not in
// importToFilter.
void MainWindow::importCollectionCreated(ImportJobCollection *collection)
{
    auto *finder = new SearchEngineDuplicateFinder(m_searchFilter->searchEngine(),
                                                   IDatabaseService::instance()->dataStore().data());
    // The collection waits for the finder's searches when it goes.
    finder->setParent(collection);
    collection->setDuplicateFinder(finder);
    connect(collection, &ImportJobCollection::duplicateSearchStarted, m_jobTracker,
            &JobTracker::addJob);
    connect(collection, &ImportJobCollection::allJobsFinished, this,
            [this](const QList<Document::Pointer> &documents) {
                // In a turn of its own: the import's last slice was filed in
                // this one, and selecting thousands of documents after it
                // kept the window from answering for both.
                QPointer<DocumentsView> view = m_documentsView.data();
                // The timer is tied to the window and the view is held by a guarded pointer, so
                // either may be gone by then without harm to the other.
                QTimer::singleShot(0, this, [this, view, documents] {
                    // A folder's or group's list may take its new documents a
                    // little later than the import reports them. Not over a
                    // selection made since: the user's, or a later import's.
                    // An import that brought nothing leaves the selection as it was.
                    if (!view || documents.isEmpty() || view->highlightAndScrollTo(documents))
                        return;
                    // Compared again at the retry: if the user has clicked another document
                    // meanwhile, the lists differ and the new documents are not highlighted over
                    // that choice.
                    const QList<Document::Pointer> selected = view->selectedDocuments();
                    new HighlightAndScrollToLater(
                            MainWindowController::highlightRetryDelay,
                            [view, selected](const QList<Document::Pointer> &later) {
                                return view && view->selectedDocuments() == selected
                                        && view->highlightAndScrollTo(later);
                            },
                            documents, this);
                });
            });
    connect(collection, &ImportJobCollection::importsFailed, this,
            [this](const QStringList &messages) {
                // Plain sentences quoting names and pasted text: none of
                // it is markup to the notification's rich text. (Quotation
                // marks read the same either way.)
                QString text = messages.join(QLatin1Char(' '));
                // The ampersand has to be replaced first, or it would spoil the entities made
                // after it. "a<b&c" becomes "a<b&amp;c" and then "a&lt;b&amp;c"; the other way
                // round the "<" would end as "&amp;lt;".
                text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
                        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
                        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
                addNotification(Notification::Pointer(new Notification(QIcon(), text, false)));
            });
    // Added and not assigned, because several collections may report before one summary is shown.
    // The same goes for the unsaved documents below.
    connect(collection, &ImportJobCollection::documentsFoldedIntoHeldFiles, this,
            [this](int count) { m_foldedDocumentsCount += count; });
    connect(collection, &ImportJobCollection::documentsNotSaved, this,
            [this](int count) { m_notSavedDocumentsCount += count; });
    // Slots run in the order they were connected, so the summary is tried while the collection
    // still exists and its release comes last.
    connect(collection, &ImportJobCollection::allJobsFinished, this, &MainWindow::showImportSummary);
    connect(collection, &ImportJobCollection::allJobsFinished, collection,
            &ImportJobCollection::releaseLater);
}

void MainWindow::trackImportJobs(const QList<ImportJob::Pointer> &jobs)
{
    // The placeholders are passed on unfilled: the position and the total are not known here.
    m_jobTracker->jobsStarted(jobs, tr("Importing file %1 of %2"));
}

// Clears the indicators of all filters at once, which fits only because no import job is left at
// this point.
void MainWindow::allImportJobsFinished()
{
    m_folderItemActionDelegate->decrementAllActivityIndicators();
    showImportSummary();
}

// Tried after each collection and again when all jobs have ended; the first call that finds
// nothing pending shows the message. Earlier calls return and leave the counters as they are.
void MainWindow::showImportSummary()
{
    if (m_importedDocumentsCount == 0 || m_jobTracker->activeJobs() > 0)
        return;
    // A collection still filing its documents says so when it is done: the
    // summary shown before would be gone with its next slice.
    for (ImportJobCollection *collection : findChildren<ImportJobCollection *>()) {
        if (!collection->allTasksFinished())
            return;
    }
    // An entry folded into the document that held its file adds nothing to
    // the library: told apart from the documents the import added.
    const int folded = qMin(m_foldedDocumentsCount, m_importedDocumentsCount);
    // What a failed commit kept out of the library is no success; the
    // import's notification says which file's documents they were.
    const int notSaved = qMin(m_notSavedDocumentsCount, m_importedDocumentsCount - folded);
    // The clamps above keep this from going below zero. Ten imported with three folded and two
    // unsaved leave five added. Four imported with three folded and two unsaved count only one as
    // unsaved and none as added.
    const int added = m_importedDocumentsCount - folded - notSaved;
    QStringList parts;
    if (notSaved == 1)
        parts.append(tr("1 document could not be saved in your library"));
    else if (notSaved > 1)
        parts.append(tr("%1 documents could not be saved in your library").arg(notSaved));
    if (added == 1)
        parts.append(tr("1 document successfully imported"));
    else if (added > 1)
        parts.append(tr("%1 documents successfully imported").arg(added));
    // The short wording leans on the "successfully imported" part before it; with nothing added
    // the folded documents need a full phrase of their own.
    if (folded == 1)
        parts.append(added > 0 ? tr("1 folded into the document your library held with its file")
                               : tr("1 document folded into the document your library held "
                                    "with its file"));
    else if (folded > 1)
        parts.append((added > 0 ? tr("%1 folded into the documents your library held with "
                                     "their files")
                                : tr("%1 documents folded into the documents your library "
                                     "held with their files"))
                             .arg(folded));
    ui->statusBar->showMessage(parts.join(QLatin1String(", ")), 0);
    // Cleared together and only after reporting, so the next import starts from nothing and none
    // of these documents is counted twice.
    m_importedDocumentsCount = 0;
    m_foldedDocumentsCount = 0;
    m_notSavedDocumentsCount = 0;
    // The lists catch up with the import for a moment more; their count
    // takes the line once the summary has been read.
    holdImportSummary();
}

void MainWindow::showImportFileDialog(const QString &defaultFilter, const QString &referrer)
{
    m_tabViewController->selectLibraryTab();
    showImportDialog(ImportExportDialogProvider::BibliographyFormats
                             | ImportExportDialogProvider::DocumentFiles,
                     defaultFilter, referrer);
}

// Meant to be reached from an action's signal, because sender() is null otherwise. Entries made by
// setupImportFileMenu carry their format, so the one for "ris" preselects that; other actions lack
// the property and leave the filter empty.
void MainWindow::showImportFileDialogFrom(const QString &referrer)
{
    QString defaultFilter;
    if (auto *action = qobject_cast<QAction *>(sender())) {
        const QVariant filter = action->property("importFilter");
        if (filter.isValid())
            defaultFilter = filter.toString();
    }
    showImportFileDialog(defaultFilter, referrer);
}

// This slot and the two after it exist because a triggered action cannot say from where it was
// used; they differ only in the referrer.
void MainWindow::showImportFileDialogMenu()
{
    showImportFileDialogFrom(QStringLiteral("main-menu"));
}

void MainWindow::showImportFileDialogContext()
{
    showImportFileDialogFrom(QStringLiteral("context-menu"));
}

void MainWindow::showImportFileDialogToolBar()
{
    showImportFileDialogFrom(QStringLiteral("toolbar-menu"));
}

void MainWindow::showImportDialog(ImportExportDialogProvider::FormatGroups formats,
                                  const QString &defaultFilter, const QString &referrer)
{
    // Recorded before the dialog opens, so an import the user then cancels is counted as well.
    // Without a log the import goes on unrecorded.
    if (EventLog *log = eventLog()) {
        Event event(Event::UserInteraction);
        event.set(Event::Action, QStringLiteral("AddDocument"));
        event.set(Event::Location, referrer);
        event.set(Event::Method, QStringLiteral("Unverified"));
        log->recordEvent(event);
    }
    // Takes the focus out of a field still being edited before the dialog opens.
    setFocus(Qt::OtherFocusReason);
    if (!m_importExportDialogProvider)
        return;
    const QList<ImportJob::Pointer> jobs
            = m_importExportDialogProvider->showImportDialog(this, formats, defaultFilter);
    // Like prepareImportJobs, but leaves the jobs' own choice about opening the documents
    // untouched.
    for (const ImportJob::Pointer &job : jobs) {
        job->setReferrer(referrer);
        connect(job.data(), &ImportJob::importCompleted, this, &MainWindow::importCompleted);
    }
    if (!jobs.isEmpty())
        windowController()->showDocumentView();
    // An empty list, as when nothing was chosen, is turned away there.
    importToFilter(jobs, defaultImportFilter());
}

// Starts only the search for files. What it finds comes back through the provider's importStarted
// signal to importToCurrentFolder.
void MainWindow::showImportFolderDialog()
{
    m_tabViewController->selectLibraryTab();
    setFocus(Qt::OtherFocusReason);
    if (!m_importExportDialogProvider)
        return;
    const QList<ImportFolderJob::Pointer> jobs
            = m_importExportDialogProvider->showImportFolderDialog(this);
    m_jobTracker->jobsStarted(jobs, tr("Searching For Files to Import"));
}

void MainWindow::addDocumentManually()
{
    m_tabViewController->selectLibraryTab();
    setFocus(Qt::OtherFocusReason);
    const Document::Pointer document = DocumentForm::createDocument(
            m_autoCompleteFieldsModels, m_peopleAutoCompleteModel,
            ui->detailsNotesPane->documentEditor()->searchEngine(), eventLog(), this);
    // No document came out of the form, so the list and the selection stay as they were.
    if (!document)
        return;
    addDocumentsToCurrentFilter({document});
    // The list's filter has to take the new document in first; otherwise there might be no row yet
    // to highlight and scroll to.
    m_folderDocumentsFilter->ensureUpToDate();
    m_documentsView->highlightAndScrollTo({document});
}

// Does nothing without a current filter or if the confirmation is refused. The filter is tested
// first, so the presenter is not used when it is null.
void MainWindow::addDocumentsToCurrentFilter(const QList<Document::Pointer> &documents)
{
    Filter *filter = m_folderPresenter ? m_folderPresenter->currentDocumentsFilter() : nullptr;
    if (filter && m_folderPresenter->confirmAddToFilter(filter, documents))
        filter->accept(documents);
}

void MainWindow::showExportDialog()
{
    if (!m_importExportDialogProvider)
        return;
    const ExportJob::Pointer job = m_importExportDialogProvider->showExportDialog(
            this, m_documentsView->selectedDocuments());
    if (!job)
        return;
    // An exporter that could not write its file says so through the job's
    // warnings; the export must not look done. The job finishes on the import
    // thread: its warnings are read there and shown here.
    ExportJob *running = job.data();
    // The window may be closed while the export is still running. The guarded pointer is carried
    // along and tested only back on the window's thread.
    QPointer<MainWindow> window(this);
    connect(
            running, &WorkerJob::finished, running,
            [running, window] {
                // The job is captured as a plain pointer: it is both sender and context, so the
                // lambda cannot outlive it. A counted pointer held by the job's own connection
                // would keep the job alive.
                const QStringList problems = running->warnings();
                if (problems.isEmpty())
                    return;
                // Addressed to the application object, which does not depend on this window. The
                // texts are copied into the call, so the job may be gone when it runs.
                HandOverOrder::call(QCoreApplication::instance(), [window, problems] {
                    if (window)
                        window->showExportFailure(problems);
                });
            },
            Qt::DirectConnection);
    // Handed over after connecting, so that even an export that ends at once has its warnings
    // read.
    m_jobTracker->addJob(WorkerJob::Pointer(job.data()));
}

// Expects at least one name. Five names give the first three in quotes "and 2 more", after a count
// of 5 files; a single name is shown without any count.
void MainWindow::showFilesNotOrganized(const QStringList &fileNames)
{
    // A long list would fill the bar: the first few names and a count.
    const int shown = 3;
    // Each name is escaped on its own, since a file name may contain characters that the
    // notification would take for markup.
    QStringList quoted;
    for (const QString &name : fileNames.mid(0, shown))
        quoted.append(QStringLiteral("\"%1\"").arg(name.toHtmlEscaped()));
    QString names = quoted.join(QLatin1String(", "));
    if (fileNames.size() > shown)
        names = tr("%1 and %2 more").arg(names).arg(fileNames.size() - shown);
    const QString text = fileNames.size() == 1
            ? tr("%1 could not be organized. The log says why.").arg(names)
            : tr("%1 files could not be organized: %2. The log says why.")
                      .arg(fileNames.size())
                      .arg(names);
    addNotification(Notification::Pointer(new Notification(QIcon(), text, false)));
}

// Called through the hand-over in showExportDialog, which has already made sure that there is at
// least one problem to tell.
void MainWindow::showExportFailure(const QStringList &problems)
{
    const QString text = tr("The export failed: %1").arg(problems.join(QLatin1Char(' ')));
    addNotification(Notification::Pointer(new Notification(QIcon(), text, false)));
}
