#pragma once

#include "data/Document.h"
#include "data/DocumentEnums.h"

// What the files of RemoteDataStore share beside the class itself.
namespace RemoteDataStoreInternal {

// A document of the Zotero web library import: it never goes to the server.
inline bool isZoteroApiImport(const Document::Pointer &document)
{
    return document
            && document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
            == DocumentEnums::ZoteroApiImporter;
}

} // namespace RemoteDataStoreInternal
