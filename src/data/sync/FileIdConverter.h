#pragma once

#include "data/DocumentFile.h"
#include "libCorvanta/Uuid.h"
#include "shared/utils/Option.h"

// Turns an attachment's server uuid into its local identity (document id and
// content hash) and back.
class FileIdConverter
{
public:
    virtual ~FileIdConverter() = default;

    virtual Option<DocumentFile::Id> serverToLocalId(const Corvanta::Uuid &uuid) = 0;
    virtual Option<Corvanta::Uuid> localToServerId(const DocumentFile::Id &id) = 0;
};
