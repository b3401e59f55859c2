#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// Tells of changes anywhere below the registered folders. The system's
// notices cover one folder each and not its subfolders, so every folder
// below a registered one is watched as well; the owner hands over the
// folders its walks find. Where a folder cannot be watched (the system's
// limit of watches), the registered folders are reported as changed at a
// fixed interval instead, so nothing goes unseen for long.
class MacFSEventsWatcher : public QObject
{
    Q_OBJECT

public:
    explicit MacFSEventsWatcher(QObject *parent = nullptr);

    void addDir(const QString &path);
    void removeDir(const QString &path);
    // The registered folders.
    QStringList dirs() const;

    // The folders below a registered one to watch from now on, replacing
    // those given before; links to folders are the owner's to leave out.
    void setSubdirectories(const QString &dir, const QStringList &folders);
    // Every folder watched, registered ones included.
    QStringList watchedFolders() const;

    // Whether some folder could not be watched and changes are polled.
    bool isPolling() const;
    void setPollInterval(int milliseconds);
    int pollInterval() const;

signals:
    void directoryChanged(QString path);

private:
    void watch(const QStringList &folders);
    void unwatch(const QStringList &folders);
    void pollTimeout();

    QFileSystemWatcher *m_watcher;
    QTimer *m_pollTimer;
    QStringList m_dirs;
    QHash<QString, QSet<QString>> m_subdirectories;
    bool m_limitLogged = false;
};
