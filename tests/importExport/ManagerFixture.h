#pragma once

#include "importExport/ImportExportManager.h"
#include "importExport/MetadataFetcher.h"

#include <QCoreApplication>
#include <QList>
#include <QSignalSpy>
#include <QtTest>

// A metadata fetcher that writes down every batch the manager hands it.
class RecordingMetadataFetcher : public MetadataFetcher
{
public:
    void setOverwriteConfirmedFields(bool overwrite) override { Q_UNUSED(overwrite) }
    void cancel() override { }
    void process(const QList<Document::Pointer> &documents) override { batches.append(documents); }

    QList<QList<Document::Pointer>> batches;
};

// True once the job has finished and the manager has taken it off its table
// of running jobs.
inline bool waitForManagedJob(const ImportJob::Pointer &job, int timeoutMs = 10000)
{
    QSignalSpy finished(job.data(), &WorkerJob::finished);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!finished.isEmpty())
            break;
    }
    if (finished.isEmpty())
        return false;
    // The manager's own slot comes queued behind the signal.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return true;
}
