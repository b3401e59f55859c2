#pragma once

#include "openapi/OApiCodec.h"

// The tags of a group.
OAPI_LIST(OApiTagsList, QString)

Q_DECLARE_METATYPE(OApiTagsList)
