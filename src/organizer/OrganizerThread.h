#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QScopedPointer>
#include <QSet>
#include <QString>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "organizer/OrganizerJob.h"
#include "shared/jobs/WorkerJob.h"

class DataStore;
class Organizer;
class QueuedObserverHandOver;
class TaskThread;
class UpdateTimer;

// Runs the organiser's jobs one after another on a thread of its own, keeps
// at most one running and one waiting organisation per document, holds back
// a job until the results for its documents were written, and writes the
// reported paths into the live documents on this (the main) thread, batched.
class OrganizerThread : public QObject, public DocumentObserver
{
    Q_OBJECT

public:
    struct QueuedJob
    {
        OrganizerJob::Pointer job;
        QList<Document::Pointer> documents;
    };

    struct PendingFileUpdate
    {
        QString uuid;
        QList<OrganizerJob::FilePathUpdate> files;
    };

    explicit OrganizerThread(Organizer *organizer, QObject *parent = nullptr);
    ~OrganizerThread() override;

    // Each returns null while stopping.
    OrganizerJob::Pointer enqueue(const QList<Document::Pointer> &documents,
                                  OrganizerJob::OrganizeOperationType type,
                                  const OrganizerJob::FilesToDocumentsMap &filesToDocumentsMap);
    OrganizerJob::Pointer enqueueArchiveJob(const QString &sourceFile, const QString &archivePath);
    OrganizerJob::Pointer enqueueDeleteJob(const QString &sourceFile);
    // Any other job, without document bookkeeping.
    void enqueueJob(const WorkerJob::Pointer &job);

    void waitForFinished();

    // A store that brackets each commit in a transaction and modification batch.
    void setDataStore(DataStore *store) { m_dataStore = store; }
    DataStore *dataStore() const { return m_dataStore; }

    // For the tests: the jobs held back, oldest first.
    QList<QueuedJob> pendingJobs() const { return m_pendingJobs; }
    UpdateTimer *updateTimer() const { return m_updateTimer; }

    // DocumentObserver
    void onDocumentRemoved(const Document::Pointer &document) override;

signals:
    // A job ended with files it could not organise, named here.
    void filesNotOrganized(const QStringList &fileNames);

private slots:
    void documentOrganisationCanceled(const QString &uuid);
    void updateDocumentFiles(const QString &uuid, const QList<OrganizerJob::FilePathUpdate> &files);
    void runPendingJob();
    void commitFileLinkUpdates();
    void executeUpdate(const QString &uuid, const QList<OrganizerJob::FilePathUpdate> &files);

private:
    QueuedJob createJob(OrganizerJob::OrganizeOperationType type);
    bool tryRunJob(const QueuedJob &queued);
    bool shouldEnqueue(const Document::Pointer &document) const;
    void registerDocument(const Document::Pointer &document);
    void unregisterDocument(const Document::Pointer &document);
    void retryPendingJobsLater();

    QScopedPointer<QueuedObserverHandOver> m_handOver;
    TaskThread *m_taskThread;
    UpdateTimer *m_updateTimer;
    Organizer *m_organizer;
    DataStore *m_dataStore = nullptr;
    QHash<QString, Document::Pointer> m_registeredDocuments;
    QHash<Document::Pointer, int> m_registrationCounts;
    QSet<Document::Pointer> m_busyDocuments;
    QList<QueuedJob> m_pendingJobs;
    QList<PendingFileUpdate> m_pendingUpdates;
    bool m_stopping = false;
};
