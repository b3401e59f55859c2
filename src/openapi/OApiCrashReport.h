#pragma once

#include "openapi/OApiCodec.h"

// The answer to a crash-report upload.
// clang-format off
#define OAPI_CRASH_REPORT_FIELDS(FIELD) \
    FIELD("id", id, Id, String, QString, Required)
// clang-format on

class OApiCrashReport
{
public:
    OAPI_RECORD(OApiCrashReport, OAPI_CRASH_REPORT_FIELDS)
};

Q_DECLARE_METATYPE(OApiCrashReport)
