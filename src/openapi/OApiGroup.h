#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDisciplinesList.h"
#include "openapi/OApiPhoto.h"
#include "openapi/OApiTagsList.h"

// The web API's record of one group, a library shared between its members.
// clang-format off
#define OAPI_GROUP_FIELDS(FIELD) \
    FIELD("member_count",      memberCount,     MemberCount,     Int,    int,                 Optional) \
    FIELD("name",              name,            Name,            String, QString,             Required) \
    FIELD("disciplines",       disciplines,     Disciplines,     List,   OApiDisciplinesList, Optional) \
    FIELD("created",           created,         Created,         String, QString,             Optional) \
    FIELD("webpage",           webpage,         Webpage,         String, QString,             Optional) \
    FIELD("photo",             photo,           Photo,           Record, OApiPhoto,           Optional) \
    FIELD("member_limit",      memberLimit,     MemberLimit,     Int,    int,                 Optional) \
    FIELD("tags",              tags,            Tags,            List,   OApiTagsList,        Optional) \
    FIELD("access_level",      accessLevel,     AccessLevel,     String, QString,             Required) \
    FIELD("link",              link,            Link,            String, QString,             Optional) \
    FIELD("url_slug",          urlSlug,         UrlSlug,         String, QString,             Optional) \
    FIELD("role",              role,            Role,            String, QString,             Optional) \
    FIELD("owning_profile_id", owningProfileId, OwningProfileId, String, QString,             Optional) \
    FIELD("id",                id,              Id,              String, QString,             Optional) \
    FIELD("description",       description,     Description,     String, QString,             Optional)
// clang-format on

class OApiGroup
{
public:
    OAPI_RECORD(OApiGroup, OAPI_GROUP_FIELDS)
};

Q_DECLARE_METATYPE(OApiGroup)
