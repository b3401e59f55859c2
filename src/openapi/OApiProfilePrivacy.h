#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiPrivacy.h"

// The body that carries the privacy settings of the own profile.
// clang-format off
#define OAPI_PROFILE_PRIVACY_FIELDS(FIELD) \
    FIELD("privacy", privacy, Privacy, Record, OApiPrivacy, Required)
// clang-format on

class OApiProfilePrivacy
{
public:
    OAPI_RECORD(OApiProfilePrivacy, OAPI_PROFILE_PRIVACY_FIELDS)
};

Q_DECLARE_METATYPE(OApiProfilePrivacy)
