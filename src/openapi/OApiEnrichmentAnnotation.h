#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEnrichmentRegion.h"

// One node of the enrichment tree of a PDF file (an outline item, table,
// figure or named entity), with the nodes below it.
// clang-format off
#define OAPI_ENRICHMENT_ANNOTATION_FIELDS(FIELD) \
    FIELD("description", description, Description, String, QString,       Optional) \
    FIELD("positions",   positions,   Positions,   List,   PositionsList, Optional) \
    FIELD("uri",         uri,         Uri,         String, QString,       Optional) \
    FIELD("id",          id,          Id,          Int,    int,           Required) \
    FIELD("normalized",  normalized,  Normalized,  String, QString,       Optional) \
    FIELD("type",        type,        Type,        String, QString,       Required) \
    FIELD("classLabel",  classlabel,  Classlabel,  String, QString,       Optional) \
    FIELD("label",       label,       Label,       String, QString,       Optional) \
    FIELD("data",        data,        Data,        String, QString,       Optional) \
    FIELD("children",    children,    Children,    List,   ChildrenList,  Optional)
// clang-format on

class OApiEnrichmentAnnotation
{
public:
    OAPI_LIST(PositionsList, OApiEnrichmentRegion)
    OAPI_LIST(ChildrenList, OApiEnrichmentAnnotation)

    OAPI_RECORD(OApiEnrichmentAnnotation, OAPI_ENRICHMENT_ANNOTATION_FIELDS)
};

Q_DECLARE_METATYPE(OApiEnrichmentAnnotation)
