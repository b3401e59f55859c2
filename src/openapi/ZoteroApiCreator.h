#pragma once

#include "openapi/OApiCodec.h"

// One person of a Zotero item's "creators", with the role in which the person
// created it; a creator-type listing fills the role alone. An organisation
// comes as one "name" instead of the two name parts.
// clang-format off
#define ZOTERO_API_CREATOR_FIELDS(FIELD) \
    FIELD("lastName",    lastname,    Lastname,    String, QString, Optional) \
    FIELD("creatorType", creatortype, Creatortype, String, QString, Required) \
    FIELD("firstName",   firstname,   Firstname,   String, QString, Optional) \
    FIELD("name",        name,        Name,        String, QString, Optional)
// clang-format on

class ZoteroApiCreator
{
public:
    OAPI_RECORD(ZoteroApiCreator, ZOTERO_API_CREATOR_FIELDS)
};
