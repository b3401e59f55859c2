#include "openapi/OApiCrashReport.h"

OAPI_RECORD_CODEC(OApiCrashReport, OAPI_CRASH_REPORT_FIELDS)
