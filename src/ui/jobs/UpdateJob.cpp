#include "ui/jobs/UpdateJob.h"

#include "shared/application/CorvantaLocale.h"
#include "updateDownloader/UpdateDownloader.h"

UpdateJob::UpdateJob(UpdateDownloader *downloader)
{
    connect(downloader, &UpdateDownloader::downloadProgress, this,
            &UpdateJob::updateProgressChanged);
    connect(downloader, &UpdateDownloader::downloadCompleted, this, &UpdateJob::finishOnce);
    connect(downloader, &UpdateDownloader::downloadCanceled, this, &UpdateJob::finishOnce);
    // A failed download is over too; left running, the job would stay in the
    // status bar for good.
    connect(downloader, &UpdateDownloader::downloadFailed, this, &UpdateJob::finishOnce);
    connect(this, &WorkerJob::canceled, downloader, &UpdateDownloader::cancelUpdate);
}

WorkerJob::Pointer UpdateJob::create(UpdateDownloader *downloader)
{
    return WorkerJob::Pointer(new UpdateJob(downloader));
}

QString UpdateJob::progressMessage() const
{
    if (m_totalBytes == 0)
        return tr("Downloading updates");
    return tr("Downloading updates - %1 of %2 completed")
            .arg(CorvantaLocale::formatByteSize(m_downloadedBytes, 1),
                 CorvantaLocale::formatByteSize(m_totalBytes, 1));
}

void UpdateJob::updateProgressChanged(size_t downloaded, size_t total)
{
    m_downloadedBytes = downloaded;
    m_totalBytes = total;
    setProgress(int(downloaded), int(total));
}

void UpdateJob::run() { }

void UpdateJob::finishOnce()
{
    // Each failing file reports a failure; the tracker is told of one end.
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

#include "moc_UpdateJob.cpp"
