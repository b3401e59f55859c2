/*
 * Translates attachment ids by two different routes: a mapper lookup from server to local, and a
 * scan of the document's attachments from local to server. Either dependency may be null, which
 * gives an unset result for its direction.
 */
#include "data/sync/FileIdConverterImpl.h"

#include "data/DocumentMapper.h"
#include "data/RemoteDataStore.h"

FileIdConverterImpl::FileIdConverterImpl(RemoteDataStore *store, DocumentMapper *documentMapper)
    : m_store(store)
    , m_documentMapper(documentMapper)
{ }

Option<DocumentFile::Id> FileIdConverterImpl::serverToLocalId(const Corvanta::Uuid &uuid)
{
    if (!m_documentMapper)
        return Option<DocumentFile::Id>();
    return m_documentMapper->findFileIdByRemoteId(uuid);
}

Option<Corvanta::Uuid> FileIdConverterImpl::localToServerId(const DocumentFile::Id &id)
{
    const Document::Pointer document
            = m_store ? m_store->documentFromId(id.documentId) : Document::Pointer();
    if (!document)
        return Option<Corvanta::Uuid>();
    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        // A match without a server uuid is passed over, so a later attachment with the same hash
        // can still supply one.
        if (file.hash() == id.hash && !file.remoteFileUuid().isEmpty())
            return Corvanta::Uuid::fromString(file.remoteFileUuid());
    }
    return Option<Corvanta::Uuid>();
}
