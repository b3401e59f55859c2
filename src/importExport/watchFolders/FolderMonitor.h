#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "importExport/ScanFolderJob.h"
#include "shared/jobs/WorkerJob.h"

class FolderManager;
class MacFSEventsWatcher;
class QThread;
class QTimer;

// Watches one root folder: a change anywhere below it starts a scan of the
// whole tree on a thread of the monitor's own, whose result is compared with
// the files known so far. A new file is announced only once its size and
// modification time have stayed the same for the settle time, so that a
// file still being written is not taken half-way.
class FolderMonitor : public QObject
{
    Q_OBJECT

public:
    // Long enough for a download or a save to show progress between scans.
    static const int DefaultSettleTimeMs = 2000;

    FolderMonitor(const QString &directory, FolderManager *manager, QObject *parent = nullptr);
    ~FolderMonitor() override;

    void setDirectory(const QString &directory);
    void start();
    QString directory() const { return m_directory; }
    void verifyFile(const QString &path);
    // The known files without the unconfirmed ones: what is to be stored.
    QMap<QString, QDateTime> getFileData() const;

    void setSettleTime(int milliseconds) { m_settleTimeMs = milliseconds; }
    int settleTime() const { return m_settleTimeMs; }
    MacFSEventsWatcher *watcher() const { return m_watcher; }
    bool isScanning() const { return m_scanJob.data() != nullptr; }
    int scansStarted() const { return m_scansStarted; }

signals:
    void fileAdded(QString path);
    void fileRemoved(QString path);
    void fileModified(QString path);

public slots:
    void updateDirectory();
    void scanCompleted(ScanFolderJob::FileList files);
    void scanJobFinished();

private:
    // A new file seen with this size and time, unchanged since the timer started.
    struct SettlingFile
    {
        qint64 size = -1;
        QDateTime modified;
        QElapsedTimer unchangedFor;
    };

    void cancelScan();

    QString m_directory;
    FolderManager *m_manager;
    MacFSEventsWatcher *m_watcher;
    QThread *m_scanThread;
    QTimer *m_settleTimer;
    WorkerJob::Pointer m_scanJob;
    QMap<QString, QDateTime> m_knownFiles;
    QStringList m_unverifiedFiles;
    QHash<QString, SettlingFile> m_settling;
    int m_settleTimeMs = DefaultSettleTimeMs;
    int m_scansStarted = 0;
    bool m_rescanPending = false;
    bool m_started = false;
};
