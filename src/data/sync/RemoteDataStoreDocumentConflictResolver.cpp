/*
 * Joins two sources for each conflict: the mapper holds the recorded base and clashing values, the
 * store holds the live document. Fetching combines both for one local id; resolving writes to the
 * document first and then clears the mapper's conflict rows.
 */
#include "RemoteDataStoreDocumentConflictResolver.h"

#include "data/MergeDataMapper.h"
#include "data/RemoteDataStore.h"

RemoteDataStoreDocumentConflictResolver::RemoteDataStoreDocumentConflictResolver(
        RemoteDataStore *store, MergeDataMapper *mapper, QObject *parent)
    : DocumentConflictResolver(parent)
    , m_store(store)
    , m_mapper(mapper)
{ }

QList<int> RemoteDataStoreDocumentConflictResolver::documentsWithConflicts()
{
    return m_mapper->documentsWithConflicts();
}

DocumentConflictResolver::ConflictData
RemoteDataStoreDocumentConflictResolver::fetchConflictData(int documentId)
{
    ConflictData data;
    data.baseValues = m_mapper->fetchBaseValues(documentId);
    data.clashingValues = m_mapper->fetchConflictValues(documentId);
    // For an id the store does not know, currentFields stays as constructed while the recorded
    // values are still returned.
    if (const Document::Pointer document = m_store->documentFromId(documentId))
        data.currentFields = document->fields();
    return data;
}

int RemoteDataStoreDocumentConflictResolver::countDocumentsWithConflicts()
{
    return m_mapper->documentsWithConflicts().size();
}

void RemoteDataStoreDocumentConflictResolver::resolveConflict(int documentId,
                                                              const FieldValues &values)
{
    const Document::Pointer document = m_store->documentFromId(documentId);
    // The store lists only its own documents; an unknown id keeps its rows.
    if (!document)
        return;
    for (const auto &value : values)
        document->setFieldValue(value.first, value.second);
    // Cleared last, once the chosen values are in the document. With an empty list the document
    // keeps its own values and the rows are cleared all the same.
    m_mapper->clearConflictValues(documentId);
}

#include "moc_RemoteDataStoreDocumentConflictResolver.cpp"
