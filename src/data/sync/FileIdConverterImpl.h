#pragma once

#include "data/sync/FileIdConverter.h"

class DocumentMapper;
class RemoteDataStore;

// File ids from the synced store: server to local through the attachment
// table, local to server from the in-memory document's attachments.
class FileIdConverterImpl : public FileIdConverter
{
public:
    FileIdConverterImpl(RemoteDataStore *store, DocumentMapper *documentMapper);

    Option<DocumentFile::Id> serverToLocalId(const Corvanta::Uuid &uuid) override;
    // Unset for a document the store does not hold, or when no attachment
    // of that hash has reached the server.
    Option<Corvanta::Uuid> localToServerId(const DocumentFile::Id &id) override;

private:
    RemoteDataStore *m_store;
    DocumentMapper *m_documentMapper;
};
