#include "openapi/OApiPhoto.h"

OAPI_RECORD_CODEC(OApiPhoto, OAPI_PHOTO_FIELDS)
