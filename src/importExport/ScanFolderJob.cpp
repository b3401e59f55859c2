/*
 * Walks a folder depth-first on behalf of subclasses, which decide through acceptFile() what is
 * collected. run() starts the timer, gathers the whole list through importableContents(), then
 * emits it twice, as entries with their data and as plain absolute paths. Cancelling ends the walk
 * early with a partial list, which is emitted only if that was asked for; finished() follows
 * either way.
 */
#include "importExport/ScanFolderJob.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "libCorvanta/FileSystemUtils.h"

ScanFolderJob::ScanFolderJob(const QString &directory, RecursionMode mode)
    : m_directory(directory)
    , m_recursive(mode == Recursive)
{
    // A queued connection can carry the list to another thread only once its type is registered.
    qRegisterMetaType<ScanFolderJob::FileList>("ScanFolderJob::FileList");
    setProgress(0, 0);
}

QString ScanFolderJob::progressMessage() const
{
    return QCoreApplication::translate("ScanFolderJob", "Searching For Files to Import - Scanned %1 Folders")
            .arg(m_foldersScanned.load());
}

void ScanFolderJob::setEmitResultsOnCancel(bool emitResults)
{
    m_emitResultsOnCancel.store(emitResults);
}

bool ScanFolderJob::emitResultsOnCancel() const
{
    return m_emitResultsOnCancel.load();
}

int ScanFolderJob::foldersScanned() const
{
    return m_foldersScanned.load();
}

void ScanFolderJob::run()
{
    m_timer.start();
    const FileList files = importableContents(m_directory, m_recursive);
    QStringList paths;
    paths.reserve(files.size());
    for (const FileInfo &file : qAsConst(files))
        paths.append(file.info.absoluteFilePath());
    m_totalTime += m_timer.elapsed();

    // Read once, so a cancel arriving during the signals cannot alter the outcome.
    const bool canceled = isCanceled();
    if (!canceled || emitResultsOnCancel()) {
        emit foundFiles(files);
        emit foundFiles(paths);
    }
    if (canceled)
        qWarning() << "ScanFolderJob in" << m_directory << "canceled after" << m_totalTime << "ms";
    emit finished();
}

ScanFolderJob::FileList ScanFolderJob::importableContents(const QString &path, bool recursive)
{
    FileList found;
    if (isCanceled())
        return found;
    ++m_foldersScanned;
    emit scanningDirectory(path);
    // The timer is invalid when this is called without run().
    if (m_timer.isValid() && m_timer.elapsed() > 500) {
        // Views read the message again, which carries the folder count.
        emit progressChanged(completedSteps(), totalSteps());
        // Restarting returns the time so far, so run() adds just the remainder: 600, 700, then 200
        // ms gives 1500.
        m_totalTime += m_timer.restart();
    }

    QDir dir = FileSystemUtils::createDir(path);
    dir.setFilter(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (isCanceled())
            return found;
        FileInfo file {entry, QVariant()};
        // Folders are offered too, and an accepted one is still walked, its contents following it.
        if (acceptFile(entry, &file.data))
            found.append(file);
        if (recursive && entry.isDir() && !entry.isSymLink())
            found += importableContents(entry.absoluteFilePath(), true);
    }
    return found;
}

#include "moc_ScanFolderJob.cpp"
