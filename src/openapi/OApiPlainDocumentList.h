#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiPlainDocument.h"

// The results of a catalogue search.
OAPI_LIST(OApiPlainDocumentList, OApiPlainDocument)

Q_DECLARE_METATYPE(OApiPlainDocumentList)
