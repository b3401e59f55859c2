/*
 * Forwards folder changes from a QFileSystemWatcher and falls back to a timer when a folder cannot
 * be watched. Registered folders and the subfolders given for them go through watch() and
 * unwatch(), which compare against what the system watcher really holds. A notice carries the path
 * of the folder that changed, possibly a subfolder, while a poll reports each registered folder.
 */
#include "libCorvanta/MacFSEventsWatcher.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include "libCorvanta/UtilityLog.h"

MacFSEventsWatcher::MacFSEventsWatcher(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
    , m_pollTimer(new QTimer(this))
{
    m_pollTimer->setInterval(60 * 1000);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &MacFSEventsWatcher::directoryChanged);
    connect(m_pollTimer, &QTimer::timeout, this, &MacFSEventsWatcher::pollTimeout);
}

void MacFSEventsWatcher::addDir(const QString &path)
{
    if (m_dirs.contains(path))
        return;
    m_dirs.append(path);
    // The folder stays registered even if this fails, so polling still covers it.
    watch({path});
}

void MacFSEventsWatcher::removeDir(const QString &path)
{
    if (!m_dirs.removeAll(path))
        return;
    // take() also forgets the subfolders, so registering the folder again starts with none.
    unwatch(QStringList {path} + m_subdirectories.take(path).values());
    if (m_dirs.isEmpty())
        m_pollTimer->stop();
}

QStringList MacFSEventsWatcher::dirs() const
{
    return m_dirs;
}

void MacFSEventsWatcher::setSubdirectories(const QString &dir, const QStringList &folders)
{
    if (!m_dirs.contains(dir))
        return;
    QSet<QString> &current = m_subdirectories[dir];
    const QSet<QString> wanted(folders.cbegin(), folders.cend());
    // Going from {a, b} to {b, c} drops the watch on a here; c is added below, and b too if its
    // watch was lost. Folders that failed earlier are tried again in the same way.
    unwatch((current - wanted).values());
    current = wanted;
    // A folder deleted and made again lost its watch with the old one, and
    // so does the registered folder itself.
    const QStringList directories = m_watcher->directories();
    const QSet<QString> watched(directories.cbegin(), directories.cend());
    QStringList missing;
    if (!watched.contains(dir))
        missing.append(dir);
    for (const QString &folder : wanted) {
        if (!watched.contains(folder))
            missing.append(folder);
    }
    watch(missing);
}

QStringList MacFSEventsWatcher::watchedFolders() const
{
    return m_watcher->directories();
}

bool MacFSEventsWatcher::isPolling() const
{
    return m_pollTimer->isActive();
}

void MacFSEventsWatcher::setPollInterval(int milliseconds)
{
    m_pollTimer->setInterval(milliseconds);
}

int MacFSEventsWatcher::pollInterval() const
{
    return m_pollTimer->interval();
}

void MacFSEventsWatcher::watch(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    const QStringList failed = m_watcher->addPaths(folders);
    if (failed.isEmpty())
        return;
    // Logged once in the watcher's lifetime; later failures still start the timer.
    if (!m_limitLogged) {
        m_limitLogged = true;
        UtilityLog::write(QStringLiteral("Cannot watch %1 folder(s), the first %2 (gone, unreadable or "
                                         "beyond the system's limit of watches); rescanning every "
                                         "%3 s instead")
                                  .arg(failed.size())
                                  .arg(failed.first())
                                  .arg(m_pollTimer->interval() / 1000));
    }
    m_pollTimer->start();
}

// Passes on only paths still watched, since a deleted folder may have lost its watch already.
void MacFSEventsWatcher::unwatch(const QStringList &folders)
{
    QStringList watched;
    const QStringList directories = m_watcher->directories();
    const QSet<QString> current(directories.cbegin(), directories.cend());
    for (const QString &folder : folders) {
        if (current.contains(folder))
            watched.append(folder);
    }
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
}

// Reports every registered folder whether or not it changed, so receivers have to look for
// themselves.
void MacFSEventsWatcher::pollTimeout()
{
    for (const QString &dir : qAsConst(m_dirs))
        emit directoryChanged(dir);
}

#include "moc_MacFSEventsWatcher.cpp"
