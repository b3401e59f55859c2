#pragma once

#include <QElapsedTimer>
#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "shared/jobs/WorkerJob.h"

// Walks a folder and collects the entries that acceptFile() takes, for the
// importers and the organiser's search for unused files. Links to folders
// are never followed, so the walk stays inside the folder.
class ScanFolderJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ScanFolderJob>;
    // Absolute path and what acceptFile() attached to it.
    using FileList = QList<QPair<QString, QVariant>>;

    enum RecursionMode { Recursive = 0, NonRecursive = 1 };
    Q_ENUM(RecursionMode)

    ScanFolderJob(const QString &folder, RecursionMode mode);

    QString folder() const { return m_folder; }
    void setEmitResultsOnCancel(bool emitResults) { m_emitResultsOnCancel = emitResults; }

public slots:
    void run() override;

signals:
    void scanningDirectory(QString path);
    void foundFiles(ScanFolderJob::FileList files);
    void foundFiles(QStringList files);

protected:
    // Every entry but "." and ".." is offered; the default takes files.
    virtual bool acceptFile(const QFileInfo &entry, QVariant *data) const;

private:
    void scan(const QString &folder, FileList *found);

    QString m_folder;
    RecursionMode m_mode;
    bool m_emitResultsOnCancel = false;
    QElapsedTimer m_sinceProgress;
};
