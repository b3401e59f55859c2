#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "data/Document.h"
#include "importExport/ImportJob.h"
#include "importExport/watchFolders/FolderManager.h"

class DataStore;
class DocumentCopyMovePolicy;
class Folder;
class FolderManagerImportJobCollection;
class ImportExportManager;
class ImportJobCollection;
class MonitoredFiles;

// Imports the new PDFs of the watched folders into the library, once each:
// a file counts as seen (and is stored in the account's watched-folder
// database) once its document is in the library.
class FolderManagerImport : public FolderManager
{
    Q_OBJECT

public:
    // Folder path to state: 2 watched with what lies below it, 0 excluded.
    FolderManagerImport(QMap<QString, QVariant> checkedFolders, ImportExportManager *manager,
                        DataStore *store, DocumentCopyMovePolicy *policy, QObject *parent = nullptr);
    ~FolderManagerImport() override;

    void setCheckedFolders(QMap<QString, QVariant> statuses);
    QMap<QString, QVariant> checkedFolders() const;
    void addCheckedFolder(const QString &path, bool recursive);

    // The top-level folder of the personal library that takes the imports;
    // null when there is none.
    Folder *automaticallyImportedFolder() const;
    void notifyAutomaticallyImported(const QList<Document::Pointer> &documents, WorkerJob::Pointer job);

    bool isMonitoredFile(const QFileInfo &info) override;
    bool isMonitoredFolder(const QDir &dir) override;
    QMap<QString, QDateTime> getFileList(const QString &directory) override;
    void watcherUpdated(FolderMonitor *monitor) override;

    QList<ImportJob::Pointer> importJobs() const { return m_importJobs; }

signals:
    void importJobsStarted(QList<ImportJob::Pointer> jobs);
    void importCollectionCreated(ImportJobCollection *collection);

protected slots:
    void fileAdded(const QString &path) override;

public slots:
    void importExistingDocuments();
    void importError(ImportJob::Error error);
    void importFinished();

private:
    static QString monitorDatabaseName();

    ImportExportManager *m_manager;
    // Read by the monitors' scans on their threads.
    mutable QMutex m_checkedFoldersMutex;
    QMap<QString, QVariant> m_checkedFolders;
    MonitoredFiles *m_monitoredFiles;
    DataStore *m_store;
    QList<ImportJob::Pointer> m_importJobs;
    DocumentCopyMovePolicy *m_policy;
    QPointer<FolderManagerImportJobCollection> m_collection;
};
