#pragma once

#include "openapi/OApiCodec.h"

// An author of a catalogue document, by surname and forename.
// clang-format off
#define OAPI_1_PERSON_FIELDS(FIELD) \
    FIELD("surname",  surname,  Surname,  String, QString, Required) \
    FIELD("forename", forename, Forename, String, QString, Required)
// clang-format on

class OApi1Person
{
public:
    OAPI_RECORD(OApi1Person, OAPI_1_PERSON_FIELDS)
};

Q_DECLARE_METATYPE(OApi1Person)
