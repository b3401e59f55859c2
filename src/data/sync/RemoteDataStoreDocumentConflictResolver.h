#pragma once

#include "data/DocumentConflictResolver.h"

class MergeDataMapper;
class RemoteDataStore;

// The synced store's documents in conflict after a three-way merge, for the
// conflict dialog: the recorded base and server values beside the local
// document, and the values the user chose written back through the
// document's ordinary change path, so the next upload sends them. Lives
// for one round of questions; addresses documents by local id.
class RemoteDataStoreDocumentConflictResolver : public DocumentConflictResolver
{
    Q_OBJECT

public:
    RemoteDataStoreDocumentConflictResolver(RemoteDataStore *store, MergeDataMapper *mapper,
                                            QObject *parent);

    QList<int> documentsWithConflicts() override;
    ConflictData fetchConflictData(int documentId) override;
    int countDocumentsWithConflicts() override;
    void resolveConflict(int documentId, const FieldValues &values) override;

private:
    RemoteDataStore *m_store;
    MergeDataMapper *m_mapper;
};
