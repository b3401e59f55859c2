#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEventOrigin.h"
#include "openapi/OApiEventProperties.h"

// One usage event as it is uploaded.
// clang-format off
#define OAPI_EVENT_FIELDS(FIELD) \
    FIELD("origin",          origin,         Origin,         Record, OApiEventOrigin,     Required) \
    FIELD("name",            name,           Name,           String, QString,             Required) \
    FIELD("timestamp",       timestamp,      Timestamp,      UInt64, quint64,             Required) \
    FIELD("session_id",      sessionId,      SessionId,      String, QString,             Required) \
    FIELD("properties",      properties,     Properties,     Map,    OApiEventProperties, Required) \
    FIELD("sequence_number", sequenceNumber, SequenceNumber, UInt,   uint,                Required) \
    FIELD("sent_at",         sentAt,         SentAt,         UInt64, quint64,             Required)
// clang-format on

class OApiEvent
{
public:
    OAPI_RECORD(OApiEvent, OAPI_EVENT_FIELDS)
};

Q_DECLARE_METATYPE(OApiEvent)
