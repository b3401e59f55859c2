#pragma once

#include "openapi/OApiCodec.h"

// One breakdown of reader statistics: counts by name, in key order.
OAPI_MAP(OApiDocumentStatsEntry, int)

Q_DECLARE_METATYPE(OApiDocumentStatsEntry)
