#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiServiceStatus.h"

// The service status notices.
OAPI_LIST(OApiServiceStatusList, OApiServiceStatus)

Q_DECLARE_METATYPE(OApiServiceStatusList)
