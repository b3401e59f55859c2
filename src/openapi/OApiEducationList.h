#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEducation.h"

// The education history of a profile.
OAPI_LIST(OApiEducationList, OApiEducation)

Q_DECLARE_METATYPE(OApiEducationList)
