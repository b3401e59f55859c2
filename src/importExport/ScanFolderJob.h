#pragma once

#include <QElapsedTimer>
#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "shared/jobs/WorkerJob.h"

// Walks a folder and collects the entries that acceptFile() takes, for the
// importers, the watched folders and the organiser's search for unused
// files. Links to folders are never followed, so the walk stays inside the
// folder and cannot loop.
class ScanFolderJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ScanFolderJob>;

    // An accepted entry and what acceptFile() attached to it (null if nothing).
    struct FileInfo
    {
        QFileInfo info;
        QVariant data;
    };
    // In the order found.
    using FileList = QVector<FileInfo>;

    enum RecursionMode { Recursive = 0, NonRecursive = 1 };
    Q_ENUM(RecursionMode)

    ScanFolderJob(const QString &directory, RecursionMode mode);

    QString progressMessage() const override;

    QString directory() const { return m_directory; }
    void setEmitResultsOnCancel(bool emitResults);
    bool emitResultsOnCancel() const;
    int foldersScanned() const;

public slots:
    void run() override;

    // Walks one folder (and, when recursive, the folders below it through
    // this same call, so an override applies at every level).
    virtual ScanFolderJob::FileList importableContents(const QString &path, bool recursive);

signals:
    void scanningDirectory(QString path);
    void foundFiles(ScanFolderJob::FileList files);
    void foundFiles(QStringList files);

protected:
    virtual bool acceptFile(const QFileInfo &entry, QVariant *data) const = 0;

private:
    QString m_directory;
    bool m_recursive;
    std::atomic<int> m_foldersScanned {0};
    std::atomic<bool> m_emitResultsOnCancel {false};
    QElapsedTimer m_timer;
    qint64 m_totalTime = 0;
};

Q_DECLARE_METATYPE(ScanFolderJob::FileList)
