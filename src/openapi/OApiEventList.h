#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEvent.h"

// The body of one upload of usage events.
OAPI_LIST(OApiEventList, OApiEvent)

Q_DECLARE_METATYPE(OApiEventList)
