#include "importExport/watchFolders/FolderMonitor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "libCorvanta/MacFSEventsWatcher.h"
#include "importExport/watchFolders/FolderManager.h"
#include "importExport/watchFolders/FolderMonitorScanJob.h"
#include "shared/jobs/HandOverOrder.h"

FolderMonitor::FolderMonitor(const QString &directory, FolderManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_watcher(new MacFSEventsWatcher(this))
    , m_scanThread(new QThread(this))
    , m_settleTimer(new QTimer(this))
{
    m_settleTimer->setSingleShot(true);
    connect(m_settleTimer, &QTimer::timeout, this, &FolderMonitor::updateDirectory);
    setDirectory(directory);
}

FolderMonitor::~FolderMonitor()
{
    cancelScan();
    if (m_scanThread->isRunning()) {
        m_scanThread->quit();
        while (!m_scanThread->wait(100)) {
            QCoreApplication::processEvents();
            m_rescanPending = false;
            m_scanThread->quit();
        }
    }
}

void FolderMonitor::cancelScan()
{
    if (m_scanJob) {
        m_scanJob->cancel();
        m_rescanPending = false;
    }
}

void FolderMonitor::setDirectory(const QString &directory)
{
    m_directory = directory;
    const QStringList dirs = m_watcher->dirs();
    for (const QString &dir : dirs)
        m_watcher->removeDir(dir);
    m_watcher->addDir(directory);
    m_knownFiles = m_manager->getFileList(directory);
    m_settling.clear();
    if (m_started) {
        const bool pending = m_rescanPending;
        if (m_scanJob) {
            m_scanJob->cancel();
            // The cancelled scan's end starts the next one.
            m_rescanPending = true;
        } else {
            updateDirectory();
            m_rescanPending = pending;
        }
    }
}

void FolderMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(m_watcher, &MacFSEventsWatcher::directoryChanged, this, &FolderMonitor::updateDirectory);
    updateDirectory();
}

void FolderMonitor::verifyFile(const QString &path)
{
    m_unverifiedFiles.removeAll(path);
    m_manager->watcherUpdated(this);
}

QMap<QString, QDateTime> FolderMonitor::getFileData() const
{
    QMap<QString, QDateTime> files = m_knownFiles;
    for (const QString &path : m_unverifiedFiles)
        files.remove(path);
    return files;
}

void FolderMonitor::updateDirectory()
{
    if (m_scanJob) {
        m_rescanPending = true;
        return;
    }
    m_rescanPending = false;
    m_settleTimer->stop();
    auto *job = new FolderMonitorScanJob(m_directory, ScanFolderJob::Recursive, m_manager);
    m_scanJob = WorkerJob::Pointer(job);
    ++m_scansStarted;
    // Emitted on the scan thread: the destructor waits for that thread, so
    // the monitor outlives these calls.
    connect(
            job, QOverload<ScanFolderJob::FileList>::of(&ScanFolderJob::foundFiles), this,
            [this](const ScanFolderJob::FileList &files) {
                HandOverOrder::call(this, [this, files] { scanCompleted(files); });
            },
            Qt::DirectConnection);
    connect(
            job, &WorkerJob::finished, this,
            [this] { HandOverOrder::call(this, [this] { scanJobFinished(); }); },
            Qt::DirectConnection);
    m_scanThread->start(QThread::InheritPriority);
    job->moveToThread(m_scanThread);
    // The call holds the job until the scan thread is done delivering it:
    // finished() lets this thread drop its own reference while Qt still
    // reads the job on the scan thread.
    const WorkerJob::Pointer running = m_scanJob;
    HandOverOrder::call(job, [running] { running->run(); });
}

void FolderMonitor::scanCompleted(ScanFolderJob::FileList files)
{
    QSet<QString> found;
    QStringList folders;
    for (const ScanFolderJob::FileInfo &file : qAsConst(files)) {
        found.insert(file.info.absoluteFilePath());
        if (file.info.isDir() && !file.info.isSymLink())
            folders.append(file.info.absoluteFilePath());
    }
    // Notices of the system cover one folder each: the folders found are
    // watched from now on, those gone no longer.
    m_watcher->setSubdirectories(m_directory, folders);

    for (const ScanFolderJob::FileInfo &file : qAsConst(files)) {
        if (file.info.isDir())
            continue;
        const QString path = file.info.absoluteFilePath();
        QFileInfo current(path);
        current.refresh();
        const QDateTime modified = current.lastModified();
        if (m_knownFiles.contains(path)) {
            // Told once per change: the known time moves on with the file.
            if (m_knownFiles.value(path) < modified) {
                m_knownFiles.insert(path, modified);
                emit fileModified(path);
            }
            continue;
        }
        SettlingFile &settling = m_settling[path];
        if (!settling.unchangedFor.isValid() || settling.size != current.size()
            || settling.modified != modified) {
            settling.size = current.size();
            settling.modified = modified;
            settling.unchangedFor.start();
        }
        if (settling.unchangedFor.elapsed() < m_settleTimeMs)
            continue;
        m_settling.remove(path);
        m_knownFiles.insert(path, modified);
        m_unverifiedFiles.append(path);
        emit fileAdded(path);
    }

    const QStringList known = m_knownFiles.keys();
    for (const QString &path : known) {
        if (!found.contains(path)) {
            m_knownFiles.remove(path);
            emit fileRemoved(path);
        }
    }
    for (auto it = m_settling.begin(); it != m_settling.end();) {
        if (found.contains(it.key()))
            ++it;
        else
            it = m_settling.erase(it);
    }
    m_manager->watcherUpdated(this);
}

void FolderMonitor::scanJobFinished()
{
    m_scanJob.reset();
    if (m_rescanPending) {
        updateDirectory();
        return;
    }
    // Files still settling are looked at again once they may have settled.
    if (!m_settling.isEmpty()) {
        qint64 wait = m_settleTimeMs;
        for (const SettlingFile &file : qAsConst(m_settling))
            wait = qMin(wait, m_settleTimeMs - file.unchangedFor.elapsed());
        m_settleTimer->start(int(qMax<qint64>(wait, 0)) + 50);
    }
}

#include "moc_FolderMonitor.cpp"
