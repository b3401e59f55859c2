#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDocumentStatsEntry.h"

// Reader statistics of a catalogue document.
// clang-format off
#define OAPI_DOCUMENT_STATS_FIELDS(FIELD) \
    FIELD("discipline",      discipline,     Discipline,     Map, OApiDocumentStatsEntry, Optional) \
    FIELD("country",         country,        Country,        Map, OApiDocumentStatsEntry, Optional) \
    FIELD("academic_status", academicStatus, AcademicStatus, Map, OApiDocumentStatsEntry, Optional) \
    FIELD("readers",         readers,        Readers,        Int, int,                    Required)
// clang-format on

class OApiDocumentStats
{
public:
    OAPI_RECORD(OApiDocumentStats, OAPI_DOCUMENT_STATS_FIELDS)
};

Q_DECLARE_METATYPE(OApiDocumentStats)
