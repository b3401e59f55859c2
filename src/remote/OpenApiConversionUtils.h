#pragma once

#include <QStringList>

#include "openapi/OApi1Person.h"
#include "openapi/OApiGroupInvitations.h"
#include "openapi/OApiPerson.h"

// Conversions between the web API's records and the library's values.
namespace OpenApiConversionUtils {

// A person's name parts, given names first and the family name last.
QStringList personApiToLocal(const OApiPerson &person);
QStringList personApi1ToLocal(const OApi1Person &person);
// Both names set: all parts but the last joined by single blanks, and the
// last part. A list without parts gives two empty names.
OApiPerson personLocalToApi(const QStringList &nameParts);

// One invitation per address, in order; the recipients are set even when
// there are no addresses.
OApiGroupInvitations convertStringListToOApiGroupInvitations(const QStringList &addresses);

} // namespace OpenApiConversionUtils
