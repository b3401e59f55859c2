#include "importExport/FolderManagerImportJobCollection.h"

#include "data/DataStore.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "importExport/FolderManagerImport.h"

FolderManagerImportJobCollection::FolderManagerImportJobCollection(
        FolderManagerImport *importer, const QList<ImportJob::Pointer> &jobs, Filter *filter,
        DocumentCopyMovePolicy *policy, DataStore *store, QObject *parent)
    : ImportJobCollection(jobs, filter, policy, store, parent)
    , m_importer(importer)
    , m_store(store)
{
    // The watched-folder database marks a file seen only once its document
    // is filed: a file cut short is imported again at the next start.
    setJournaled(false);
}

void FolderManagerImportJobCollection::addToFilter(const QList<Document::Pointer> &documents,
                                                   WorkerJob::Pointer job, Filter *)
{
    Group *group = m_store->groupFromId(0);
    if (Folder *folder = m_importer->automaticallyImportedFolder())
        ImportJobCollection::addToFilter(documents, job, folder);
    else if (group)
        ImportJobCollection::addToFilter(documents, job, group);
    m_importer->notifyAutomaticallyImported(documents, job);
}

#include "moc_FolderManagerImportJobCollection.cpp"
