#pragma once

#include "importExport/ScanFolderJob.h"

class ImportExportManager;

// Finds the files of a folder chosen for import: every file whose name one
// of the manager's import plug-ins takes. Folders are never delivered.
class ImportFolderJob : public ScanFolderJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ImportFolderJob>;

    ImportFolderJob(const QString &path, RecursionMode mode, ImportExportManager *manager);

    static Pointer create(const QString &path, RecursionMode mode, ImportExportManager *manager);

protected:
    bool acceptFile(const QFileInfo &entry, QVariant *data) const override;

private:
    ImportExportManager *m_manager;
};
