#pragma once

#include "openapi/OApiCodec.h"

// The privacy settings of the own profile.
// clang-format off
#define OAPI_PRIVACY_FIELDS(FIELD) \
    FIELD("search_engine_indexable", searchEngineIndexable, SearchEngineIndexable, Bool,   bool,    Required) \
    FIELD("follower_restricted",     followerRestricted,    FollowerRestricted,    Bool,   bool,    Required) \
    FIELD("visibility",              visibility,            Visibility,            String, QString, Required)
// clang-format on

class OApiPrivacy
{
public:
    OAPI_RECORD(OApiPrivacy, OAPI_PRIVACY_FIELDS)
};

Q_DECLARE_METATYPE(OApiPrivacy)
