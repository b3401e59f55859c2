#include "importExport/ImportJobCollection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTimer>

#include <utility>

#include "data/DataStore.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/DocumentFile.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"

ImportJobCollection::ImportJobCollection(const QList<ImportJob::Pointer> &jobs, Filter *filter,
                                         DocumentCopyMovePolicy *policy, DataStore *store,
                                         QObject *parent)
    : QObject(parent)
    , m_filter(filter)
    , m_policy(policy)
    , m_store(store)
{
    connectFilterParent();
    addJobs(jobs);
}

ImportJobCollection::~ImportJobCollection()
{
    // In one pass: leaving them one by one searched the observed list for
    // each, which for a large import held the window for a while.
    unobserveDocuments(std::exchange(m_documents, {}).values());
    if (m_duplicateFinder)
        m_duplicateFinder->waitForFinished();
    for (auto it = m_duplicateTasks.cbegin(); it != m_duplicateTasks.cend(); ++it)
        it.key()->cancel();
}

void ImportJobCollection::addJobs(const QList<ImportJob::Pointer> &jobs)
{
    for (const ImportJob::Pointer &job : jobs) {
        if (!job) {
            // A caller's mistake; kept out of the list, since it would never
            // finish and the collection would wait for it for ever.
            LOG << "ASSERT: (job)";
            continue;
        }
        // Emitted on the job's thread; the job travels with each call.
        ImportJob *emitter = job.data();
        const auto handOver = [this, emitter](auto slot) {
            return [this, emitter, slot](const auto &...arguments) {
                const ImportJob::Pointer sent(emitter);
                HandOverOrder::call(this, [this, slot, sent, arguments...] {
                    (this->*slot)(sent, arguments...);
                });
            };
        };
        connect(emitter, &ImportJob::importCompleted, this,
                handOver(&ImportJobCollection::watchedJobImportCompleted), Qt::DirectConnection);
        connect(emitter, &ImportJob::importExistingDocuments, this,
                handOver(&ImportJobCollection::watchedJobImportExisting), Qt::DirectConnection);
        connect(emitter, &ImportJob::importError, this,
                handOver(&ImportJobCollection::watchedJobImportError), Qt::DirectConnection);
        connect(emitter, &ImportJob::finished, this,
                handOver(&ImportJobCollection::watchedJobFinished), Qt::DirectConnection);
        m_jobs.append(job);
    }
}

bool ImportJobCollection::allTasksFinished() const
{
    return m_jobs.isEmpty() && m_duplicateTasks.isEmpty() && m_waitingDocuments.isEmpty()
            && !m_addingScheduled;
}

void ImportJobCollection::watchedJobImportCompleted(const ImportJob::Pointer &job,
                                                    const QList<Document::Pointer> &documents)
{
    ImportTask task;
    if (job) {
        task.url = job->url(false);
        for (const Document::Pointer &document : qAsConst(documents)) {
            const QStringList names = job->documentFolders(document);
            if (!names.isEmpty())
                m_documentFolders.insert(document, names);
        }
    }
    startDuplicateSearch(documents, task);
}

void ImportJobCollection::watchedJobImportExisting(const ImportJob::Pointer &job,
                                                   const QStringList &documentIds)
{
    Group *targetGroup = m_filter ? m_filter->ascendToGroup() : nullptr;
    Document::Pointer taken;
    for (const QString &uuid : qAsConst(documentIds)) {
        const Document::Pointer document = m_store->documentFromUuid(uuid);
        if (document && document->group() == targetGroup) {
            taken = document;
            break;
        }
    }
    if (!taken && !documentIds.isEmpty())
        taken = m_store->documentFromUuid(documentIds.first());

    QList<Document::Pointer> documents;
    if (taken)
        documents.append(taken);
    ImportTask task;
    if (job)
        task.url = job->url(false);
    startDuplicateSearch(documents, task);
}

void ImportJobCollection::watchedJobImportError(const ImportJob::Pointer &job,
                                                ImportJob::Error error)
{
    if (job)
        m_failures.append(job->errorText(error));
}

void ImportJobCollection::startDuplicateSearch(const QList<Document::Pointer> &documents,
                                               ImportTask task)
{
    if (!m_duplicateFinder) {
        finishImport(documents);
        return;
    }
    const DuplicateFinderJob::Pointer job = m_duplicateFinder->findDuplicates(documents);
    connect(job.data(), &WorkerJob::finished, this, &ImportJobCollection::finishedDuplicateSearch);
    job->setPriority(-1);
    m_duplicateTasks.insert(job, task);
    emit duplicateSearchStarted(WorkerJob::Pointer(job.data()));
    job->start();
}

void ImportJobCollection::finishedDuplicateSearch()
{
    auto *sent = qobject_cast<DuplicateFinderJob *>(sender());
    if (!sent)
        return;
    const DuplicateFinderJob::Pointer job(sent);
    // One whose documents were filed without waiting for it.
    if (!m_duplicateTasks.contains(job))
        return;
    fileSearchedDocuments(job, m_duplicateTasks.value(job).url);
    m_duplicateTasks.remove(job);
    emitIfAllFinished();
}

void ImportJobCollection::fileSearchedDocuments(const DuplicateFinderJob::Pointer &job,
                                                const QUrl &url)
{
    processDuplicateSearchResults(job->results(), url);
    // A search cut short (the window closing cancels every job) ends the
    // check, not the import, which has already reported its documents: the
    // ones not checked are filed as they are rather than lost.
    const QList<Document::Pointer> unchecked = job->uncheckedDocuments();
    if (!unchecked.isEmpty())
        finishImport(unchecked);
}

void ImportJobCollection::processDuplicateSearchResults(
        const QVector<DuplicateFinderJob::DuplicateResult> &results, const QUrl &url)
{
    QList<Document::Pointer> documents;
    for (const DuplicateFinderJob::DuplicateResult &result : results) {
        if (result.duplicates.isEmpty()) {
            documents.append(result.document);
            continue;
        }
        bool linked = true;
        linkFileToExistingDocuments(result.document, result.duplicates,
                                    primaryFileHash(result.document), url, &linked);
        // A linked entry takes the imported document's place, folders too.
        const Document::Pointer taken = linked
                ? closestDocument(result.document, result.duplicates)
                : result.document;
        if (taken != result.document && m_documentFolders.contains(result.document))
            m_documentFolders.insert(taken, m_documentFolders.take(result.document));
        documents.append(taken);
    }
    finishImport(documents);
}

QString ImportJobCollection::primaryFileHash(Document::Pointer document)
{
    const QList<DocumentFile> files = document ? document->files() : QList<DocumentFile>();
    return files.isEmpty() ? QString() : files.first().hash();
}

void ImportJobCollection::linkFileToExistingDocuments(Document::Pointer document,
                                                      const QList<Document::Pointer> &existing,
                                                      const QString &hash, const QUrl &url,
                                                      bool *linked)
{
    int untouched = 0;
    for (const Document::Pointer &entry : existing) {
        QList<DocumentFile> files = entry->files();
        bool matched = false;
        bool changed = false;
        if (!hash.isEmpty()) {
            for (DocumentFile &file : files) {
                if (file.hash() != hash)
                    continue;
                matched = true;
                const bool present = file.localFileState() == DocumentFile::Set
                        && QFileInfo::exists(file.localFilePath()) && !file.isUnlinked();
                if (!present) {
                    // Its own copy is gone: the imported file stands in.
                    file.setLocalFile(url);
                    file.setUnlinked(false);
                    changed = true;
                }
            }
        }
        if (matched) {
            if (changed)
                entry->setFiles(files);
            continue;
        }
        if (!document) {
            files.append(DocumentFile(hash, url));
            entry->setFiles(files);
        } else if (files.isEmpty()) {
            files.append(document->files());
            entry->setFiles(files);
        } else {
            ++untouched;
        }
    }
    if (untouched == existing.size())
        *linked = false;
}

Document::Pointer
ImportJobCollection::closestDocument(Document::Pointer document,
                                     const QList<Document::Pointer> &candidates) const
{
    Q_UNUSED(document)
    Group *targetGroup = m_filter ? m_filter->ascendToGroup() : nullptr;
    Document::Pointer best = candidates.value(0);
    for (const Document::Pointer &candidate : candidates) {
        if (candidate->group() == targetGroup)
            best = candidate;
        else if (candidate->fieldValue<bool>(DocumentEnums::ConfirmedField)
                 && !best->fieldValue<bool>(DocumentEnums::ConfirmedField))
            best = candidate;
    }
    return best;
}

void ImportJobCollection::finishImport(const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : documents) {
        if (m_documents.contains(document))
            continue;
        document->addObserver(this);
        m_documents.insert(document);
    }
    m_waitingDocuments.append(documents);
    if (!m_addingScheduled)
        addWaitingDocuments();
}

void ImportJobCollection::addWaitingDocuments()
{
    m_addingScheduled = false;
    // A slice costs the store a commit and every list a refresh, which for
    // a large library is tens of milliseconds even for a few documents: the
    // next slice is sized from the time the last one took, so that the
    // window keeps answering while thousands of documents come in. The
    // turn leaves room for the repaint of the lists that follows it.
    const int maxSliceSize = 100;
    const qint64 sliceTime = 20;
    QElapsedTimer spent;
    spent.start();
    qint64 lastSlice = 0;
    while (!m_waitingDocuments.isEmpty() && spent.elapsed() + lastSlice < sliceTime) {
        const QList<Document::Pointer> slice = m_waitingDocuments.mid(0, m_sliceSize);
        m_waitingDocuments.erase(m_waitingDocuments.begin(),
                                 m_waitingDocuments.begin() + slice.size());
        const qint64 before = spent.elapsed();
        addToFilter(slice, WorkerJob::Pointer(), nullptr);
        addToNamedFolders(slice);
        lastSlice = spent.elapsed() - before;
        if (lastSlice > sliceTime / 2)
            m_sliceSize = qMax(1, int(slice.size() * sliceTime / 2 / lastSlice));
        else if (slice.size() == m_sliceSize)
            m_sliceSize = qMin(maxSliceSize, m_sliceSize * 2);
    }
    if (!m_waitingDocuments.isEmpty()) {
        m_addingScheduled = true;
        QTimer::singleShot(0, this, &ImportJobCollection::addWaitingDocuments);
        return;
    }
    emitIfAllFinished();
}

void ImportJobCollection::fileWaitingDocuments()
{
    // What the jobs' threads handed over and this thread has not run yet:
    // a job that reported its end has posted its documents before.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const QList<DuplicateFinderJob::Pointer> searches = m_duplicateTasks.keys();
    for (const DuplicateFinderJob::Pointer &search : searches) {
        search->cancel();
        fileSearchedDocuments(search, m_duplicateTasks.value(search).url);
        m_duplicateTasks.remove(search);
    }
    // In large slices: the window is going, so its lists need not keep up.
    const int sliceSize = 1000;
    while (!m_waitingDocuments.isEmpty()) {
        const QList<Document::Pointer> slice = m_waitingDocuments.mid(0, sliceSize);
        m_waitingDocuments.erase(m_waitingDocuments.begin(),
                                 m_waitingDocuments.begin() + slice.size());
        addToFilter(slice, WorkerJob::Pointer(), nullptr);
        addToNamedFolders(slice);
    }
}

void ImportJobCollection::addToNamedFolders(const QList<Document::Pointer> &documents)
{
    if (m_documentFolders.isEmpty())
        return;
    Group *group = m_filter ? m_filter->ascendToGroup() : nullptr;
    // Sorted by name, each with its documents in import order.
    QMap<QString, QList<Document::Pointer>> byName;
    for (const Document::Pointer &document : documents) {
        const QStringList names = m_documentFolders.take(document);
        if (!group || document->group() != group)
            continue;
        for (const QString &name : names) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty())
                byName[trimmed].append(document);
        }
    }
    if (byName.isEmpty() || group->isReadOnly())
        return;
    DataStore *store = group->dataStore();
    const DataStore::Transaction transaction(store);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        Folder *folder = nullptr;
        for (Filter *child : group->childFilters()) {
            auto *existing = qobject_cast<Folder *>(child);
            if (existing
                && existing->data(Qt::EditRole).toString().compare(it.key(), Qt::CaseInsensitive)
                        == 0) {
                folder = existing;
                break;
            }
        }
        if (!folder) {
            folder = new Folder(it.key(), group, group, store, false);
            group->addFolder(folder);
        }
        folder->accept(it.value());
    }
}

void ImportJobCollection::addToFilter(const QList<Document::Pointer> &documents,
                                      WorkerJob::Pointer job, Filter *filter)
{
    if (!filter)
        filter = m_filter;
    if (!filter)
        return;
    Group *group = filter->ascendToGroup();
    if (group && group->isReadOnly())
        return;

    QList<Document::Pointer> existing;
    QList<Document::Pointer> added;
    for (const Document::Pointer &document : documents) {
        if (document->group())
            existing.append(document);
        else
            added.append(document);
    }
    filter->accept(added);
    m_policy->addToFilter(existing, filter);
    if (job && !existing.isEmpty())
        job->setSummary(QT_TR_NOOP("%n documents are already in your library"), existing.size());
}

void ImportJobCollection::watchedJobFinished(const ImportJob::Pointer &job)
{
    m_jobs.removeOne(job);
    emitIfAllFinished();
}

void ImportJobCollection::emitIfAllFinished()
{
    if (!allTasksFinished())
        return;
    if (!m_failures.isEmpty())
        emit importsFailed(std::exchange(m_failures, {}));
    emit allJobsFinished(m_documents.values());
}

void ImportJobCollection::connectFilterParent()
{
    Filter *parent = m_filter ? m_filter->parentFilter() : nullptr;
    if (!parent)
        return;
    disconnect(parent, &Filter::aboutToRemoveChildFilter, this,
               &ImportJobCollection::filterRemovalRequested);
    connect(parent, &Filter::aboutToRemoveChildFilter, this,
            &ImportJobCollection::filterRemovalRequested);
}

void ImportJobCollection::filterRemovalRequested(Filter *filter)
{
    if (filter != m_filter)
        return;
    // Imports that finish later go to the parent.
    m_filter = qobject_cast<Filter *>(sender());
    if (m_filter)
        connectFilterParent();
}

void ImportJobCollection::releaseLater()
{
    // Slices the event loop runs between: even in one pass, letting go of
    // tens of thousands of documents takes a noticeable moment.
    const int sliceSize = 2000;
    QList<Document::Pointer> slice;
    slice.reserve(qMin(sliceSize, m_documents.size()));
    for (auto it = m_documents.begin(); it != m_documents.end() && slice.size() < sliceSize;) {
        slice.append(*it);
        it = m_documents.erase(it);
    }
    unobserveDocuments(slice);
    if (m_documents.isEmpty())
        deleteLater();
    else
        QTimer::singleShot(0, this, &ImportJobCollection::releaseLater);
}

void ImportJobCollection::onDocumentRemoved(const Document::Pointer &document)
{
    m_documents.remove(document);
}

#include "moc_ImportJobCollection.cpp"
