#pragma once

#include "openapi/OApiCodec.h"

// One service status notice (planned maintenance, an outage).
// clang-format off
#define OAPI_SERVICE_STATUS_MESSAGE_FIELDS(FIELD) \
    FIELD("link",       link,      Link,      String, QString, Optional) \
    FIELD("start_time", startTime, StartTime, String, QString, Required) \
    FIELD("plain_text", plainText, PlainText, String, QString, Required) \
    FIELD("end_time",   endTime,   EndTime,   String, QString, Required) \
    FIELD("severity",   severity,  Severity,  String, QString, Required)
// clang-format on

class OApiServiceStatusMessage
{
public:
    OAPI_RECORD(OApiServiceStatusMessage, OAPI_SERVICE_STATUS_MESSAGE_FIELDS)
};

Q_DECLARE_METATYPE(OApiServiceStatusMessage)
