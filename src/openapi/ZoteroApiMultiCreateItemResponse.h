#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiMultiCreateFailedList.h"
#include "openapi/ZoteroApiMultiCreateItemSuccessfulList.h"
#include "openapi/ZoteroApiMultiCreateSuccessList.h"
#include "openapi/ZoteroApiMultiCreateUnchangedList.h"

// The answer to a write of several items: for each item sent, whether it was
// stored, left unchanged or refused.
// clang-format off
#define ZOTERO_API_MULTI_CREATE_ITEM_RESPONSE_FIELDS(FIELD) \
    FIELD("successful", successful, Successful, Map, ZoteroApiMultiCreateItemSuccessfulList, Required) \
    FIELD("failed",     failed,     Failed,     Map, ZoteroApiMultiCreateFailedList,         Required) \
    FIELD("unchanged",  unchanged,  Unchanged,  Map, ZoteroApiMultiCreateUnchangedList,      Required) \
    FIELD("success",    success,    Success,    Map, ZoteroApiMultiCreateSuccessList,        Required)
// clang-format on

class ZoteroApiMultiCreateItemResponse
{
public:
    OAPI_RECORD(ZoteroApiMultiCreateItemResponse, ZOTERO_API_MULTI_CREATE_ITEM_RESPONSE_FIELDS)
};

Q_DECLARE_METATYPE(ZoteroApiMultiCreateItemResponse)
