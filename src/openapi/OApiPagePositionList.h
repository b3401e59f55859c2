#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiPagePosition.h"

// The rectangles of an annotation.
OAPI_LIST(OApiPagePositionList, OApiPagePosition)

Q_DECLARE_METATYPE(OApiPagePositionList)
