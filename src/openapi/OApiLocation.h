#pragma once

#include "openapi/OApiCodec.h"

// The location of a user's profile: a place name with its coordinates.
// clang-format off
#define OAPI_LOCATION_FIELDS(FIELD) \
    FIELD("latitude",  latitude,  Latitude,  Double, double,  Optional) \
    FIELD("name",      name,      Name,      String, QString, Optional) \
    FIELD("longitude", longitude, Longitude, Double, double,  Optional)
// clang-format on

class OApiLocation
{
public:
    OAPI_RECORD(OApiLocation, OAPI_LOCATION_FIELDS)
};

Q_DECLARE_METATYPE(OApiLocation)
