#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiAnnotationResult.h"

// A page of annotations.
OAPI_LIST(OApiAnnotationsListResult, OApiAnnotationResult)

Q_DECLARE_METATYPE(OApiAnnotationsListResult)
