#pragma once

#include <QMultiHash>
#include <QStringList>

#include "data/CanonicalDocument.h"
#include "data/CorvantaWebProfile.h"
#include "data/Document.h"
#include "data/SyncedFilter.h"
#include "openapi/OApi1Person.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationUpdate.h"
#include "openapi/OApiCanonicalDocument.h"
#include "openapi/OApiColor.h"
#include "openapi/OApiDocumentIdentifiers.h"
#include "openapi/OApiDocumentSummaryList.h"
#include "openapi/OApiGroup.h"
#include "openapi/OApiGroupInvitations.h"
#include "openapi/OApiPerson.h"
#include "openapi/OApiPlainDocument.h"
#include "openapi/OApiProfile.h"
#include "openapi/OApiProfileAmendment.h"
#include "openapi/OApiUserDocument.h"
#include "remote/RemoteAnnotation.h"
#include "remote/RemoteGroup.h"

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

// Document types and identifiers
namespace OpenApiConversionUtils {

DocumentEnums::Type documentTypeApiToLocal(OApiUserDocument::Type type);
DocumentEnums::Type documentTypeApiToLocal(OApiPlainDocument::Type type);
// A local type without an API value (MaxTypeId) gives Generic ("generic").
OApiUserDocument::Type documentTypeLocalToApi(DocumentEnums::Type type);

} // namespace OpenApiConversionUtils

// The 20 API types of a record class (OApiUserDocument or OApiPlainDocument)
// paired one to one with the library's types.
template<class Record>
QMultiHash<typename Record::Type, DocumentEnums::Type> createTypeMap();

// Writes the arXiv id, DOI, ISBN, ISSN and PubMed id that the record sets;
// a PubMed id that is no decimal number reads as 0, which stores nothing.
void docIdentifiersApiToLocal(const OApiDocumentIdentifiers &identifiers,
                              Document::Pointer document);

// Library documents from the web API
namespace OpenApiConversionUtils {

// A new document with the given uuid (a new one when empty) holding the
// record's metadata; both record kinds map their common members alike.
template<class Record>
Document::Pointer convertDocumentMetadata(const Record &record, const QString &uuid);
// Always a new uuid.
Document::Pointer plainDocumentApiToLocal(const OApiPlainDocument &record);
// The uuid comes from "dorazer_id" in the client data, else a new one.
Document::Pointer userDocumentApiToLocal(const OApiUserDocument &record);
// Milliseconds since the epoch of "last_modified", or of "created" when
// "last_modified" is empty; 0 when the text names no readable time.
qint64 documentVersionFromApi(const OApiUserDocument &record);

} // namespace OpenApiConversionUtils

// Library documents to the web API
namespace OpenApiConversionUtils {

// The record the create and update requests carry; a member is set exactly
// when its field has a value. Cuts the document's fields to their maximum
// lengths first, so it changes the document.
OApiUserDocument userDocumentLocalToApi(const Document::Pointer &document, const QString &groupId);

} // namespace OpenApiConversionUtils

// Catalogue documents
namespace OpenApiConversionUtils {

// The catalogue id, the catalogue page (on the account's server when the
// record names no full address) and a new document with the metadata.
CanonicalDocument canonicalDocumentApiToLocal(const OApiCanonicalDocument &record);
// One per summary, in order; no type, date added or catalogue page.
QList<CanonicalDocument> canonicalDocumentsSummaryApiToLocal(const OApiDocumentSummaryList &list);
// "journal", "book_section", "conference proceedings" and the like; Generic
// for a text that names no type.
DocumentEnums::Type canonicalDocumentTypeApiToLocal(const QString &type);

} // namespace OpenApiConversionUtils

// Document changes to the web API
namespace OpenApiConversionUtils {

// The key that carries the field in a document record; empty for a field
// the server does not keep ("identifiers" for every identifier).
QString userDocumentKeyOfField(DocumentEnums::Field field);
// The body of a change: for each field given, its key with the document's
// value, or null when the field is now empty; the identifiers go whole.
// Fields the server does not keep are left out. Like the whole record, it
// cuts the document's fields to their maximum lengths first.
QVariantMap userDocumentChangesLocalToApi(const Document::Pointer &document, const QString &groupId,
                                          const QList<DocumentEnums::Field> &fields);

} // namespace OpenApiConversionUtils
