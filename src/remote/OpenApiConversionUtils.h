#pragma once

#include <QStringList>

#include "openapi/OApi1Person.h"
#include "openapi/OApiGroupInvitations.h"
#include "openapi/OApiPerson.h"
// Groups and profiles
#include "data/CorvantaWebProfile.h"
#include "data/SyncedFilter.h"
#include "openapi/OApiGroup.h"
#include "openapi/OApiProfile.h"
#include "openapi/OApiProfileAmendment.h"
#include "remote/RemoteGroup.h"
// Annotations
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationUpdate.h"
#include "openapi/OApiColor.h"
#include "remote/RemoteAnnotation.h"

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

// Groups and profiles.
// A shared group's record; its SharedGroup is the pooled one of the group's
// id, updated in place, so every conversion of one group yields one object.
RemoteGroup convertOApiGroupToRemoteGroup(const OApiGroup &apiGroup,
                                          CorvantaWebProfile::Pointer ownerProfile);
// The personal library's record, owned by the profile's user.
RemoteGroup createPersonalRemoteGroup(CorvantaWebProfile::Pointer profile);
// The body of a group create or change; an empty owner is the signed-in user.
OApiGroup convertRemoteGroupToOApiGroup(const RemoteGroup &remoteGroup);
// A null string for an unknown access type.
QString convertAccessLevelToString(SyncedFilter::AccessType accessType);
// Both sync policies unset when the profile carries no client data.
CorvantaWebProfile::Pointer convertOApiProfileToLocal(const OApiProfile &apiProfile);
// The names (when set) and the two sync policies as client data, nothing else.
OApiProfileAmendment
convertCorvantaWebProfileToOApiProfileAmendment(const CorvantaWebProfile::Pointer &profile);

// Annotations. Page positions and page rectangles share the PDF page's
// coordinates; a note's position is a zero-size rectangle at its point.
QColor convertApiColorToColor(const OApiColor &color);
OApiColor convertColorToApiColor(const QColor &color);
// A highlight or a sticky note with its document id and revision (the last
// change in ms); another API type gives a record without an annotation,
// which callers skip. The caller sets the group uuid.
RemoteAnnotation
createRemoteAnnotationFromOApiAnnotationResult(const OApiAnnotationResult &apiAnnotation);
OApiAnnotationUpdate createOApiAnnotationUpdateFromRemoteAnnotation(const RemoteAnnotation &remote);
// The body that creates the annotation: "private" in the personal library
// (empty group uuid), "group" elsewhere.
OApiAnnotationResult createOApiAnnotationResultFromRemoteAnnotation(const RemoteAnnotation &remote);

} // namespace OpenApiConversionUtils
