#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSet>
#include <QString>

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
    // The step's key ("GetFolders"); empty for a number that has none.
    static QString actionName(Action action);

    // Chooses the progress texts for the steps now under way.
    void setCurrentActions(const QSet<SynchronizeJob::Action> &actions);
    QString progressMessage() const override;

    void setCurrentActionProgress(int completed, int total);
    void incrementCurrentActionProgress(int count);
    int currentActionCompleted() const { return m_currentActionCompleted; }
    int currentActionTotal() const { return m_currentActionTotal; }
    // Bytes of the file being transferred; the total is not kept.
    void setDataFetched(qint64 fetched, qint64 total);
    void setDataSent(qint64 sent, qint64 total);
    // Fills the "%1" of the next step's text.
    void setSuffixTextProgress(const QString &suffix);
    void syncFinished();

    // The run's work is done by the sync queue, not on a task thread.
    void run() override;

private:
    void emitProgressChanged();

    QString m_text;
    QString m_progressTemplate;
    QString m_sizeText;
    int m_currentActionCompleted = 0;
    int m_currentActionTotal = 0;
    qint64 m_sizeThreshold = 0;
    qint64 m_dataFetched = 0;
    qint64 m_dataSent = 0;
    bool m_countsSentData = false;
    QString m_suffixText;
};

Q_DECLARE_METATYPE(SynchronizeJob::Pointer)
