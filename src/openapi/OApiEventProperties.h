#pragma once

#include "openapi/OApiCodec.h"

// The attribute values of a usage event, as texts by attribute name.
OAPI_MAP(OApiEventProperties, QString)

Q_DECLARE_METATYPE(OApiEventProperties)
