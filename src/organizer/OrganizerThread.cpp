/*
 * Queues organiser jobs for a task thread and writes their results back into the live documents.
 * enqueue() counts the job against its documents, and tryRunJob() starts it or, if one of them is
 * busy, leaves it waiting in m_pendingJobs. Reports come back through HandOverOrder, collect in
 * m_pendingUpdates and are committed together when the timer fires; each commit frees documents
 * and then tries the waiting jobs. m_busyDocuments, m_registrationCounts and m_registeredDocuments
 * have to change in step, or a document stays blocked or its report is dropped.
 */
#include "organizer/OrganizerThread.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

#include "data/DataStore.h"
#include "data/QueuedObserverHandOver.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/RunWorkerJobTask.h"
#include "shared/jobs/TaskThread.h"
#include "shared/log/ApplicationLog.h"

OrganizerThread::OrganizerThread(Organizer *organizer, QObject *parent)
    : QObject(parent)
    , m_handOver(new QueuedObserverHandOver(this, this))
    , m_taskThread(new TaskThread)
    , m_updateTimer(new UpdateTimer(this))
    , m_organizer(organizer)
{
    setThreadHandOver(m_handOver.data());
    qRegisterMetaType<QList<OrganizerJob::FilePathUpdate>>("QList<OrganizerJob::FilePathUpdate>");
    m_taskThread->setAutoStart(true);
    // Results that arrive close together share one commit, while the maximum keeps a steady stream
    // of them from putting it off without end.
    m_updateTimer->setMinimumDelay(200);
    m_updateTimer->setMaximumDelay(5000);
    connect(m_updateTimer, &UpdateTimer::update, this, &OrganizerThread::commitFileLinkUpdates);
}

OrganizerThread::~OrganizerThread()
{
    unobserveAll();
    delete m_taskThread;
}

OrganizerThread::QueuedJob OrganizerThread::createJob(OrganizerJob::OrganizeOperationType type)
{
    QueuedJob queued;
    queued.job = OrganizerJob::create(m_organizer);
    queued.job->setPriority(-1);
    queued.job->setOperationType(type);
    return queued;
}

// Returns null while stopping; otherwise the job may be running or still waiting. The count rises
// before the start: a document's first job makes it 1, a second makes it 2 and waits, and a third
// leaves the document out until one is done.
OrganizerJob::Pointer
OrganizerThread::enqueue(const QList<Document::Pointer> &documents,
                         OrganizerJob::OrganizeOperationType type,
                         const OrganizerJob::FilesToDocumentsMap &filesToDocumentsMap)
{
    if (m_stopping)
        return OrganizerJob::Pointer();
    QueuedJob queued = createJob(type);
    queued.job->setFilesToDocumentsMap(filesToDocumentsMap);
    for (const Document::Pointer &document : documents) {
        if (!shouldEnqueue(document))
            continue;
        ++m_registrationCounts[document];
        queued.documents.append(document);
    }
    if (!tryRunJob(queued))
        m_pendingJobs.append(queued);
    return queued.job;
}

OrganizerJob::Pointer OrganizerThread::enqueueArchiveJob(const QString &sourceFile,
                                                         const QString &archivePath)
{
    if (m_stopping)
        return OrganizerJob::Pointer();
    QueuedJob queued = createJob(OrganizerJob::Archive);
    queued.job->setSourceFile(sourceFile);
    queued.job->setArchivePath(archivePath);
    // The result can be ignored: a job without documents finds none of them busy, so it is not
    // refused.
    tryRunJob(queued);
    return queued.job;
}

OrganizerJob::Pointer OrganizerThread::enqueueDeleteJob(const QString &sourceFile)
{
    if (m_stopping)
        return OrganizerJob::Pointer();
    QueuedJob queued = createJob(OrganizerJob::Delete);
    queued.job->setSourceFile(sourceFile);
    tryRunJob(queued);
    return queued.job;
}

void OrganizerThread::enqueueJob(const WorkerJob::Pointer &job)
{
    m_taskThread->enqueueLater(Task::Pointer(new RunWorkerJobTask(job)));
}

bool OrganizerThread::shouldEnqueue(const Document::Pointer &document) const
{
    if (document->files().isEmpty())
        return false;
    const auto count = m_registrationCounts.constFind(document);
    return count == m_registrationCounts.cend() || count.value() < 2;
}

// The busy test covers all documents before anything is changed, so a refused job leaves no trace
// and can be tried again later.
bool OrganizerThread::tryRunJob(const QueuedJob &queued)
{
    for (const Document::Pointer &document : queued.documents) {
        if (m_busyDocuments.contains(document))
            return false;
    }
    // The snapshot is taken at the start, not when the job is queued, so a job that waited sees
    // the paths its predecessor's commit wrote.
    queued.job->setDocuments(queued.documents);
    for (const Document::Pointer &document : queued.documents) {
        registerDocument(document);
        m_busyDocuments.insert(document);
    }
    // The job reports from the task thread; its reports come over through
    // HandOverOrder, so the thread sanitizer sees what the job did first.
    connect(
            queued.job.data(), &OrganizerJob::documentFilesChanged, this,
            [this](const QString &uuid, const QList<OrganizerJob::FilePathUpdate> &files) {
                HandOverOrder::call(this, [this, uuid, files] { updateDocumentFiles(uuid, files); });
            },
            Qt::DirectConnection);
    connect(
            queued.job.data(), &OrganizerJob::organisationCanceled, this,
            [this](const QString &uuid) {
                HandOverOrder::call(this, [this, uuid] { documentOrganisationCanceled(uuid); });
            },
            Qt::DirectConnection);
    // A plain pointer is captured on purpose: a counted one, stored in the job's own connection,
    // would keep the job alive for good. The warnings are read on the emitting thread, and just
    // the list of names is handed over.
    OrganizerJob *job = queued.job.data();
    connect(
            job, &WorkerJob::finished, this,
            [this, job] {
                const QStringList names = job->warnings();
                if (!names.isEmpty())
                    HandOverOrder::call(this, [this, names] { emit filesNotOrganized(names); });
            },
            Qt::DirectConnection);
    // Queued after the connections are made, or a quick job could report before anyone listens.
    m_taskThread->enqueueLater(
            Task::Pointer(new RunWorkerJobTask(WorkerJob::Pointer(queued.job.data()))));
    return true;
}

void OrganizerThread::registerDocument(const Document::Pointer &document)
{
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    if (m_registeredDocuments.contains(uuid))
        return;
    document->addObserver(this);
    m_registeredDocuments.insert(uuid, document);
}

// Drops one job's claim. Going from 2 to 1 keeps the observer and the uuid entry for the other
// job; going from 1 to 0 removes both.
void OrganizerThread::unregisterDocument(const Document::Pointer &document)
{
    auto count = m_registrationCounts.find(document);
    if (count != m_registrationCounts.end() && --count.value() > 0)
        return;
    document->removeObserver(this);
    m_registrationCounts.remove(document);
    m_registeredDocuments.remove(document->fieldValue<QString>(DocumentEnums::UuidField));
}

// A report for a document that is no longer registered is dropped. An empty list is still queued,
// because the commit is what frees the document.
void OrganizerThread::updateDocumentFiles(const QString &uuid,
                                          const QList<OrganizerJob::FilePathUpdate> &files)
{
    if (!m_registeredDocuments.contains(uuid))
        return;
    m_pendingUpdates.append({uuid, files});
    m_updateTimer->scheduleUpdate();
}

// There is nothing to write here, so the document is freed at once instead of with the next
// commit.
void OrganizerThread::documentOrganisationCanceled(const QString &uuid)
{
    const Document::Pointer document = m_registeredDocuments.value(uuid);
    if (!document)
        return;
    m_busyDocuments.remove(document);
    unregisterDocument(document);
    retryPendingJobsLater();
}

void OrganizerThread::retryPendingJobsLater()
{
    // A document freed without a commit would otherwise leave its waiting
    // jobs until some other document's results happen to be committed.
    if (!m_pendingJobs.isEmpty())
        QMetaObject::invokeMethod(this, &OrganizerThread::runPendingJob, Qt::QueuedConnection);
}

void OrganizerThread::commitFileLinkUpdates()
{
    {
        DataStore::Transaction transaction(m_dataStore);
        if (m_dataStore)
            m_dataStore->startModificationBatch();
        while (!m_pendingUpdates.isEmpty()) {
            const PendingFileUpdate update = m_pendingUpdates.takeFirst();
            executeUpdate(update.uuid, update.files);
        }
        if (m_dataStore)
            m_dataStore->endModificationBatch();
    }
    runPendingJob();
}

// Files are matched by hash; one without an update keeps its path. A differing old path is just
// logged, and the new path is set all the same. The document is freed last, so the next job's
// snapshot holds the new paths.
void OrganizerThread::executeUpdate(const QString &uuid,
                                    const QList<OrganizerJob::FilePathUpdate> &files)
{
    const Document::Pointer document = m_registeredDocuments.value(uuid);
    if (!document)
        return;
    QList<DocumentFile> documentFiles = document->files();
    for (DocumentFile &file : documentFiles) {
        const auto update = std::find_if(files.cbegin(), files.cend(),
                                         [&](const OrganizerJob::FilePathUpdate &candidate) {
                                             return candidate.hash == file.hash();
                                         });
        if (update == files.cend())
            continue;
        LOG << "Saving updated file path for document" << uuid << "file" << update->hash << "path"
            << update->newPath;
        if (update->oldPath != file.localFilePath()) {
            LOG << "Committing file organizer update, expected old file path" << update->oldPath
                << "does not match actual old file path" << file.localFilePath();
        }
        file.setLocalFile(QUrl::fromLocalFile(update->newPath));
    }
    document->setFiles(documentFiles);
    m_busyDocuments.remove(document);
    unregisterDocument(document);
}

// Keeps the waiting order: the first job that cannot start ends the loop, even if a later one
// could run.
void OrganizerThread::runPendingJob()
{
    if (m_stopping)
        return;
    while (!m_pendingJobs.isEmpty()) {
        if (!tryRunJob(m_pendingJobs.first()))
            return;
        m_pendingJobs.removeFirst();
    }
}

// Clears the document from the records and the waiting jobs. A job already running still reports
// it, but the uuid is then unknown and the report is ignored.
void OrganizerThread::onDocumentRemoved(const Document::Pointer &document)
{
    m_registeredDocuments.remove(document->fieldValue<QString>(DocumentEnums::UuidField));
    m_registrationCounts.remove(document);
    m_busyDocuments.remove(document);
    for (QueuedJob &queued : m_pendingJobs)
        queued.documents.removeAll(document);
    retryPendingJobsLater();
}

void OrganizerThread::waitForFinished()
{
    m_stopping = true;
    while (!m_pendingJobs.isEmpty()) {
        const QueuedJob queued = m_pendingJobs.takeFirst();
        for (const Document::Pointer &document : queued.documents)
            unregisterDocument(document);
    }
    m_taskThread->cancel();
    m_taskThread->waitForEnd();
    // The order matters: the task thread has ended, its handed-over reports are delivered by this
    // call, and the timer's pending update then commits them without the usual delay. m_stopping
    // stays set until then, so that the commit starts no waiting job.
    QCoreApplication::processEvents();
    m_updateTimer->emitPendingUpdate();
    m_stopping = false;
}

#include "moc_OrganizerThread.cpp"
