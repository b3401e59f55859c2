#include "remote/FakeDocumentsStorage.h"

void FakeDocumentsStorage::addDocument(const RemoteDocument &document)
{
    m_documents.insert(document.remoteUuid, document);
}

qint64 FakeDocumentsStorage::recordChange(const QString &serverUuid)
{
    const auto it = m_documents.find(serverUuid);
    if (it == m_documents.end())
        return m_changeCounter;
    it->version = ++m_changeCounter;
    return m_changeCounter;
}
