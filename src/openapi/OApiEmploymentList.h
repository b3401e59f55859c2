#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEmployment.h"

// The employment history of a profile.
OAPI_LIST(OApiEmploymentList, OApiEmployment)

Q_DECLARE_METATYPE(OApiEmploymentList)
