#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiFeature.h"

// The features enabled for the account.
OAPI_LIST(OApiFeaturesList, OApiFeature)

Q_DECLARE_METATYPE(OApiFeaturesList)
