#pragma once

#include <QHash>
#include <QString>

#include "remote/RemoteDocument.h"

// The document side of a fake web service, as far as the fake file storage
// needs it: the server's documents by server uuid and a change counter that
// every change on the server advances.
class FakeDocumentsStorage
{
public:
    // Stored under its server uuid, in place of any document there.
    void addDocument(const RemoteDocument &document);
    bool hasDocument(const QString &serverUuid) const { return m_documents.contains(serverUuid); }
    // An empty record when the uuid is not stored.
    RemoteDocument document(const QString &serverUuid) const
    {
        return m_documents.value(serverUuid);
    }
    int documentCount() const { return m_documents.size(); }

    qint64 changeCounter() const { return m_changeCounter; }
    // Advances the counter and stamps the stored document with the new value;
    // returns it. Nothing happens for a uuid that is not stored.
    qint64 recordChange(const QString &serverUuid);

private:
    QHash<QString, RemoteDocument> m_documents;
    qint64 m_changeCounter = 0;
};
