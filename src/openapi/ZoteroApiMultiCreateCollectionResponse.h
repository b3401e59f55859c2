#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiMultiCreateCollectionSuccessfulList.h"
#include "openapi/ZoteroApiMultiCreateFailedList.h"
#include "openapi/ZoteroApiMultiCreateSuccessList.h"
#include "openapi/ZoteroApiMultiCreateUnchangedList.h"

// The answer to a write of several collections: for each collection sent,
// whether it was stored, left unchanged or refused.
// clang-format off
#define ZOTERO_API_MULTI_CREATE_COLLECTION_RESPONSE_FIELDS(FIELD) \
    FIELD("successful", successful, Successful, Map, ZoteroApiMultiCreateCollectionSuccessfulList, Required) \
    FIELD("failed",     failed,     Failed,     Map, ZoteroApiMultiCreateFailedList,               Required) \
    FIELD("unchanged",  unchanged,  Unchanged,  Map, ZoteroApiMultiCreateUnchangedList,            Required) \
    FIELD("success",    success,    Success,    Map, ZoteroApiMultiCreateSuccessList,              Required)
// clang-format on

class ZoteroApiMultiCreateCollectionResponse
{
public:
    OAPI_RECORD(ZoteroApiMultiCreateCollectionResponse,
                ZOTERO_API_MULTI_CREATE_COLLECTION_RESPONSE_FIELDS)
};

Q_DECLARE_METATYPE(ZoteroApiMultiCreateCollectionResponse)
