#pragma once

#include <QExplicitlySharedDataPointer>

#include "shared/jobs/WorkerJob.h"

// One sync run in the job tracker: it does no work of its own and carries
// the run's progress. Its Action numbers every kind of step of a run; the
// queues, actions, errors and usage events speak of steps by these numbers.
class SynchronizeJob : public WorkerJob
{
    Q_OBJECT

public:
    enum Action {
        GetGroups = 0,
        GetNewAndModifiedDocuments = 1,
        GetRemovedDocuments = 2,
        GetTrashedDocuments = 3,
        CreateDocuments = 4,
        ModifyDocuments = 5,
        RemoveDocuments = 6,
        TrashDocuments = 7,
        UntrashDocuments = 8,
        GetFilesAddedSince = 9,
        GetFilesDeletedSince = 10,
        PrepareFiles = 11,
        DownloadFiles = 12,
        UploadFiles = 13,
        UnlinkFiles = 14,
        GetAnnotations = 15,
        UnlinkAnnotations = 16,
        CreateAnnotations = 17,
        UpdateAnnotations = 18,
        GetRemovedAnnotations = 19,
        GetFolders = 20,
        CreateRemoveAndModifyFolders = 21,
        RemoveFolders = 22,
        RemoveDocumentsFromFolders = 23,
        PutDocumentsIntoFolders = 24,
        GetDocumentsInFolders = 25
    };
    Q_ENUM(Action)

    using Pointer = QExplicitlySharedDataPointer<SynchronizeJob>;

    static Pointer create();

    // The run's work is done by the sync queue, not on a task thread.
    void run() override;
};
