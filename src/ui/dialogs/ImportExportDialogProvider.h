#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "data/Document.h"
#include "importExport/ExportJob.h"
#include "importExport/ImportFolderJob.h"
#include "importExport/ImportJob.h"

class FolderManagerImport;
class ImportExportManager;
class QFileDialog;
class QWidget;

// The file and folder dialogs in front of an import/export manager: "Add
// Files", folder imports, adding a watched folder and exporting documents to
// a bibliography file. Remembers the folder last used in file dialogs.
class ImportExportDialogProvider : public QObject
{
    Q_OBJECT

public:
    enum FormatGroup { BibliographyFormats = 1, DocumentFiles = 2 };
    Q_DECLARE_FLAGS(FormatGroups, FormatGroup)
    Q_FLAG(FormatGroups)

    // The manager is not owned.
    ImportExportDialogProvider(ImportExportManager *manager, QObject *parent = nullptr);

    // "Add Files"; format is a plug-in format name whose filter is
    // preselected, or empty. Empty when the user cancels.
    QList<ImportJob::Pointer> showImportDialog(QWidget *parent, FormatGroups groups,
                                               const QString &format = QString());
    QList<ImportJob::Pointer> importFiles(const QStringList &paths, bool acceptAnyFile);

    void setAutoDeleteJobs(bool autoDelete) { m_autoDeleteJobs = autoDelete; }
    bool autoDeleteJobs() const { return m_autoDeleteJobs; }

    void showWatchFolderDialog(FolderManagerImport *importer, QWidget *parent);
    QList<ImportFolderJob::Pointer> showImportFolderDialog(QWidget *parent);
    // The files the scan finds are imported and reported by importStarted.
    QList<ImportFolderJob::Pointer> importFolder(const QString &path, bool recursive);

    // Null when nothing is exported: cancelled, overwrite refused, or no
    // export plug-in takes the name.
    ExportJob::Pointer showExportDialog(QWidget *parent, const QList<Document::Pointer> &documents);

    ImportExportManager *importExportManager() const { return m_manager; }
    QStringList selectedFiles() const { return m_selectedFiles; }

signals:
    void importStarted(const QList<ImportJob::Pointer> &jobs);

public slots:
    // Files a folder scan found: only those a plug-in other than the
    // catch-all one takes are imported.
    void folderImportFilesFound(const QStringList &filePaths);
    void saveSelectedFiles();

private:
    ImportExportManager *m_manager;
    bool m_autoDeleteJobs = true;
    QPointer<QFileDialog> m_fileDialog;
    QStringList m_selectedFiles;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ImportExportDialogProvider::FormatGroups)
