#pragma once

#include <cstddef>

#include "shared/jobs/WorkerJob.h"

class UpdateDownloader;

// Mirrors an update download in the status bar's job tracker: its progress,
// its end, and the tracker's cancel button. The downloader does the work on
// the GUI thread, so the job never runs.
class UpdateJob : public WorkerJob
{
    Q_OBJECT

public:
    explicit UpdateJob(UpdateDownloader *downloader);

    static WorkerJob::Pointer create(UpdateDownloader *downloader);

    QString progressMessage() const override;

public slots:
    void updateProgressChanged(size_t downloaded, size_t total);
    void run() override;

private slots:
    void finishOnce();

private:
    bool m_finished = false;
    size_t m_downloadedBytes = 0;
    size_t m_totalBytes = 0;
};
