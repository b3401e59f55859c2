#pragma once

#include "importExport/ImportExportManager.h"
#include "importExport/MetadataFetcher.h"

#include "common/ThreadGate.h"

#include <QCoreApplication>
#include <QList>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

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
    // Opened on the job's thread, after all it did there: a signal spy is
    // filled on that thread too, and read here without an order the thread
    // sanitizer sees.
    const auto finished = std::make_shared<ThreadGate>();
    const QMetaObject::Connection connection
            = QObject::connect(job.data(), &WorkerJob::finished, [finished] { finished->open(); });
    QElapsedTimer clock;
    clock.start();
    while (!finished->isOpen() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    if (!finished->isOpen())
        return false;
    // The manager's own slot comes queued behind the signal.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return true;
}
