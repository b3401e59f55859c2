#pragma once

#include "openapi/OApiCodec.h"

// The web API's record of one folder: the bodies that create (POST) and modify
// (PATCH) a folder, and the folder in the answers.
// clang-format off
#define OAPI_FOLDER_FIELDS(FIELD) \
    FIELD("name",        name,       Name,       String, QString, Required) \
    FIELD("created",     created,    Created,    String, QString, Optional) \
    FIELD("modified",    modified,   Modified,   String, QString, Optional) \
    FIELD("parent_id",   parentId,   ParentId,   String, QString, Optional) \
    FIELD("client_data", clientData, ClientData, String, QString, Required) \
    FIELD("group_id",    groupId,    GroupId,    String, QString, Optional) \
    FIELD("id",          id,         Id,         String, QString, Required)
// clang-format on

class OApiFolder
{
public:
    OAPI_RECORD(OApiFolder, OAPI_FOLDER_FIELDS)
};

Q_DECLARE_METATYPE(OApiFolder)
