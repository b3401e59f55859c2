#pragma once

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class FolderMonitor;

// Owns one monitor per watched root folder and hands their file events to
// hooks of a subclass, which also decides which files and folders count.
// A subclass calls removeAllDirectories() in its destructor: the scans ask
// its hooks from their threads until then.
class FolderManager : public QObject
{
    Q_OBJECT

public:
    explicit FolderManager(QObject *parent = nullptr);
    ~FolderManager() override;

    void start();
    bool isStarted() const { return m_started; }
    void addDirectory(const QString &path);
    void removeDirectory(const QString &path);
    void removeAllDirectories();
    QList<FolderMonitor *> monitors() const { return m_monitors; }
    // How long a new file must stay unchanged before it is reported, for
    // every monitor.
    void setSettleTime(int milliseconds);

    // Confirms a reported file to every monitor whose root holds it.
    void verifyFile(const QString &path);

    // Called on the monitors' scan threads: must not touch state that the
    // user-interface thread changes without a lock.
    virtual bool isMonitoredFile(const QFileInfo &info) = 0;
    virtual bool isMonitoredFolder(const QDir &dir) = 0;
    virtual QMap<QString, QDateTime> getFileList(const QString &directory);
    virtual void watcherUpdated(FolderMonitor *monitor);

    // Whether the path is the folder or lies below it, by whole path
    // components: /x/ab is not below /x/a. A final "/" on either is ignored.
    static bool isSameOrBelow(const QString &path, const QString &folder);

protected slots:
    virtual void fileAdded(const QString &path);
    virtual void fileRemoved(const QString &path);
    virtual void fileModified(const QString &path);

private:
    void deleteMonitor(FolderMonitor *monitor);

    QList<FolderMonitor *> m_monitors;
    bool m_started = false;
    int m_settleTimeMs;
};
