#pragma once

#include "openapi/OApiCodec.h"

// A person named in a document's bibliographic data: an author, editor or
// translator.
// clang-format off
#define OAPI_PERSON_FIELDS(FIELD) \
    FIELD("first_name", firstName, FirstName, String, QString, Optional) \
    FIELD("last_name",  lastName,  LastName,  String, QString, Required)
// clang-format on

class OApiPerson
{
public:
    OAPI_RECORD(OApiPerson, OAPI_PERSON_FIELDS)
};

Q_DECLARE_METATYPE(OApiPerson)
