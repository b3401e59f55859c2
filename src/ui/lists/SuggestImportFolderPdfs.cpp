/*
 * Scans one folder, without its subfolders, and sifts the files found by content hash and then by
 * ignored path before offering the rest. The constructor decides whether to scan at all, start()
 * runs the job under a time limit, and the results arrive by signal in scanJobFoundFiles(). The
 * imported hashes are read only at that point, so they must be set before results can come in. The
 * answer travels through the dialog to importFiles.
 */
#include "ui/lists/SuggestImportFolderPdfs.h"

#include <QIcon>
#include <QTimer>

#include "data/DataStore.h"
#include "data/ImportHistoryManager.h"
#include "data/ScanFolderForNewPdfsJob.h"
#include "localData/EventUtils.h"
#include "ui/dialogs/ImportFolderPdfsDialog.h"

// Outside any namespace: the resource's registration function is global.
static void initSuggestImportFolderPdfsIcons()
{
    // The static's initializer runs on the first call only, so the resource is registered once
    // however many notifications are made.
    static const bool registered = [] {
        Q_INIT_RESOURCE(documentIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace SuggestImportFolderPdfsTiming {
// A scan still running by then offers what it has found so far.
const int scanTimeLimitMs = 1750;
} // namespace SuggestImportFolderPdfsTiming

SuggestImportFolderPdfs::SuggestImportFolderPdfs(const QString &folder, SuggestionType type,
                                                 DataStore *store, ImportHistoryManager *history,
                                                 QObject *parent)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<void>(this))
    , m_folder(folder)
    , m_suggestionType(type)
    , m_dataStore(store)
    , m_importHistoryManager(history)
{
    // A folder is looked at from its second counted import on, and never
    // once the user silenced it.
    if (history && (history->isFolderIgnored(folder) || history->importsFromFolder(folder) <= 1)) {
        // Deletion is merely posted, so the caller still receives a valid object. m_scanJob stays
        // null, and start() recognises the refusal by that.
        deleteLater();
        return;
    }
    const ScanFolderForNewPdfsJob::Pointer scan
            = ScanFolderForNewPdfsJob::create(folder, ScanFolderJob::NonRecursive);
    // The time limit in start() works by cancelling. Without this setting, a scan cut short would
    // not deliver the files found up to then.
    scan->setEmitResultsOnCancel(true);
    connect(scan.data(), qOverload<ScanFolderJob::FileList>(&ScanFolderJob::foundFiles), this,
            &SuggestImportFolderPdfs::scanJobFoundFiles);
    m_scanJob = WorkerJob::Pointer(scan.data());
}

SuggestImportFolderPdfs::~SuggestImportFolderPdfs() = default;

void SuggestImportFolderPdfs::start()
{
    if (!m_scanJob) {
        deleteLater();
        return;
    }
    m_watcher->setFuture(m_scanJob->asyncRun());
    const WorkerJob::Pointer job = m_scanJob;
    // The lambda holds its own reference, keeping the job alive until the timer fires. Passing
    // this as context drops the call if the object is destroyed sooner.
    QTimer::singleShot(SuggestImportFolderPdfsTiming::scanTimeLimitMs, this,
                       [job] { job->cancel(); });
}

void SuggestImportFolderPdfs::scanJobFoundFiles(const ScanFolderJob::FileList &files)
{
    QList<QFileInfo> fresh;
    for (const ScanFolderJob::FileInfo &file : files) {
        // The scan supplies the content hash in data, so a copy of a known document under another
        // file name is recognised too. The data store must not be null here, whereas the history
        // manager may be.
        const QString hash = file.data.toString();
        if (!m_importedHashes.contains(hash)
            && m_dataStore->documentsFromContentHash(hash).isEmpty())
            fresh.append(file.info);
    }
    if (fresh.isEmpty()) {
        deleteLater();
        return;
    }
    m_files.clear();
    // Ignoring goes by absolute path, not by content. Of five files found, two already in the
    // library and one ignored, two remain in m_files.
    for (const QFileInfo &file : qAsConst(fresh)) {
        if (!m_importHistoryManager
            || !m_importHistoryManager->isFileIgnored(file.absoluteFilePath()))
            m_files.append(file);
    }
    if (m_files.isEmpty()) {
        deleteLater();
        return;
    }
    if (m_suggestionType == DialogSuggestion)
        promptUserWithDialog();
    else if (m_suggestionType == NotificationSuggestion)
        emit suggestImportNotification(generateNotification());
}

Notification::Pointer SuggestImportFolderPdfs::generateNotification()
{
    initSuggestImportFolderPdfsIcons();
    const int count = m_files.size();
    // Dropping the last reference only posts the deletion, so a notification released while it is
    // still emitting a signal is not destroyed in the middle of that call.
    Notification::Pointer notification(
            new Notification(QIcon(QStringLiteral(":/icons/16x16/actions/pdf.png")),
                             tr("We found %1 other PDF file%2 in this folder, would you like to "
                                "review them for "
                                "import?")
                                     .arg(count)
                                     .arg(count > 1 ? QStringLiteral("s") : QString()),
                             false),
            &QObject::deleteLater);
    notification->addAction(0, tr("Review"));
    notification->setCloseActionText(tr("No Thanks"));
    connect(notification.data(), &Notification::triggered, this,
            &SuggestImportFolderPdfs::promptUserWithDialog);
    // Closing counts as a refusal for the whole folder, not just for the files listed now.
    connect(notification.data(), &Notification::closed, this,
            &SuggestImportFolderPdfs::notificationClosedResult);
    return notification;
}

void SuggestImportFolderPdfs::promptUserWithDialog()
{
    auto *dialog = new ImportFolderPdfsDialog;
    m_dialog = dialog;
    dialog->setFilesList(m_files);
    connect(dialog, &ImportFolderPdfsDialog::import, this,
            &SuggestImportFolderPdfs::dialogImportResult);
    if (m_suggestionType == NotificationSuggestion)
        dialog->setFilesTableVisibility(true);
    // exec() runs a nested event loop, so dialogImportResult() can be called before it returns.
    // The dialog is released only afterwards.
    dialog->exec();
    dialog->deleteLater();
}

void SuggestImportFolderPdfs::dialogImportResult(const QList<QFileInfo> &selected,
                                                 bool dontAskAgainChecked)
{
    int added = 0;
    int ignored = 0;
    // With four files offered and three selected, the fourth is ignored from now on. With none
    // selected nothing is marked, and the same files may be offered again.
    if (!selected.isEmpty()) {
        for (const QFileInfo &file : qAsConst(m_files)) {
            if (selected.contains(file)) {
                ++added;
                continue;
            }
            // Left out once, not offered again.
            if (m_importHistoryManager)
                m_importHistoryManager->setIgnoreFile(file.absoluteFilePath(), true);
            ++ignored;
        }
    }
    if (dontAskAgainChecked && m_importHistoryManager)
        m_importHistoryManager->setIgnoreFolder(m_folder, true);
    if (m_eventLog)
        EventUtils::recordSuggestedPdfImport(m_eventLog, added, ignored, dontAskAgainChecked);
    // Emitted for an empty selection as well, so receivers must cope with an empty list.
    emit importFiles(selected, QStringLiteral("SuggestPdfsDialog"), false);
    deleteLater();
}

void SuggestImportFolderPdfs::notificationClosedResult()
{
    if (m_importHistoryManager)
        m_importHistoryManager->setIgnoreFolder(m_folder, true);
}

#include "moc_SuggestImportFolderPdfs.cpp"
