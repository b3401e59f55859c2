#include "importExport/ImportJobCollection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "data/DataStore.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/DocumentFile.h"
#include "data/DocumentsMerger.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "importExport/ImportPlugin.h"
#include "importExport/ImportSearchOrder.h"
#include "importExport/PendingImportJournal.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"

ImportJobCollection::ImportJobCollection(const QList<ImportJob::Pointer> &jobs, Filter *filter,
                                         DocumentCopyMovePolicy *policy, DataStore *store,
                                         QObject *parent)
    : QObject(parent)
    , m_filter(filter)
    , m_policy(policy)
    , m_order(ImportSearchOrder::of(store))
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
    m_added.clear();
    m_foldedEntries.clear();
    // Nothing may run the event loop here: a slot of this collection, or its
    // own deferred deletion, would run on it half taken apart. Its searches
    // are let go of instead; the finder, a child, cancels the rest.
    const auto searches = std::exchange(m_duplicateTasks, {});
    for (auto it = searches.cbegin(); it != searches.cend(); ++it) {
        disconnect(it.key().data(), nullptr, this, nullptr);
        it.key()->cancel();
        if (m_order)
            m_order->release(it.key());
    }
    for (const DuplicateFinderJob::Pointer &search : std::exchange(m_filingSearches, {})) {
        if (m_order)
            m_order->release(search);
    }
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
        // Emitted on the manager's thread while the job waits; recorded only
        // on this one, where the store is written.
        connect(
                emitter, &ImportJob::aboutToReportDocuments, this,
                [this, emitter] {
                    if (QThread::currentThread() == thread())
                        recordImport(ImportJob::Pointer(emitter));
                },
                Qt::DirectConnection);
        m_jobs.append(job);
    }
}

bool ImportJobCollection::allTasksFinished() const
{
    return m_jobs.isEmpty() && m_duplicateTasks.isEmpty() && m_waitingDocuments.isEmpty()
            && !m_addingScheduled;
}

void ImportJobCollection::recordImport(const ImportJob::Pointer &job)
{
    if (!job || !m_journaled || m_jobRecords.contains(job.data()))
        return;
    // Pasted data has no source to import again.
    const QUrl source = job->url(true).isEmpty() ? job->url(false) : job->url(true);
    if (source.isEmpty())
        return;
    if (!m_journal)
        m_journal.reset(new PendingImportJournal(m_store));
    if (!m_journal->isValid())
        return;
    PendingImportJournal::Entry entry;
    entry.source = source.toString();
    entry.format = job->plugin() ? job->plugin()->formatName() : QString();
    entry.target = PendingImportJournal::targetOf(m_store, m_filter);
    entry.total = job->documents().size();
    const qint64 record = m_journal->add(entry);
    if (record == 0)
        return;
    m_jobRecords.insert(job.data(), record);
    PendingRecord state;
    state.source = entry.source;
    m_records.insert(record, state);
}

qint64 ImportJobCollection::recordOf(const ImportJob::Pointer &job) const
{
    return job ? m_jobRecords.value(job.data()) : 0;
}

void ImportJobCollection::closeRecordIfDone(qint64 record)
{
    const auto found = m_records.constFind(record);
    if (found == m_records.cend() || !m_journal)
        return;
    const PendingRecord &state = found.value();
    // Documents filed unchecked keep the entry too: the next start tells
    // the user, whose duplicate finder can then merge any copy among them.
    if (state.searching || !state.delivered || state.unchecked > 0 || state.filedUnchecked > 0
        || state.filed < state.queued) {
        m_journal->setProgress(record, state.filed, state.unchecked, state.filedUnchecked,
                               state.merged, state.quit);
        return;
    }
    // Filed only once the commit that carries the entry's removal, and with
    // it the last slice's documents, is made: one that fails leaves the
    // entry in the file, and here, to be closed again.
    const PendingRecord closed = state;
    const DataStore::Transaction transaction(m_store);
    m_journal->remove(record);
    m_records.remove(record);
    const QPointer<ImportJobCollection> self(this);
    m_store->whenTransactionEnds([self, record, closed](bool committed) {
        if (committed)
            LOG << "Filed the import of" << closed.source << ":" << closed.filed << "documents";
        else if (self)
            self->m_records.insert(record, closed);
    });
}

bool ImportJobCollection::mayBeInLibrary(const Document::Pointer &document, qint64 record,
                                         QSet<QString> *titles) const
{
    // Letters and digits only, as a title is typed differently by each source.
    const auto key = [](const Document::Pointer &entry) {
        QString text;
        for (const QChar c : entry->fieldValue<QString>(DocumentEnums::TitleField)) {
            if (c.isLetterOrNumber())
                text += c.toLower();
        }
        return text;
    };
    if (titles->isEmpty()) {
        Group *group = m_filter ? m_filter->ascendToGroup() : nullptr;
        if (!group && m_store)
            group = m_store->groupFromId(0);
        if (group) {
            for (const Document::Pointer &entry : group->documents()) {
                // What this job's import added itself is no earlier entry;
                // one it folded an entry into still is, and so is what an
                // earlier file of the same command added.
                const auto added = m_added.constFind(entry);
                if (added == m_added.cend() || added.value() != record)
                    titles->insert(key(entry));
            }
        }
        // So do the documents other imports of this collection still wait
        // to file: a quit files them, so they are as good as held.
        for (int i = 0; i < m_waitingDocuments.size(); ++i) {
            if (m_waitingRecords.value(i) != record)
                titles->insert(key(m_waitingDocuments.at(i)));
        }
        // Built once, even for a library without titles.
        titles->insert(QString());
    }
    const QString own = key(document);
    return !own.isEmpty() && titles->contains(own);
}

void ImportJobCollection::watchedJobImportCompleted(const ImportJob::Pointer &job,
                                                    const QList<Document::Pointer> &documents)
{
    ImportTask task;
    if (job) {
        const QString unread = job->unreadText();
        if (!unread.isEmpty())
            m_failures.append(unread);
        task.url = job->url(false);
        // A job without a manager reports without waiting: recorded now,
        // still before anything of it is filed.
        recordImport(job);
        task.record = recordOf(job);
        if (m_records.contains(task.record)) {
            m_records[task.record].delivered = true;
            // The entry this import runs again goes only now that the new
            // one holds the documents: a kill at any moment before leaves
            // one of the two.
            if (job->replacedPendingImport() != 0 && m_journal)
                m_journal->remove(job->replacedPendingImport());
        }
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
        m_finishingRecord = task.record;
        finishImport(documents);
        m_finishingRecord = 0;
        closeRecordIfDone(task.record);
        return;
    }
    if (m_records.contains(task.record))
        m_records[task.record].searching = true;
    const DuplicateFinderJob::Pointer job = m_duplicateFinder->findDuplicates(documents);
    connect(job.data(), &WorkerJob::finished, this, &ImportJobCollection::finishedDuplicateSearch);
    job->setPriority(-1);
    m_duplicateTasks.insert(job, task);
    // An import that meets another one (the same file twice, files that
    // share entries) waits for it: it then finds the other's documents in
    // the library, as one started afterwards does.
    if (!m_order) {
        startSearch(job);
        return;
    }
    m_order->enqueue(job, this, [this, job] { startSearch(job); });
}

void ImportJobCollection::startSearch(const DuplicateFinderJob::Pointer &job)
{
    // Let go of meanwhile, or left to the teardown of a closing window,
    // which files its documents as at a quit.
    if (!m_duplicateTasks.contains(job) || m_closing)
        return;
    emit duplicateSearchStarted(WorkerJob::Pointer(job.data()));
    job->start();
}

void ImportJobCollection::releaseFiledSearches()
{
    if (!m_waitingDocuments.isEmpty())
        return;
    for (const DuplicateFinderJob::Pointer &search : std::exchange(m_filingSearches, {})) {
        if (m_order)
            m_order->release(search);
    }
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
    m_filingSearches.append(job);
    fileSearchedDocuments(job, m_duplicateTasks.value(job), m_closing);
    m_duplicateTasks.remove(job);
    releaseFiledSearches();
    emitIfAllFinished();
}

void ImportJobCollection::fileSearchedDocuments(const DuplicateFinderJob::Pointer &job,
                                                const ImportTask &task, bool quitting)
{
    m_finishingRecord = task.record;
    processDuplicateSearchResults(job->results(), task.url);
    // A search cut short (the window closing cancels every job) ends the
    // check, not the import, which has already reported its documents: the
    // ones not checked are filed as they are rather than lost. At a quit,
    // those that may be in the library already stay with the journal, whose
    // next run checks them; without a journal entry they are filed too.
    QList<Document::Pointer> unchecked = job->uncheckedDocuments();
    const bool journaled = m_records.contains(task.record);
    if (quitting && journaled && !unchecked.isEmpty()) {
        QSet<QString> titles;
        QList<Document::Pointer> unknown;
        int left = 0;
        for (const Document::Pointer &document : qAsConst(unchecked)) {
            if (mayBeInLibrary(document, task.record, &titles))
                ++left;
            else
                unknown.append(document);
        }
        if (left > 0)
            LOG << left << "documents from" << task.url.toString()
                << "were not filed: the quit cut their duplicate check short; the next start "
                   "offers to import the file again";
        if (!unknown.isEmpty())
            LOG << unknown.size() << "documents from" << task.url.toString()
                << "are filed without their duplicate check, which the quit cut short; the "
                   "next start says so";
        m_records[task.record].unchecked += left;
        // Counted as each is filed, in the slice's own transaction.
        for (const Document::Pointer &document : qAsConst(unknown))
            m_uncheckedWaiting.insert(document);
        unchecked = unknown;
    }
    if (!unchecked.isEmpty())
        finishImport(unchecked);
    m_finishingRecord = 0;
    if (journaled) {
        m_records[task.record].searching = false;
        closeRecordIfDone(task.record);
    }
}

void ImportJobCollection::processDuplicateSearchResults(
        const QVector<DuplicateFinderJob::DuplicateResult> &results, const QUrl &url)
{
    QList<Document::Pointer> documents;
    int foldedIntoHeldFiles = 0;
    for (const DuplicateFinderJob::DuplicateResult &result : results) {
        QList<Document::Pointer> duplicates = result.duplicates;
        const QString hash = primaryFileHash(result.document);
        // The job looked for entries holding its file before an earlier
        // import of the same file (a watched folder's copy) was filed.
        bool heldFile = false;
        if (duplicates.isEmpty() && !hash.isEmpty() && m_store && !result.document->group()) {
            for (const QString &uuid : m_store->documentsFromContentHash(hash)) {
                const Document::Pointer held = m_store->documentFromUuid(uuid);
                if (held && held != result.document)
                    duplicates.append(held);
            }
            heldFile = !duplicates.isEmpty();
        }
        if (duplicates.isEmpty()) {
            documents.append(result.document);
            continue;
        }
        bool linked = true;
        linkFileToExistingDocuments(result.document, duplicates, hash, url, &linked);
        // A linked entry takes the imported document's place, folders too.
        const Document::Pointer taken
                = linked ? closestDocument(result.document, duplicates) : result.document;
        if (taken != result.document) {
            if (m_documentFolders.contains(result.document))
                m_documentFolders.insert(taken, m_documentFolders.take(result.document));
            // The entry's values go with it, as a merge would take them.
            if (!result.document->group())
                m_foldedEntries[taken].append(result.document);
            if (heldFile)
                ++foldedIntoHeldFiles;
        }
        documents.append(taken);
    }
    if (foldedIntoHeldFiles > 0)
        emit documentsFoldedIntoHeldFiles(foldedIntoHeldFiles);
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
        if (!document->group())
            m_added.insert(document, m_finishingRecord);
        document->addObserver(this);
        m_documents.insert(document);
    }
    m_waitingDocuments.append(documents);
    for (int i = 0; i < documents.size(); ++i)
        m_waitingRecords.append(m_finishingRecord);
    if (m_records.contains(m_finishingRecord))
        m_records[m_finishingRecord].queued += documents.size();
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
        const QList<qint64> records = m_waitingRecords.mid(0, slice.size());
        m_waitingDocuments.erase(m_waitingDocuments.begin(),
                                 m_waitingDocuments.begin() + slice.size());
        m_waitingRecords.erase(m_waitingRecords.begin(), m_waitingRecords.begin() + slice.size());
        const qint64 before = spent.elapsed();
        fileSlice(slice, records);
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
    releaseFiledSearches();
    emitIfAllFinished();
}

void ImportJobCollection::fileWaitingDocuments()
{
    // What the jobs' threads handed over and this thread has not run yet:
    // a job that reported its end has posted its documents before.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // In the order the imports were recorded: what an earlier one files,
    // a later one holding the same titles leaves to the journal.
    QList<DuplicateFinderJob::Pointer> searches = m_duplicateTasks.keys();
    std::stable_sort(
            searches.begin(), searches.end(),
            [this](const DuplicateFinderJob::Pointer &a, const DuplicateFinderJob::Pointer &b) {
                return m_duplicateTasks.value(a).record < m_duplicateTasks.value(b).record;
            });
    for (const DuplicateFinderJob::Pointer &search : qAsConst(searches)) {
        // Its running search still hands over later: to nobody here.
        disconnect(search.data(), nullptr, this, nullptr);
        search->cancel();
        m_filingSearches.append(search);
        fileSearchedDocuments(search, m_duplicateTasks.value(search), true);
        m_duplicateTasks.remove(search);
    }
    // Whatever stays open was left by this quit, which the next start says
    // plainly.
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        it->quit = true;
    // In large slices: the window is going, so its lists need not keep up.
    const int sliceSize = 1000;
    while (!m_waitingDocuments.isEmpty()) {
        const QList<Document::Pointer> slice = m_waitingDocuments.mid(0, sliceSize);
        const QList<qint64> records = m_waitingRecords.mid(0, slice.size());
        m_waitingDocuments.erase(m_waitingDocuments.begin(),
                                 m_waitingDocuments.begin() + slice.size());
        m_waitingRecords.erase(m_waitingRecords.begin(), m_waitingRecords.begin() + slice.size());
        fileSlice(slice, records);
    }
    // Records with nothing left to file still learn of the quit.
    const QList<qint64> open = m_records.keys();
    if (m_journal) {
        const DataStore::Transaction transaction(m_store);
        for (const qint64 record : open)
            closeRecordIfDone(record);
    }
    releaseFiledSearches();
}

void ImportJobCollection::fileSlice(const QList<Document::Pointer> &slice,
                                    const QList<qint64> &records)
{
    // The documents and the journal's counts of them in one commit: a kill
    // between the two would leave the counts behind the file. They count as
    // filed only once that commit is made, which may be an outer
    // transaction's later.
    DataStore *store = m_journal ? m_store : DataStore::onOwnThread(m_store);
    const DataStore::Transaction transaction(store);
    QVector<bool> held(slice.size());
    for (int i = 0; i < slice.size(); ++i)
        held[i] = slice.at(i)->group() != nullptr;
    takeFoldedValues(slice);
    addToFilter(slice, WorkerJob::Pointer(), nullptr);
    addToNamedFolders(slice);
    QList<qint64> touched;
    QHash<qint64, SliceCounts> counted;
    for (int i = 0; i < slice.size(); ++i) {
        const bool unchecked = m_uncheckedWaiting.remove(slice.at(i));
        const qint64 record = records.value(i);
        SliceCounts &counts = counted[record];
        ++counts.documents;
        const auto found = m_records.find(record);
        if (found == m_records.end())
            continue;
        ++found->filed;
        ++counts.filed;
        if (held.at(i)) {
            ++found->merged;
            ++counts.merged;
        }
        if (unchecked) {
            ++found->filedUnchecked;
            ++counts.filedUnchecked;
        }
        if (!touched.contains(record))
            touched.append(record);
    }
    if (store) {
        QList<Document::Pointer> added;
        for (int i = 0; i < slice.size(); ++i) {
            if (!held.at(i))
                added.append(slice.at(i));
        }
        // Before the records' own: undone after them.
        const QPointer<ImportJobCollection> self(this);
        store->whenTransactionEnds([self, counted, added](bool committed) {
            if (!committed && self)
                self->sliceNotFiled(counted, added);
        });
    }
    for (const qint64 record : qAsConst(touched))
        closeRecordIfDone(record);
}

void ImportJobCollection::sliceNotFiled(const QHash<qint64, SliceCounts> &counted,
                                        const QList<Document::Pointer> &added)
{
    // The journal's entries in the file kept their earlier counts; so do
    // they here, and the next start offers what is missing.
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        const auto found = m_records.find(it.key());
        QString source;
        if (found != m_records.end()) {
            found->filed -= it->filed;
            found->merged -= it->merged;
            found->filedUnchecked -= it->filedUnchecked;
            source = found->source;
        }
        LOG << it->documents << "documents from"
            << (source.isEmpty() ? QStringLiteral("an import") : source)
            << "were not filed: the library could not save them"
            << (source.isEmpty() ? "" : "; the import's record keeps them for the next start");
        m_notSaved[source] += it->documents;
        emit documentsNotSaved(it->documents);
    }
    // What the list shows is what the file holds: the new documents never
    // reached it.
    QHash<Group *, QList<Document::Pointer>> byGroup;
    for (const Document::Pointer &document : added) {
        if (document->group() && !document->group()->isReadOnly())
            byGroup[document->group()].append(document);
    }
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it)
        it.key()->removeDocuments(it.value());
}

void ImportJobCollection::takeFoldedValues(const QList<Document::Pointer> &slice)
{
    if (m_foldedEntries.isEmpty())
        return;
    for (const Document::Pointer &document : slice) {
        const QList<Document::Pointer> entries = m_foldedEntries.take(document);
        if (entries.isEmpty())
            continue;
        Group *group = document->group();
        if (!group || group->isReadOnly())
            continue;
        if (!m_merger)
            m_merger = DocumentsMerger::buildDefault(this);
        for (const Document::Pointer &entry : entries) {
            const QList<DocumentEnums::Field> taken = m_merger->takeMissingFields(document, entry);
            if (!taken.isEmpty())
                LOG << "An imported entry folded into"
                    << document->fieldValue<QString>(DocumentEnums::UuidField) << "gave it"
                    << taken.size() << "values it lacked";
        }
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
    // A job recorded but cut off before it reported (cancelled) has nothing
    // for a next start to finish.
    const qint64 record = recordOf(job);
    if (record != 0 && !m_records.value(record).delivered && m_journal) {
        m_journal->remove(record);
        m_records.remove(record);
    }
    if (job)
        m_jobRecords.remove(job.data());
    m_jobs.removeOne(job);
    emitIfAllFinished();
}

void ImportJobCollection::emitIfAllFinished()
{
    if (!allTasksFinished())
        return;
    for (auto it = m_notSaved.cbegin(); it != m_notSaved.cend(); ++it) {
        const QString count
                = it.value() == 1 ? tr("1 document") : tr("%1 documents").arg(it.value());
        if (it.key().isEmpty()) {
            m_failures.append(
                    tr("%1 of the import could not be saved in your library.").arg(count));
        } else {
            m_failures.append(
                    tr("%1 from %2 could not be saved in your library. The next start "
                       "offers to import them again.")
                            .arg(count, QUrl(it.key()).toDisplayString(QUrl::PreferLocalFile)));
        }
    }
    m_notSaved.clear();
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
    for (const Document::Pointer &document : qAsConst(slice))
        m_added.remove(document);
    if (m_documents.isEmpty())
        deleteLater();
    else
        QTimer::singleShot(0, this, &ImportJobCollection::releaseLater);
}

void ImportJobCollection::onDocumentRemoved(const Document::Pointer &document)
{
    m_documents.remove(document);
    m_added.remove(document);
    m_foldedEntries.remove(document);
}

#include "moc_ImportJobCollection.cpp"
