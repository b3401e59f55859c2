#pragma once

#include <QString>

#include "data/Document.h"

// Documents by their server uuid, as the sync steps see the library.
class DocumentRemoteIdMapper
{
public:
    virtual ~DocumentRemoteIdMapper() = default;

    // Empty when the document has none.
    virtual QString remoteUuidFromDocument(Document::Pointer document) const = 0;
    // Null when no library document has that uuid.
    virtual Document::Pointer documentFromRemoteUuid(QString remoteUuid) const = 0;
    virtual bool isDocumentSynced(Document::Pointer document) const = 0;
};
