#pragma once

#include "importExport/ImportJobCollection.h"

class FolderManagerImport;

// The imports of the watched folders: they go to the top-level folder
// "Automatically Imported" when the library has one, else to the library,
// and their files are confirmed to the watched-folder importer.
class FolderManagerImportJobCollection : public ImportJobCollection
{
    Q_OBJECT

public:
    FolderManagerImportJobCollection(FolderManagerImport *importer, const QList<ImportJob::Pointer> &jobs,
                                     Filter *filter, DocumentCopyMovePolicy *policy, DataStore *store,
                                     QObject *parent = nullptr);

public slots:
    void addToFilter(const QList<Document::Pointer> &documents, WorkerJob::Pointer job,
                     Filter *filter) override;

private:
    FolderManagerImport *m_importer;
    DataStore *m_store;
};
