#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <memory>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "data/DuplicateFinderJob.h"
#include "importExport/ImportJob.h"
#include "shared/jobs/WorkerJob.h"

class DataStore;
class DocumentCopyMovePolicy;
class DocumentsMerger;
class PendingImportJournal;
class Filter;
class ImportSearchOrder;
class SearchEngineDuplicateFinder;

// The import jobs of one user action, carried into the library: imported
// documents are checked for duplicates, merged with the entries the library
// already has, and put into the target folder or group; allJobsFinished()
// reports every document touched once every job and search has ended.
class ImportJobCollection : public QObject, public DocumentObserver
{
    Q_OBJECT

public:
    struct ImportTask
    {
        // Where the imported file is, to link existing entries to.
        QUrl url;
        // The import's entry in the library's journal of pending imports; 0
        // for none.
        qint64 record = 0;
    };

    // The filter must not be null.
    ImportJobCollection(const QList<ImportJob::Pointer> &jobs, Filter *filter,
                        DocumentCopyMovePolicy *policy, DataStore *store,
                        QObject *parent = nullptr);
    ~ImportJobCollection() override;

    // Before the jobs are started.
    void addJobs(const QList<ImportJob::Pointer> &jobs);
    // Without one no duplicate search is made.
    void setDuplicateFinder(SearchEngineDuplicateFinder *finder) { m_duplicateFinder = finder; }
    // On by default: each job's import is entered in the library's journal
    // of pending imports before it is reported, and left when all its
    // documents are filed. Off for an owner that keeps its own record.
    void setJournaled(bool journaled) { m_journaled = journaled; }

    Filter *filter() const { return m_filter; }
    DocumentCopyMovePolicy *existingDocumentPolicy() const { return m_policy; }
    QList<ImportJob::Pointer> jobs() const { return m_jobs; }
    bool allTasksFinished() const;

    void startDuplicateSearch(const QList<Document::Pointer> &documents, ImportTask task);
    void processDuplicateSearchResults(const QVector<DuplicateFinderJob::DuplicateResult> &results,
                                       const QUrl &url);
    // Clears *linked when every existing entry already holds files of other
    // content.
    void linkFileToExistingDocuments(Document::Pointer document,
                                     const QList<Document::Pointer> &existing, const QString &hash,
                                     const QUrl &url, bool *linked);
    Document::Pointer closestDocument(Document::Pointer document,
                                      const QList<Document::Pointer> &candidates) const;
    static QString primaryFileHash(Document::Pointer document);
    // For an owner about to let the collection go (a quit, a sign-out):
    // files at once every document that finished jobs handed over and that
    // still waits for a duplicate search or for its turn of the event loop,
    // so that nothing an import reported as finished is lost. Of the
    // documents a running duplicate search has not reached yet, those that
    // may be in the library already (a title it holds, or one another
    // import of this collection waits to file) are left to the journal,
    // whose import the next start offers to run again with the check; the
    // others are filed unchecked.
    void fileWaitingDocuments();
    // The window is closing and is about to cancel every job: a search cut
    // short from now on ends as at a quit.
    void setClosing() { m_closing = true; }

    void onDocumentRemoved(const Document::Pointer &document) override;

public slots:
    // Once its work is done: stops following its documents a slice at a
    // time, the event loop running between slices, then deletes itself.
    void releaseLater();
    // A null filter means the target; a job gets the count of documents that
    // were in the library already.
    virtual void addToFilter(const QList<Document::Pointer> &documents, WorkerJob::Pointer job,
                             Filter *filter);
    virtual void finishImport(const QList<Document::Pointer> &documents);

signals:
    void allJobsFinished(QList<Document::Pointer> documents);
    void duplicateSearchStarted(WorkerJob::Pointer job);
    // Of the documents the jobs reported, how many were folded into
    // documents that held their file already (a watched folder's copy):
    // they are no new documents.
    void documentsFoldedIntoHeldFiles(int count);
    // Once all jobs have ended: one text per file that gave nothing, naming
    // it and saying why.
    void importsFailed(const QStringList &messages);
    // Documents of a slice whose commit failed: not in the library, which
    // no longer shows them; their import's record keeps them.
    void documentsNotSaved(int count);

private slots:
    void finishedDuplicateSearch();
    void filterRemovalRequested(Filter *filter);

private:
    void watchedJobFinished(const ImportJob::Pointer &job);
    void watchedJobImportCompleted(const ImportJob::Pointer &job,
                                   const QList<Document::Pointer> &documents);
    void watchedJobImportExisting(const ImportJob::Pointer &job, const QStringList &documentIds);
    void watchedJobImportError(const ImportJob::Pointer &job, ImportJob::Error error);
    // Adds the waiting documents in slices, the event loop running between
    // them: a file of thousands of records would otherwise hold the window
    // for seconds.
    void addWaitingDocuments();
    // Files what a duplicate search found, and what it did not reach.
    void fileSearchedDocuments(const DuplicateFinderJob::Pointer &job, const ImportTask &task,
                               bool quitting = false);
    // Its turn has come: every earlier import's documents are filed.
    void startSearch(const DuplicateFinderJob::Pointer &job);
    // Once every document found by the searches that ended is filed, the
    // next import's search may start.
    void releaseFiledSearches();
    void connectFilterParent();
    void emitIfAllFinished();
    // Puts documents whose plug-in named folders for them into top-level
    // folders of those names in the target group, made where missing.
    void addToNamedFolders(const QList<Document::Pointer> &documents);
    // Gives the documents of the slice that imported entries were folded
    // into the values they lacked from those entries.
    void takeFoldedValues(const QList<Document::Pointer> &slice);
    // Files one slice; the journal learns of it in the same transaction.
    void fileSlice(const QList<Document::Pointer> &slice, const QList<qint64> &records);
    // What one slice counted of each record it filed documents of.
    struct SliceCounts
    {
        int documents = 0;
        int filed = 0;
        int merged = 0;
        int filedUnchecked = 0;
    };
    // The slice's commit failed: its counts are taken back.
    void sliceNotFiled(const QHash<qint64, SliceCounts> &counted,
                       const QList<Document::Pointer> &added);

    // The journal's side of one job's import.
    struct PendingRecord
    {
        // Documents handed to finishImport, and of them filed; of those, the
        // ones folded into documents the library held.
        int queued = 0;
        int filed = 0;
        int merged = 0;
        // Left unfiled by a quit during the duplicate search, and filed
        // without the search (no title the library held).
        int unchecked = 0;
        int filedUnchecked = 0;
        bool searching = false;
        bool delivered = false;
        // Left by a quit, not by a crash.
        bool quit = false;
        QString source;
    };
    void recordImport(const ImportJob::Pointer &job);
    qint64 recordOf(const ImportJob::Pointer &job) const;
    // Drops the entry of a record all of whose documents are filed.
    void closeRecordIfDone(qint64 record);
    // Whether the library held a title of the document before the record's
    // own import added any, or another import of this collection waits to
    // file one.
    bool mayBeInLibrary(const Document::Pointer &document, qint64 record,
                        QSet<QString> *titles) const;

    QList<ImportJob::Pointer> m_jobs;
    QSet<Document::Pointer> m_documents;
    // Of those, the ones this import added to the library, not folded into,
    // each with the record of the job that added it.
    QHash<Document::Pointer, qint64> m_added;
    QHash<Document::Pointer, QStringList> m_documentFolders;
    // Documents held already, each with the imported entries folded into
    // it: once filed it has the values it lacked from them.
    QHash<Document::Pointer, QList<Document::Pointer>> m_foldedEntries;
    DocumentsMerger *m_merger = nullptr;
    Filter *m_filter;
    DocumentCopyMovePolicy *m_policy;
    SearchEngineDuplicateFinder *m_duplicateFinder = nullptr;
    QHash<DuplicateFinderJob::Pointer, ImportTask> m_duplicateTasks;
    QStringList m_failures;
    // Documents of each import's source that could not be saved; an empty
    // source for documents of no record.
    QMap<QString, int> m_notSaved;
    QList<Document::Pointer> m_waitingDocuments;
    // Beside each waiting document, the journal record it belongs to.
    QList<qint64> m_waitingRecords;
    // Of the waiting documents, those a quit files without their check.
    QSet<Document::Pointer> m_uncheckedWaiting;
    // Searches that ended and whose documents are still being filed.
    QList<DuplicateFinderJob::Pointer> m_filingSearches;
    QPointer<ImportSearchOrder> m_order;
    // The record of the documents finishImport is given now.
    qint64 m_finishingRecord = 0;
    bool m_journaled = true;
    bool m_closing = false;
    std::unique_ptr<PendingImportJournal> m_journal;
    QHash<const ImportJob *, qint64> m_jobRecords;
    QHash<qint64, PendingRecord> m_records;
    bool m_addingScheduled = false;
    // Documents added in one go: sized from the time the last slice took.
    int m_sliceSize = 20;
    DataStore *m_store;
};
