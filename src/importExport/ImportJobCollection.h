#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "data/DuplicateFinderJob.h"
#include "importExport/ImportJob.h"
#include "shared/jobs/WorkerJob.h"

class DataStore;
class DocumentCopyMovePolicy;
class Filter;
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
    // so that nothing an import reported as finished is lost. Documents a
    // running duplicate search has not reached yet are filed unchecked.
    void fileWaitingDocuments();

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
    // Once all jobs have ended: one text per file that gave nothing, naming
    // it and saying why.
    void importsFailed(const QStringList &messages);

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
    void fileSearchedDocuments(const DuplicateFinderJob::Pointer &job, const QUrl &url);
    void connectFilterParent();
    void emitIfAllFinished();
    // Puts documents whose plug-in named folders for them into top-level
    // folders of those names in the target group, made where missing.
    void addToNamedFolders(const QList<Document::Pointer> &documents);

    QList<ImportJob::Pointer> m_jobs;
    QSet<Document::Pointer> m_documents;
    QHash<Document::Pointer, QStringList> m_documentFolders;
    Filter *m_filter;
    DocumentCopyMovePolicy *m_policy;
    SearchEngineDuplicateFinder *m_duplicateFinder = nullptr;
    QHash<DuplicateFinderJob::Pointer, ImportTask> m_duplicateTasks;
    QStringList m_failures;
    QList<Document::Pointer> m_waitingDocuments;
    bool m_addingScheduled = false;
    // Documents added in one go: sized from the time the last slice took.
    int m_sliceSize = 20;
    DataStore *m_store;
};
