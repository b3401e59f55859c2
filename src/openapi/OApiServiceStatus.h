#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiServiceStatusMessage.h"

// An entry of the service status list, wrapping one notice.
// clang-format off
#define OAPI_SERVICE_STATUS_FIELDS(FIELD) \
    FIELD("message", message, Message, Record, OApiServiceStatusMessage, Required)
// clang-format on

class OApiServiceStatus
{
public:
    OAPI_RECORD(OApiServiceStatus, OAPI_SERVICE_STATUS_FIELDS)
};

Q_DECLARE_METATYPE(OApiServiceStatus)
