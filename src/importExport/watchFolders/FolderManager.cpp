#include "importExport/watchFolders/FolderManager.h"

#include "shared/log/ApplicationLog.h"
#include "importExport/watchFolders/FolderMonitor.h"

FolderManager::FolderManager(QObject *parent)
    : QObject(parent)
    , m_settleTimeMs(FolderMonitor::DefaultSettleTimeMs)
{ }

FolderManager::~FolderManager()
{
    removeAllDirectories();
}

void FolderManager::start()
{
    for (FolderMonitor *monitor : qAsConst(m_monitors))
        monitor->start();
    m_started = true;
}

void FolderManager::addDirectory(const QString &path)
{
    auto *monitor = new FolderMonitor(path, this, nullptr);
    monitor->setSettleTime(m_settleTimeMs);
    LOG_VERBOSE << "Connecting signals for" << path << "with" << static_cast<void *>(monitor);
    connect(monitor, &FolderMonitor::fileAdded, this, &FolderManager::fileAdded, Qt::QueuedConnection);
    connect(monitor, &FolderMonitor::fileRemoved, this, &FolderManager::fileRemoved, Qt::QueuedConnection);
    connect(monitor, &FolderMonitor::fileModified, this, &FolderManager::fileModified, Qt::QueuedConnection);
    if (m_started)
        monitor->start();
    m_monitors.append(monitor);
}

void FolderManager::setSettleTime(int milliseconds)
{
    m_settleTimeMs = milliseconds;
    for (FolderMonitor *monitor : qAsConst(m_monitors))
        monitor->setSettleTime(milliseconds);
}

void FolderManager::removeDirectory(const QString &path)
{
    const QList<FolderMonitor *> monitors = m_monitors;
    for (FolderMonitor *monitor : monitors) {
        if (monitor->directory() == path) {
            m_monitors.removeAll(monitor);
            deleteMonitor(monitor);
        }
    }
}

void FolderManager::removeAllDirectories()
{
    const QList<FolderMonitor *> monitors = m_monitors;
    m_monitors.clear();
    for (FolderMonitor *monitor : monitors)
        deleteMonitor(monitor);
}

void FolderManager::deleteMonitor(FolderMonitor *monitor)
{
    disconnect(monitor, nullptr, this, nullptr);
    delete monitor;
}

void FolderManager::verifyFile(const QString &path)
{
    for (FolderMonitor *monitor : qAsConst(m_monitors)) {
        if (isSameOrBelow(path, monitor->directory()))
            monitor->verifyFile(path);
    }
}

QMap<QString, QDateTime> FolderManager::getFileList(const QString &)
{
    return {};
}

void FolderManager::watcherUpdated(FolderMonitor *)
{ }

bool FolderManager::isSameOrBelow(const QString &path, const QString &folder)
{
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString candidate = path;
    while (candidate.size() > 1 && candidate.endsWith(QLatin1Char('/')))
        candidate.chop(1);
    if (candidate == base)
        return true;
    if (base == QLatin1String("/"))
        return candidate.startsWith(base);
    return candidate.startsWith(base + QLatin1Char('/'));
}

void FolderManager::fileAdded(const QString &)
{ }

void FolderManager::fileRemoved(const QString &)
{ }

void FolderManager::fileModified(const QString &)
{ }

#include "moc_FolderManager.cpp"
