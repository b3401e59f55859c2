/*
 * Checks the request classes of the API client against a scripted local HTTP server, from the
 * bytes that go out to the signals that come back. The expectations sit in tables: cases()
 * describes calls with their answers, idsInPaths() reuses some of those rows by name with a
 * hostile id, and requestKinds() makes bare objects for the dispatch check. A row travels through
 * checkResourceRequest(), which starts the operation afresh for each scripted answer and compares
 * request, results and failures. The other slots cover what a row cannot state, such as
 * conditional headers, answer order and waiting for a token. The token client is shared by the
 * whole process, so cleanup() waits until it is idle.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "remote/OApiRequestAnnotations.h"
#include "remote/OApiRequestApplicationFeatures.h"
#include "remote/OApiRequestCrashReports.h"
#include "remote/OApiRequestDocument.h"
#include "remote/OApiRequestDocuments.h"
#include "remote/OApiRequestEnrichments.h"
#include "remote/OApiRequestEvents.h"
#include "remote/ApiFilesTasklet.h"
#include "remote/OApiRequestFiles.h"
#include "remote/OApiRequestFolders.h"
#include "remote/OApiRequestGroupsv2.h"
#include "remote/OApiRequestIds.h"
#include "remote/OApiRequestMetadata.h"
#include "remote/OApiRequestProfiles.h"
#include "remote/OApiRequestRecentlyRead.h"
#include "remote/OApiRequestRecommendations.h"
#include "remote/OApiRequestSearchcatalog.h"
#include "remote/OApiRequestServiceStatus.h"
#include "remote/OApiRequestStyles.h"
#include "remote/OApiRequestTrash.h"
#include "shared/utils/Singleton.h"

#include <QJsonDocument>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Where the download requests of these tests write the file's bytes.
QString downloadTarget()
{
    // The path is the same on each call, so downloads that use it must run one after the other, as
    // they do here. The test that reads the file back takes its path from the result signal
    // instead of assuming this one.
    return QDir::temp().filePath(QStringLiteral("downloaded-file"));
}

// What the server answers for each resource: one valid record or page.
const QByteArray annotationFixture = R"({"id":"an-1","text":"note","filehash":"f00d"})";
// The records hold an id alone and the listing must still succeed, while the bad answer of the
// listing row has a text but no id. Together they pin down id as the key a record cannot do
// without.
const QByteArray annotationPageFixture = R"([{"id":"an-1"},{"id":"an-2"}])";
const QByteArray documentFixture = R"({"id":"doc-1","title":"A title"})";
// The first record has no title and must be accepted. The matching bad answer puts the record
// without an id second, so a reader that checked just the first entry of a page would be caught.
const QByteArray documentPageFixture = R"([{"id":"doc-1"},{"id":"doc-2","title":"B"}])";
// Holds client_data next to id and name. The bad answers for folders drop both name and
// client_data, so adding a further required key to folders means adding it here too, or the good
// answer starts to fail.
const QByteArray folderFixture = R"({"id":"fo-1","name":"Reading","client_data":"x"})";
const QByteArray folderPageFixture = R"([{"id":"fo-1","name":"Reading","client_data":"x"}])";
const QByteArray objectIdsFixture = R"([{"id":"doc-1"},{"id":"doc-2"}])";
// Shared by reading, creating, changing and renaming a group. The bad answer of those rows is an
// object with an id alone, which has to be refused.
const QByteArray groupFixture = R"({"id":"gr-1","name":"Lab","access_level":"private"})";
const QByteArray groupPageFixture = R"([{"id":"gr-1","name":"Lab","access_level":"private"}])";
const QByteArray membersFixture = R"([{"profile_id":"p-1","role":"owner"}])";
const QByteArray invitationsFixture = R"([{"email":"a@example.org","status":"sent"}])";
// The id is a JSON number here, while the uuid conversions in the other direction return text. The
// bad answer of the row keeps type and leaves out id.
const QByteArray uuidToIdFixture = R"({"type":"document","id":42})";
// The keys of this map join type and id with a colon, so type document and id 42 are found under
// document:42. It answers the POST of a list that holds exactly this pair.
const QByteArray idToUuidFixture
        = R"({"document:42":{"id":"6f1c0000-0000-0000-0000-000000000042"}})";
// The reverse map: the key is the uuid, the value an object with type and id. The bad answer gives
// a plain text as the value, so the reader must check the kind of each value and not just the
// keys.
const QByteArray uuidToIdMapFixture = R"({"6f1c":{"type":"document","id":42}})";
const QByteArray stylesFilterFixture = R"({"csls":[{"id":"apa","title":"APA"}]})";
// Carries total next to query, offset and csls. The bad answer of the search row has the other
// three and lacks total, so that one missing key must be enough to fail.
const QByteArray stylesSearchFixture
        = R"({"query":"apa","total":1,"offset":0,"csls":[{"id":"apa","title":"APA"}]})";
// Kept apart from the list around it because it is used in two ways: wrapped in an array entry it
// is the good answer, and as a bare object under message it is the bad one.
const QByteArray serviceStatusMessage = R"({"start_time":"2026-12-13T10:00:00Z",
    "end_time":"2026-12-13T12:00:00Z","plain_text":"Maintenance","severity":"info"})";
const QByteArray plainDocumentFixture = R"({"title":"A paper","year":2020})";
// Has title, url and stats. One bad answer drops url and stats, another drops stats alone, so the
// nested object counts as required just as the plain texts do.
const QByteArray canonicalDocumentFixture
        = R"({"title":"A paper","url":"https://catalog.example.org/c-1","stats":{"readers":4}})";
const QByteArray recentlyReadFixture = R"({"id":"r-1","file_id":"f-1","page":3})";
// The length is given because the bytes hold a zero: without it the constructor would stop at the
// fourth byte. Four letters and three further bytes make 7. Since the text does not begin with a
// brace or bracket, the check compares it byte for byte.
const QByteArray crashDump("MDMP\0\x01\xff", 7);
const QByteArray profileFixture = R"({"id":"p-1","email":"a@example.org","client_data":"cd"})";
// Built from serviceStatusMessage, which therefore has to stay above this line: globals of one
// file are initialised in the order of their definitions, and a message defined later would still
// be empty here.
const QByteArray serviceStatusFixture = "[{\"message\":" + serviceStatusMessage + "}]";
const QByteArray fileFixture = R"({"id":"fi-1","filehash":"3f78","document_id":"doc-1"})";
// The second record has no filehash and is accepted, whereas the bad answer for listings has a
// filehash and no id. A file record may lack its hash but not its id.
const QByteArray filePageFixture = R"([{"id":"fi-1","filehash":"3f78"},{"id":"fi-2"}])";

const char annotationType[] = "application/vnd.corvanta-annotation.1+json";
const char documentType[] = "application/vnd.corvanta-document.1+json";
const char folderType[] = "application/vnd.corvanta-folder.1+json";
const char groupType[] = "application/vnd.corvanta-group+json";
const char profilesType[] = "application/vnd.corvanta-profiles.1+json";
const char profileSettingsType[] = "application/vnd.corvanta-profile-settings+json";
const char plainDocumentType[] = "application/vnd.corvanta-plain-document.1+json";
// Expected on more than form posts: trashing a document sends no body, and a crash report or an
// upload of bytes alone sends raw bytes, yet those rows demand this type as well.
const char formType[] = "application/x-www-form-urlencoded";
const char fileType[] = "application/vnd.corvanta-file.1+json";

// One operation as it must reach the server and come back.
struct Case
{
    // Serves as the name of the test row and as the key by which idsInPaths() finds the case, so
    // renaming a row here means renaming it there.
    const char *name;
    // Called anew for each scripted answer, two to four times per case, so it must not depend on
    // an earlier run. The caller owns the object it returns.
    std::function<OpenApiRequest *()> start; // makes the object and calls the operation
    QByteArray method;
    QByteArray path; // as on the wire
    // Values are written in their escaped form, as in title=A%20paper, because the comparison
    // splits the raw query and does not decode it.
    QByteArray query; // items joined by "&", in any order
    // Empty means that the header must read as empty, not that it goes unchecked. The same holds
    // for contentType.
    QByteArray accept;
    QByteArray contentType;
    QByteArray body; // JSON compared as values, anything else as bytes
    // Any other status must end in the failed signal, even another success code, except for
    // otherStatus below.
    int status; // the one accepted status
    QByteArray answer;
    // The full signature with its argument types, as moc records it. A text ending in () also
    // tells the check that the signal carries no argument, so a result without data must be
    // written that way.
    const char *resultSignal;
    const char *failedSignal;
    // True when the result signal has the reply headers as its second argument. The check then
    // expects two arguments and looks up two headers that the server sent.
    bool headersPassed;
    QByteArray badAnswer; // an answer that misses a required key; empty when nothing is read
    // Start of the error message for badAnswer, ending in a dot. The dot matters: a message
    // beginning with OApiUserDocuments. does not match the prefix OApiUserDocument. although the
    // names differ by one letter.
    QString parsePrefix;
    // Zero stands for no second status. The default lets a row end after parsePrefix, so a new
    // member has to go after this one with a default of its own, or the positional rows shift.
    int otherStatus = 0; // a second accepted status, when there is one
};

// T has to be named by the caller, as in starter<Ann>, because it cannot be deduced from a lambda
// passed for a std::function. The result keeps its own copy of the operation and can be called as
// often as needed.
template<typename T>
std::function<OpenApiRequest *()> starter(std::function<void(T &)> operation)
{
    // Each call makes a new object, so signals from one scripted answer cannot reach the spies of
    // the next. Nothing here deletes it: checkResourceRequest() puts the pointer into a unique_ptr
    // at once.
    return [operation] {
        auto *request = new T;
        operation(*request);
        return request;
    };
}

// Sets id and title and leaves the rest unset. The creation row still expects a type of generic in
// the body, so that value comes from the document class or its writing and not from here.
OApiUserDocument documentWithTitle()
{
    OApiUserDocument document;
    document.setId(QStringLiteral("doc-1"));
    document.setTitle(QStringLiteral("A title"));
    return document;
}

// Fills the fields that the row for one event lists in its JSON body, so a value changed here has
// to be changed in that row too.
OApiEventList oneEvent()
{
    OApiEventOrigin origin;
    origin.setType(QStringLiteral("desktop"));
    OApiEventProperties properties;
    properties.insert(QStringLiteral("view"), QStringLiteral("library"));
    OApiEvent event;
    event.setOrigin(origin);
    event.setName(QStringLiteral("opened"));
    // This number and the one for setSentAt are too large for 32 bits. The body check compares
    // them as numbers, so a narrowing on the way to JSON would show up as a wrong value.
    event.setTimestamp(1765650000000);
    event.setSessionId(QStringLiteral("s-1"));
    event.setProperties(properties);
    event.setSequenceNumber(3);
    event.setSentAt(1765650001000);
    OApiEventList list;
    // The batch operation takes a list even for one event, and the expected body is accordingly an
    // array with one object.
    list.append(event);
    return list;
}

// Used for both creating and changing a folder. The same object must give the name alone in a POST
// and the name plus nulls in a PATCH, so the difference lies in the operation and not in the data.
OApiFolder folderWithName()
{
    OApiFolder folder;
    folder.setName(QStringLiteral("Reading"));
    return folder;
}

// The group counterpart of folderWithName(), with just the name set, so that the unset fields can
// be seen as absent on creation and as null on change.
OApiGroup groupWithName()
{
    OApiGroup group;
    group.setName(QStringLiteral("Lab"));
    return group;
}

// The raw string holds a line break and indentation. That does no harm, because bodies that begin
// with a brace are compared as parsed values, where spacing and key order are gone.
const QByteArray folderNameAndNulls = R"({"name":"Reading","created":null,"modified":null,
    "parent_id":null,"client_data":null,"group_id":null,"id":null})";
// A field added to what a group change writes must be added here as null: the comparison is of
// whole objects, so an extra or a missing key fails.
const QByteArray groupNameAndNulls = R"({"member_count":null,"name":"Lab","disciplines":null,
    "created":null,"webpage":null,"photo":null,"member_limit":null,"tags":null,
    "access_level":null,"link":null,"url_slug":null,"role":null,"owning_profile_id":null,
    "id":null,"description":null})";

// Table of the calls under test. Rows that repeat an operation with other arguments leave
// badAnswer empty, since the unreadable answer is covered by the row that gives one.
const QList<Case> &cases()
{
    using Ann = OApiRequestAnnotations;
    using Docs = OApiRequestDocuments;
    using Trash = OApiRequestTrash;
    using Folders = OApiRequestFolders;
    using Groups = OApiRequestGroupsv2;
    using Ids = OApiRequestIds;
    using Styles = OApiRequestStyles;
    using Status = OApiRequestServiceStatus;
    using Profiles = OApiRequestProfiles;
    using Features = OApiRequestApplicationFeatures;
    using Crash = OApiRequestCrashReports;
    using Events = OApiRequestEvents;
    using Metadata = OApiRequestMetadata;
    using Catalog = OApiRequestSearchcatalog;
    using Recommend = OApiRequestRecommendations;
    using Recent = OApiRequestRecentlyRead;
    using Canonical = OApiRequestDocument;
    using Enrich = OApiRequestEnrichments;
    using Files = OApiRequestFiles;
    // A function-local static is built on the first call and kept, so the references returned by
    // caseNamed() and the row numbers handed to the test functions stay valid until the program
    // ends.
    static const QList<Case> table = {
            // annotations
            {"annotations: listing, empty group, limit 20",
             starter<Ann>([](Ann &r) { r.getAnnotations(QString(), 20); }), "GET", "/annotations/",
             "limit=20", annotationType, "", "", 200, annotationPageFixture,
             "getAnnotationsResult(OApiAnnotationsListResult,ApiRequest::ReplyHeaders)",
             "getAnnotationsFailed(ApiError)", true, "[{\"text\":\"x\"}]",
             "OApiAnnotationsListResult."},
            {"annotations: listing with options", starter<Ann>([](Ann &r) {
                 // The limit is 0 and must still appear as limit=0, since zero is a set value. The
                 // fourth argument is unset and leaves no item. The colons of the time are escaped
                 // to %3A in the expected query.
                 r.getAnnotations(QStringLiteral("g1"), 0, QStringLiteral("m1"), {},
                                  QStringLiteral("2026-01-01T00:00:00Z"), true);
             }),
             "GET", "/annotations/",
             "group_id=g1&limit=0&marker=m1&modified_since=2026-01-01T00%3A00%3A00Z&include_"
             "trashed=true",
             annotationType, "", "", 200, annotationPageFixture,
             "getAnnotationsResult(OApiAnnotationsListResult,ApiRequest::ReplyHeaders)",
             "getAnnotationsFailed(ApiError)", true, "", ""},
            {"annotations: change writes nulls", starter<Ann>([](Ann &r) {
                 // Nothing is set on the update object, yet the expected body has five keys, each
                 // null. A change thus states its unset fields, in contrast to a creation, which
                 // leaves them out.
                 r.updateAnnotation(OApiAnnotationUpdate(), QStringLiteral("an-1"));
             }),
             "PATCH", "/annotations/an-1/", "", annotationType, annotationType,
             R"({"color":null,"text":null,"privacy_level":null,"filehash":null,"positions":null})",
             200, annotationFixture, "updateAnnotationResult(OApiAnnotationResult)",
             "updateAnnotationFailed(ApiError)", false, "{\"text\":\"x\"}",
             "OApiAnnotationResult."},
            {"annotations: removal",
             starter<Ann>([](Ann &r) { r.deleteAnnotation(QStringLiteral("an-1")); }), "DELETE",
             "/annotations/an-1/", "", annotationType, annotationType, "", 204, "",
             "deleteAnnotationResult()", "deleteAnnotationFailed(ApiError)", false, "", ""},
            {"annotations: creation leaves unset fields out", starter<Ann>([](Ann &r) {
                 // Two fields are set and exactly these two must be in the body. A null for an
                 // unset field would add a key and break the comparison.
                 OApiAnnotationResult annotation;
                 annotation.setId(QStringLiteral("an-1"));
                 annotation.setText(QStringLiteral("note"));
                 r.createAnnotation(annotation);
             }),
             "POST", "/annotations/", "", annotationType, annotationType,
             R"({"id":"an-1","text":"note"})", 201, annotationFixture,
             "createAnnotationResult(OApiAnnotationResult)", "createAnnotationFailed(ApiError)",
             false, "{\"text\":\"x\"}", "OApiAnnotationResult."},
            // documents
            {"documents: trashing",
             starter<Docs>([](Docs &r) { r.trashDocument(QStringLiteral("abc")); }), "POST",
             "/documents/abc/trash/", "", "", formType, "", 204, "", "trashDocumentResult()",
             "trashDocumentFailed(ApiError)", false, "", ""},
            {"documents: creation",
             starter<Docs>([](Docs &r) { r.createDocument(documentWithTitle()); }), "POST",
             "/documents/", "", documentType, documentType,
             R"({"id":"doc-1","title":"A title","type":"generic"})", 201, documentFixture,
             "createDocumentResult(OApiUserDocument,ApiRequest::ReplyHeaders)",
             "createDocumentFailed(ApiError)", true, "{\"title\":\"x\"}", "OApiUserDocument."},
            {"documents: listing, limit alone", starter<Docs>([](Docs &r) { r.getDocuments(50); }),
             "GET", "/documents/", "limit=50", documentType, "", "", 200, documentPageFixture,
             "getDocumentsResult(OApiUserDocuments,ApiRequest::ReplyHeaders)",
             "getDocumentsFailed(ApiError)", true, "[{\"id\":\"a\"},{\"title\":\"x\"}]",
             "OApiUserDocuments."},
            {"documents: listing, empty group id not sent", starter<Docs>([](Docs &r) {
                 // The limit of -1 goes out unchanged as limit=-1. The fourth argument is an empty
                 // text and gives no group_id item, although it is a set option, while the two
                 // arguments after it still reach their own keys.
                 r.getDocuments(-1, QStringLiteral("m"), QStringLiteral("all"), QString(),
                                QStringLiteral("t1"), QStringLiteral("t2"));
             }),
             "GET", "/documents/", "limit=-1&marker=m&view=all&modified_since=t1&deleted_since=t2",
             documentType, "", "", 200, documentPageFixture,
             "getDocumentsResult(OApiUserDocuments,ApiRequest::ReplyHeaders)",
             "getDocumentsFailed(ApiError)", true, "", ""},
            {"documents: removal",
             starter<Docs>([](Docs &r) { r.deleteDocument(QStringLiteral("abc")); }), "DELETE",
             "/documents/abc/", "", documentType, "", "", 204, "", "deleteDocumentResult()",
             "deleteDocumentFailed(ApiError)", false, "", ""},
            {"documents: conditional change", starter<Docs>([](Docs &r) {
                 // The third argument makes the change conditional. This row does not look at the
                 // resulting header: conditionalHeaderOnlyWhenSet() does. The expected body is
                 // empty, which for a PATCH means that it goes unchecked.
                 r.updateDocument(OApiUserDocument(), QStringLiteral("abc"),
                                  QStringLiteral("Tue, 01 Dec 2026 10:00:00 GMT"));
             }),
             "PATCH", "/documents/abc/", "", documentType, documentType, "", 200, documentFixture,
             "updateDocumentResult(OApiUserDocument,ApiRequest::ReplyHeaders)",
             "updateDocumentFailed(ApiError)", true, "{\"title\":\"x\"}", "OApiUserDocument."},
            {"documents: plain change", starter<Docs>([](Docs &r) {
                 // The form without a date must give the same method, path and types as the
                 // conditional one. What the body holds is again checked in
                 // conditionalHeaderOnlyWhenSet().
                 r.updateDocument(documentWithTitle(), QStringLiteral("abc"));
             }),
             "PATCH", "/documents/abc/", "", documentType, documentType, "", 200, documentFixture,
             "updateDocumentResult(OApiUserDocument,ApiRequest::ReplyHeaders)",
             "updateDocumentFailed(ApiError)", true, "", ""},
            {"documents: read with view", starter<Docs>([](Docs &r) {
                 // A view with text becomes view=bib. The row after this one passes an empty view
                 // and expects no query, so empty and missing look alike on the wire.
                 r.getDocument(QStringLiteral("abc"), QStringLiteral("bib"));
             }),
             "GET", "/documents/abc/", "view=bib", documentType, "", "", 200, documentFixture,
             "getDocumentResult(OApiUserDocument)", "getDocumentFailed(ApiError)", false,
             "{\"title\":\"x\"}", "OApiUserDocument."},
            {"documents: read, empty view not sent",
             starter<Docs>([](Docs &r) { r.getDocument(QStringLiteral("abc"), QString()); }), "GET",
             "/documents/abc/", "", documentType, "", "", 200, documentFixture,
             "getDocumentResult(OApiUserDocument)", "getDocumentFailed(ApiError)", false, "", ""},
            // trash
            {"trash: listing, limit alone", starter<Trash>([](Trash &r) { r.getDocuments(20); }),
             "GET", "/trash/", "limit=20", documentType, "", "", 200, documentPageFixture,
             "getDocumentsResult(OApiUserDocuments,ApiRequest::ReplyHeaders)",
             "getDocumentsFailed(ApiError)", true, "[{\"id\":\"a\"},{\"title\":\"x\"}]",
             "OApiUserDocuments."},
            {"trash: listing with options", starter<Trash>([](Trash &r) {
                 // The second argument stays unset and the expected query has no item for it. The
                 // other four values must land under limit, view, group_id and modified_since.
                 r.getDocuments(20, {}, QStringLiteral("all"), QStringLiteral("g1"),
                                QStringLiteral("t1"));
             }),
             "GET", "/trash/", "limit=20&view=all&group_id=g1&modified_since=t1", documentType, "",
             "", 200, documentPageFixture,
             "getDocumentsResult(OApiUserDocuments,ApiRequest::ReplyHeaders)",
             "getDocumentsFailed(ApiError)", true, "", ""},
            {"trash: read", starter<Trash>([](Trash &r) { r.getDocument(QStringLiteral("abc")); }),
             "GET", "/trash/abc/", "", documentType, "", "", 200, documentFixture,
             "getDocumentResult(OApiUserDocument)", "getDocumentFailed(ApiError)", false,
             "{\"title\":\"x\"}", "OApiUserDocument."},
            {"trash: restoring",
             starter<Trash>([](Trash &r) { r.restoreDocument(QStringLiteral("abc")); }), "POST",
             "/trash/abc/restore/", "", "", formType, "", 204, "", "restoreDocumentResult()",
             "restoreDocumentFailed(ApiError)", false, "", ""},
            {"trash: removal for good",
             starter<Trash>([](Trash &r) { r.deleteDocument(QStringLiteral("abc")); }), "DELETE",
             "/trash/abc/", "", "", "", "", 204, "", "deleteDocumentResult()",
             "deleteDocumentFailed(ApiError)", false, "", ""},
            // folders
            {"folders: documents in a folder, limit 0", starter<Folders>([](Folders &r) {
                 // Uses the form that takes a limit right after the folder id. The value 0 must be
                 // sent as limit=0 and not be taken for a missing limit. The bad answer is one
                 // object where a list is due.
                 r.getDocumentsInFolder(QStringLiteral("fo-1"), 0);
             }),
             "GET", "/folders/fo-1/documents/", "limit=0", documentType, "", "", 200,
             objectIdsFixture,
             "getDocumentsInFolderResult(OApiObjectIdList,ApiRequest::ReplyHeaders)",
             "getDocumentsInFolderFailed(ApiError)", true, "{\"id\":\"x\"}", "OApiObjectIdList."},
            {"folders: documents in a folder, trashed false", starter<Folders>([](Folders &r) {
                 // The longer form puts the marker before the limit. The last argument is false
                 // and must be written as include_trashed=false, because a false that was asked
                 // for is not the same as an option left unset.
                 r.getDocumentsInFolder(QStringLiteral("fo-1"), QStringLiteral("m"), 5, false);
             }),
             "GET", "/folders/fo-1/documents/", "marker=m&limit=5&include_trashed=false",
             documentType, "", "", 200, objectIdsFixture,
             "getDocumentsInFolderResult(OApiObjectIdList,ApiRequest::ReplyHeaders)",
             "getDocumentsInFolderFailed(ApiError)", true, "", ""},
            {"folders: creation sends the name alone",
             starter<Folders>([](Folders &r) { r.createFolder(folderWithName()); }), "POST",
             "/folders/", "", folderType, folderType, R"({"name":"Reading"})", 201, folderFixture,
             "createFolderResult(OApiFolder)", "createFolderFailed(ApiError)", false,
             "{\"id\":\"x\"}", "OApiFolder."},
            {"folders: adding a document", starter<Folders>([](Folders &r) {
                 // The document is passed as an object with an id, and the body is that object,
                 // not the bare text. The answer to the accepted 201 is empty, so the result
                 // signal carries nothing.
                 OApiObjectId id;
                 id.setId(QStringLiteral("doc-1"));
                 r.putDocumentIntoFolder(QStringLiteral("fo-1"), id);
             }),
             "POST", "/folders/fo-1/documents/", "", "", documentType, R"({"id":"doc-1"})", 201, "",
             "putDocumentIntoFolderResult()", "putDocumentIntoFolderFailed(ApiError)", false, "",
             ""},
            {"folders: change writes the name and nulls", starter<Folders>([](Folders &r) {
                 // The same folder as in the creation row, but now the unset fields go out as
                 // null. A caller who wants to change the name alone through this operation
                 // therefore also sends nulls for the others.
                 r.updateFolder(folderWithName(), QStringLiteral("fo-1"));
             }),
             "PATCH", "/folders/fo-1/", "", folderType, folderType, folderNameAndNulls, 200,
             folderFixture, "updateFolderResult(OApiFolder)", "updateFolderFailed(ApiError)", false,
             "{\"id\":\"x\"}", "OApiFolder."},
            {"folders: listing of a group", starter<Folders>([](Folders &r) {
                 // Group, limit and marker come in this order and must end up under group_id,
                 // limit and marker. The bad answer is a list whose entry has an id but neither
                 // name nor client_data.
                 r.getFolders(QStringLiteral("g1"), 25, QStringLiteral("fo-0"));
             }),
             "GET", "/folders/", "group_id=g1&limit=25&marker=fo-0", folderType, "", "", 200,
             folderPageFixture, "getFoldersResult(OApiFoldersList,ApiRequest::ReplyHeaders)",
             "getFoldersFailed(ApiError)", true, "[{\"id\":\"x\"}]", "OApiFoldersList."},
            {"folders: listing, empty group id",
             starter<Folders>([](Folders &r) { r.getFolders(QString(), 25); }), "GET", "/folders/",
             "limit=25", folderType, "", "", 200, folderPageFixture,
             "getFoldersResult(OApiFoldersList,ApiRequest::ReplyHeaders)",
             "getFoldersFailed(ApiError)", true, "", ""},
            {"folders: removal",
             starter<Folders>([](Folders &r) { r.removeFolder(QStringLiteral("fo-1")); }), "DELETE",
             "/folders/fo-1/", "", "", "", "", 204, "", "removeFolderResult()",
             "removeFolderFailed(ApiError)", false, "", ""},
            {"folders: taking a document out", starter<Folders>([](Folders &r) {
                 // Folder id first, document id second. Both are plain texts, so the compiler
                 // would not notice a swap; the expected path, with fo-1 before doc-1, does.
                 r.removeDocumentFromFolder(QStringLiteral("fo-1"), QStringLiteral("doc-1"));
             }),
             "DELETE", "/folders/fo-1/documents/doc-1/", "", "", "", "", 204, "",
             "removeDocumentFromFolderResult()", "removeDocumentFromFolderFailed(ApiError)", false,
             "", ""},
            // groups
            {"groups: change writes the name and nulls", starter<Groups>([](Groups &r) {
                 // Here the id comes before the object, the other way round from updateFolder().
                 // The body has the name and a null for each unset field of the group.
                 r.modifyGroup(QStringLiteral("gr-1"), groupWithName());
             }),
             "PATCH", "/groups/v2/gr-1/", "", groupType, groupType, groupNameAndNulls, 200,
             groupFixture, "modifyGroupResult(OApiGroup)", "modifyGroupFailed(ApiError)", false,
             "{\"id\":\"x\"}", "OApiGroup."},
            {"groups: renaming sends the name alone", starter<Groups>([](Groups &r) {
                 // Sends the same PATCH to the same path as modifyGroup() and reports through the
                 // same two signals, but the body must hold the name alone. Nulls here would touch
                 // the other fields of the group.
                 r.renameGroup(QStringLiteral("gr-1"), QStringLiteral("Lab"));
             }),
             "PATCH", "/groups/v2/gr-1/", "", groupType, groupType, R"({"name":"Lab"})", 200,
             groupFixture, "modifyGroupResult(OApiGroup)", "modifyGroupFailed(ApiError)", false,
             "{\"id\":\"x\"}", "OApiGroup."},
            {"groups: creation sends the name alone",
             starter<Groups>([](Groups &r) { r.createGroup(groupWithName()); }), "POST",
             "/groups/v2/", "", groupType, groupType, R"({"name":"Lab"})", 201, groupFixture,
             "createGroupResult(OApiGroup)", "createGroupFailed(ApiError)", false, "{\"id\":\"x\"}",
             "OApiGroup."},
            {"groups: members, limit 0", starter<Groups>([](Groups &r) {
                 // Profile and marker are unset and vanish, and the limit of 0 stays. The expected
                 // query is therefore limit=0 and nothing else.
                 r.getMembersForGroup(QStringLiteral("gr-1"), {}, 0, {});
             }),
             "GET", "/groups/v2/gr-1/members/", "limit=0",
             "application/vnd.corvanta-group-member-list+json", "", "", 200, membersFixture,
             "getMembersForGroupResult(OApiUserRoleList)", "getMembersForGroupFailed(ApiError)",
             false, "{\"id\":\"x\"}", "OApiUserRoleList."},
            {"groups: members, every option", starter<Groups>([](Groups &r) {
                 // Fills the three options, in the order profile, limit, marker. The answer is the
                 // plain member list, and the signal has no headers, so one argument is expected.
                 r.getMembersForGroup(QStringLiteral("gr-1"), QStringLiteral("p-1"), 10,
                                      QStringLiteral("m"));
             }),
             "GET", "/groups/v2/gr-1/members/", "profile_id=p-1&limit=10&marker=m",
             "application/vnd.corvanta-group-member-list+json", "", "", 200, membersFixture,
             "getMembersForGroupResult(OApiUserRoleList)", "getMembersForGroupFailed(ApiError)",
             false, "", ""},
            {"groups: all groups", starter<Groups>([](Groups &r) { r.getAllUserGroups(); }), "GET",
             "/groups/v2/", "", "application/vnd.corvanta-group-list+json", "", "", 200,
             groupPageFixture, "getAllUserGroupsResult(OApiGroupList)",
             "getAllUserGroupsFailed(ApiError)", false, "[{\"id\":\"x\"}]", "OApiGroupList."},
            {"groups: all groups, options unset",
             starter<Groups>([](Groups &r) { r.getAllUserGroups({}, {}); }), "GET", "/groups/v2/",
             "", "application/vnd.corvanta-group-list+json", "", "", 200, groupPageFixture,
             "getAllUserGroupsResult(OApiGroupList)", "getAllUserGroupsFailed(ApiError)", false, "",
             ""},
            {"groups: removal",
             starter<Groups>([](Groups &r) { r.deleteGroup(QStringLiteral("gr-1")); }), "DELETE",
             "/groups/v2/gr-1/", "", "application/none", "", "", 204, "", "deleteGroupResult()",
             "deleteGroupFailed(ApiError)", false, "", ""},
            {"groups: invitations", starter<Groups>([](Groups &r) {
                 // The body is nested: the invitation goes into a list and the list into the
                 // recipients object, which gives one array under the key recipients. Fields of
                 // the invitation that are not set must not show up in it.
                 OApiGroupInvitation invitation;
                 invitation.setEmail(QStringLiteral("a@example.org"));
                 OApiGroupInvitationList list;
                 list.append(invitation);
                 OApiGroupInvitations recipients;
                 recipients.setRecipients(list);
                 r.createGroupInvitations(QStringLiteral("gr-1"), recipients);
             }),
             "POST", "/groups/v2/gr-1/invitations/", "",
             "application/vnd.corvanta-group-invitation-response-list+json",
             "application/vnd.corvanta-group-invitation+json",
             R"({"recipients":[{"email":"a@example.org"}]})", 201, invitationsFixture,
             "createGroupInvitationsResult(OApiGroupInvitationResponseList)",
             "createGroupInvitationsFailed(ApiError)", false, "{\"id\":\"x\"}",
             "OApiGroupInvitationResponseList."},
            {"groups: one group",
             starter<Groups>([](Groups &r) { r.getGroupById(QStringLiteral("gr-1")); }), "GET",
             "/groups/v2/gr-1/", "", groupType, "", "", 200, groupFixture,
             "getGroupByIdResult(OApiGroup)", "getGroupByIdFailed(ApiError)", false,
             "{\"id\":\"x\"}", "OApiGroup."},
            {"groups: removing a member", starter<Groups>([](Groups &r) {
                 // Removing a member expects an Accept of application/none, no Content-Type and no
                 // body, with group id before profile id in the path.
                 r.removeMemberOfGroup(QStringLiteral("gr-1"), QStringLiteral("p-1"));
             }),
             "DELETE", "/groups/v2/gr-1/members/p-1/", "", "application/none", "", "", 204, "",
             "removeMemberOfGroupResult()", "removeMemberOfGroupFailed(ApiError)", false, "", ""},
            {"groups: removing the followers",
             starter<Groups>([](Groups &r) { r.removeFollowerOfGroup(QStringLiteral("gr-1")); }),
             "DELETE", "/groups/v2/gr-1/followers/", "", "application/none", "", "", 204, "",
             "removeFollowerOfGroupResult()", "removeFollowerOfGroupFailed(ApiError)", false, "",
             ""},
            // id conversion
            {"ids: uuid to id", starter<Ids>([](Ids &r) {
                 // Letters, digits and hyphens need no escaping, so the uuid must stand in the
                 // path exactly as given. The bad answer has a type but no id.
                 r.convertUuidToId(QStringLiteral("6f1c0000-0000-0000-0000-000000000042"));
             }),
             "GET", "/ids/6f1c0000-0000-0000-0000-000000000042/", "", "", "", "", 200,
             uuidToIdFixture, "convertUuidToIdResult(OApiUuidToIdResult)",
             "convertUuidToIdFailed(ApiError)", false, "{\"type\":\"document\"}",
             "OApiUuidToIdResult."},
            {"ids: empty list to uuids",
             starter<Ids>([](Ids &r) { r.convertIdsToUuids(OApiIdToUuidList()); }), "POST", "/ids/",
             "", "", "application/json", "[]", 200, idToUuidFixture,
             "convertIdsToUuidsResult(OApiIdToUuidMap)", "convertIdsToUuidsFailed(ApiError)", false,
             "{\"a\":{\"x\":1}}", "OApiIdToUuidMap."},
            {"ids: list to uuids", starter<Ids>([](Ids &r) {
                 // The id is set as a number and must be written as 42 without quotes, because the
                 // parsed bodies are compared and a number does not equal the text of the same
                 // digits.
                 OApiIdToUuid item;
                 item.setType(QStringLiteral("document"));
                 item.setId(42);
                 OApiIdToUuidList list;
                 list.append(item);
                 r.convertIdsToUuids(list);
             }),
             "POST", "/ids/", "", "", "application/json", R"([{"type":"document","id":42}])", 200,
             idToUuidFixture, "convertIdsToUuidsResult(OApiIdToUuidMap)",
             "convertIdsToUuidsFailed(ApiError)", false, "", ""},
            {"ids: all, comma list unchanged",
             starter<Ids>([](Ids &r) { r.getAll(QStringLiteral("1,2,3")); }), "GET",
             "/ids/all/1,2,3/", "", "", "", "", 200, uuidToIdMapFixture,
             "getAllResult(OApiUuidToIdMap)", "getAllFailed(ApiError)", false, "{\"a\":\"text\"}",
             "OApiUuidToIdMap."},
            // files
            {"files: listing, every option unset",
             starter<Files>([](Files &r) { r.getFilesList({}, {}, {}, {}, {}, {}, {}, {}); }),
             "GET", "/files/", "", fileType, "", "", 200, filePageFixture,
             "getFilesListResult(OApiFilesMetadataResultList,ApiRequest::ReplyHeaders)",
             "getFilesListFailed(ApiError)", true, "[{\"filehash\":\"x\"}]",
             "OApiFilesMetadataResultList."},
            {"files: listing, short form", starter<Files>([](Files &r) { r.getFilesList(); }),
             "GET", "/files/", "", fileType, "", "", 200, filePageFixture,
             "getFilesListResult(OApiFilesMetadataResultList,ApiRequest::ReplyHeaders)",
             "getFilesListFailed(ApiError)", true, "", ""},
            {"files: listing, trashed true and limit 0", starter<Files>([](Files &r) {
                 // Sets the eight options, with true and 0 among them. Five of the texts around
                 // them have the same type, so the distinct values t1, t2, cat-1 and fi-0 show
                 // that no two were swapped under their keys.
                 r.getFilesList(QStringLiteral("doc-1"), QStringLiteral("g1"), QStringLiteral("t1"),
                                QStringLiteral("t2"), true, QStringLiteral("cat-1"), 0,
                                QStringLiteral("fi-0"));
             }),
             "GET", "/files/",
             "document_id=doc-1&group_id=g1&added_since=t1&deleted_since=t2&include_trashed=true&"
             "catalog_id=cat-1&limit=0&marker=fi-0",
             fileType, "", "", 200, filePageFixture,
             "getFilesListResult(OApiFilesMetadataResultList,ApiRequest::ReplyHeaders)",
             "getFilesListFailed(ApiError)", true, "", ""},
            {"files: listing, trashed false, empty texts not sent", starter<Files>([](Files &r) {
                 // Four of the options are empty texts and must vanish, while false and 100 are
                 // sent. Of eight arguments, three items remain: group_id, include_trashed and
                 // limit.
                 r.getFilesList(QString(), QStringLiteral("g1"), QString(), QString(), false,
                                QString(), 100, QString());
             }),
             "GET", "/files/", "group_id=g1&include_trashed=false&limit=100", fileType, "", "", 200,
             filePageFixture,
             "getFilesListResult(OApiFilesMetadataResultList,ApiRequest::ReplyHeaders)",
             "getFilesListFailed(ApiError)", true, "", ""},
            {"files: download",
             starter<Files>([](Files &r) {
                 // The answer is JSON text, but to a download it is just bytes, so there is no bad
                 // answer to refuse. The first argument of the result signal is a text with the
                 // place of the saved file, the second the headers.
                 r.downloadFile(QStringLiteral("fi-1"), downloadTarget(),
                                ApiFilesTasklet::FileSizeLimit);
             }),
             "GET", "/files/fi-1/", "", "", "", "", 200, fileFixture,
             "downloadFileSaved(QString,ApiRequest::ReplyHeaders)",
             "downloadFileFailed(ApiError)", true, "", ""},
            {"files: removal",
             starter<Files>([](Files &r) { r.deleteFile(QStringLiteral("fi-1")); }), "DELETE",
             "/files/fi-1/", "", "", "", "", 204, "", "deleteFileResult()",
             "deleteFileFailed(ApiError)", false, "", ""},
            {"files: upload with its type", starter<Files>([](Files &r) {
                 // The type in the last argument becomes the Content-Type, and the body must be
                 // the bytes as passed, since it does not begin with a brace or bracket. The
                 // document link and the file name are checked in fileUploadHeaders().
                 r.uploadFile("%PDF-1.4 body", QStringLiteral("doc-1"),
                              QStringLiteral("attachment; filename*=UTF-8''a.pdf"),
                              QStringLiteral("application/pdf"));
             }),
             "POST", "/files/", "", fileType, "application/pdf", "%PDF-1.4 body", 201, fileFixture,
             "uploadFileResult(OApiFileMetadata)", "uploadFileFailed(ApiError)", false,
             "{\"filehash\":\"x\"}", "OApiFileMetadata."},
            {"files: upload of bytes alone",
             starter<Files>([](Files &r) { r.uploadFile("plain bytes"); }), "POST", "/files/", "",
             fileType, formType, "plain bytes", 201, fileFixture,
             "uploadFileResult(OApiFileMetadata)", "uploadFileFailed(ApiError)", false, "", ""},
            // ids from outside stay one segment of the intended resource
            {"escaping: slash, question mark and hash",
             starter<Docs>([](Docs &r) { r.getDocument(QStringLiteral("a/../b?view=all#x")); }),
             "GET", "/documents/a%2F..%2Fb%3Fview%3Dall%23x/", "", documentType, "", "", 200,
             documentFixture, "getDocumentResult(OApiUserDocument)", "getDocumentFailed(ApiError)",
             false, "", ""},
            {"escaping: both ids of a link", starter<Folders>([](Folders &r) {
                 // Each id is escaped by itself: f/1 becomes f%2F1 and d?1 becomes d%3F1. Left as
                 // it is, the slash would add a path segment and the question mark would start a
                 // query.
                 r.removeDocumentFromFolder(QStringLiteral("f/1"), QStringLiteral("d?1"));
             }),
             "DELETE", "/folders/f%2F1/documents/d%3F1/", "", "", "", "", 204, "",
             "removeDocumentFromFolderResult()", "removeDocumentFromFolderFailed(ApiError)", false,
             "", ""},
            {"escaping: hash unchanged", starter<Trash>([](Trash &r) {
                 // The counterpart to the escaping rows: a text of digits and letters must pass
                 // through unchanged, which guards against escaping too much.
                 r.getDocument(QStringLiteral("3f786850e387550fdab836ed7e6dc881de23001b"));
             }),
             "GET", "/trash/3f786850e387550fdab836ed7e6dc881de23001b/", "", documentType, "", "",
             200, documentFixture, "getDocumentResult(OApiUserDocument)",
             "getDocumentFailed(ApiError)", false, "", ""},
            // styles
            {"styles: filter by ids",
             starter<Styles>([](Styles &r) { r.filter(QStringLiteral("apa,nature")); }), "GET",
             "/styles/", "filter=apa%2Cnature", "", "", "", 200, stylesFilterFixture,
             "filterResult(OApiStylesFilterResult)", "filterFailed(ApiError)", false, "[]",
             "OApiStylesFilterResult."},
            {"styles: empty filter not sent",
             starter<Styles>([](Styles &r) { r.filter(QString()); }), "GET", "/styles/", "", "", "",
             "", 200, stylesFilterFixture, "filterResult(OApiStylesFilterResult)",
             "filterFailed(ApiError)", false, "", ""},
            {"styles: search, offset 0 and limit 20",
             starter<Styles>([](Styles &r) { r.search(QStringLiteral("apa"), 0, 20); }), "GET",
             "/styles/search/", "query=apa&offset=0&limit=20", "", "", "", 200, stylesSearchFixture,
             "searchResult(OApiStylesSearchResult)", "searchFailed(ApiError)", false,
             R"({"query":"apa","offset":0,"csls":[]})", "OApiStylesSearchResult."},
            {"styles: search, query alone",
             starter<Styles>([](Styles &r) { r.search(QStringLiteral("a b&c")); }), "GET",
             "/styles/search/", "query=a%20b%26c", "", "", "", 200, stylesSearchFixture,
             "searchResult(OApiStylesSearchResult)", "searchFailed(ApiError)", false, "", ""},
            // profiles
            {"profiles: migrated", starter<Profiles>([](Profiles &r) { r.getSelfMigrated(); }),
             "GET", "/profiles/me/migrated/", "", "", "", "", 200, R"({"is_migrated":true})",
             "getSelfMigratedResult(OApiMigrated)", "getSelfMigratedFailed(ApiError)", false, "[]",
             "OApiMigrated."},
            {"profiles: migratable", starter<Profiles>([](Profiles &r) { r.getSelfMigratable(); }),
             "GET", "/profiles/me/migratable/", "", "", "", "", 200,
             R"({"status":"optional","text":"Move now"})",
             "getSelfMigratableResult(OApiMigratable)", "getSelfMigratableFailed(ApiError)", false,
             "[]", "OApiMigratable."},
            {"profiles: unset privacy is sent as null", starter<Profiles>([](Profiles &r) {
                 // The object is left as built, and the body must be an object with privacy set to
                 // null. An empty object would not do, as the comparison needs the key.
                 r.updateSelfProfilePrivacy(OApiProfilePrivacy());
             }),
             "PATCH", "/profiles/v1/me/settings/", "", profileSettingsType, profileSettingsType,
             R"({"privacy":null})", 200, "", "updateSelfProfilePrivacyResult()",
             "updateSelfProfilePrivacyFailed(ApiError)", false, "", ""},
            {"profiles: privacy", starter<Profiles>([](Profiles &r) {
                 // Sets false, true and a text. The false must be written out, not dropped as if
                 // unset. The server answers with an object, but the result signal has no
                 // arguments, so its content is not passed on.
                 OApiPrivacy privacy;
                 privacy.setSearchEngineIndexable(false);
                 privacy.setFollowerRestricted(true);
                 privacy.setVisibility(QStringLiteral("private"));
                 OApiProfilePrivacy settings;
                 settings.setPrivacy(privacy);
                 r.updateSelfProfilePrivacy(settings);
             }),
             "PATCH", "/profiles/v1/me/settings/", "", profileSettingsType, profileSettingsType,
             R"({"privacy":{"search_engine_indexable":false,"follower_restricted":true,
                 "visibility":"private"}})",
             200, R"({"privacy":{}})", "updateSelfProfilePrivacyResult()",
             "updateSelfProfilePrivacyFailed(ApiError)", false, "", ""},
            {"profiles: own profile", starter<Profiles>([](Profiles &r) { r.getSelfProfile(); }),
             "GET", "/profiles/me/", "", profilesType, "", "", 200, profileFixture,
             "getSelfProfileResult(OApiProfile)", "getSelfProfileFailed(ApiError)", false,
             R"({"id":"p-1","email":"a@example.org"})", "OApiProfile."},
            {"profiles: empty uuid asks for the resource",
             starter<Profiles>([](Profiles &r) { r.getUserProfile(QString()); }), "GET",
             "/profiles/", "", profilesType, "", "", 200, profileFixture,
             "getUserProfileResult(OApiProfile)", "getUserProfileFailed(ApiError)", false, "{}",
             "OApiProfile."},
            {"profiles: another user",
             starter<Profiles>([](Profiles &r) { r.getUserProfile(QStringLiteral("p-2")); }), "GET",
             "/profiles/p-2/", "", profilesType, "", "", 200, profileFixture,
             "getUserProfileResult(OApiProfile)", "getUserProfileFailed(ApiError)", false, "", ""},
            {"profiles: change sends only what is set", starter<Profiles>([](Profiles &r) {
                 // This PATCH sends just the field that was set, unlike the ones for folders and
                 // groups, which add nulls. The type of the body also differs from the type asked
                 // for in Accept.
                 OApiProfileAmendment amendment;
                 amendment.setFirstName(QStringLiteral("Ada"));
                 r.updateSelfProfile(amendment);
             }),
             "PATCH", "/profiles/me/", "", profilesType,
             "application/vnd.corvanta-profile-amendment.1+json", R"({"first_name":"Ada"})", 200,
             profileFixture, "updateSelfProfileResult(OApiProfile)",
             "updateSelfProfileFailed(ApiError)", false, "{\"id\":\"p-1\"}", "OApiProfile."},
            // features, crash reports and events
            {"features", starter<Features>([](Features &r) { r.getApplicationFeatures(); }), "GET",
             "/application_features/", "", "application/vnd.corvanta-features.1+json", "", "", 200,
             R"([{"name":"groups"},{"name":"recommendations"}])",
             "getApplicationFeaturesResult(OApiFeaturesList)",
             "getApplicationFeaturesFailed(ApiError)", false, R"({"name":"groups"})",
             "OApiFeaturesList."},
            {"crash reports: bytes unchanged",
             starter<Crash>([](Crash &r) { r.uploadReport(crashDump); }), "POST", "/crash_reports/",
             "", "", formType, crashDump, 201, R"({"id":"cr-1"})",
             "uploadReportResult(OApiCrashReport)", "uploadReportFailed(ApiError)", false, "{}",
             "OApiCrashReport."},
            {"crash reports: no bytes still posts",
             starter<Crash>([](Crash &r) { r.uploadReport(QByteArray()); }), "POST",
             "/crash_reports/", "", "", formType, "", 201, R"({"id":"cr-1"})",
             "uploadReportResult(OApiCrashReport)", "uploadReportFailed(ApiError)", false, "", ""},
            {"events: empty batch", starter<Events>([](Events &r) { r.send(OApiEventList()); }),
             "POST", "/events/_batch/", "", "", "application/json", "[]", 204, "", "sendResult()",
             "sendFailed(ApiError)", false, "", ""},
            {"events: one event", starter<Events>([](Events &r) { r.send(oneEvent()); }), "POST",
             "/events/_batch/", "", "", "application/json",
             R"([{"origin":{"type":"desktop"},"name":"opened","timestamp":1765650000000,
                 "session_id":"s-1","properties":{"view":"library"},"sequence_number":3,
                 "sent_at":1765650001000}])",
             204, "", "sendResult()", "sendFailed(ApiError)", false, "", ""},
            // metadata lookup
            {"metadata: DOI lookup without a DOI",
             starter<Metadata>([](Metadata &r) { r.lookupDoi(); }), "GET", "/metadata/doi/", "",
             plainDocumentType, "", "", 200, plainDocumentFixture,
             "lookupDoiResult(OApiPlainDocument)", "lookupDoiFailed(ApiError)", false,
             R"({"year":2020})", "OApiPlainDocument."},
            {"metadata: DOI lookup, unset option",
             starter<Metadata>([](Metadata &r) { r.lookupDoi(Option<QString>()); }), "GET",
             "/metadata/doi/", "", plainDocumentType, "", "", 200, plainDocumentFixture,
             "lookupDoiResult(OApiPlainDocument)", "lookupDoiFailed(ApiError)", false, "", ""},
            {"metadata: a DOI travels as a query value",
             starter<Metadata>([](Metadata &r) { r.lookupDoi(QStringLiteral("10.1000/a&b=c")); }),
             "GET", "/metadata/doi/", "doi=10.1000%2Fa%26b%3Dc", plainDocumentType, "", "", 200,
             plainDocumentFixture, "lookupDoiResult(OApiPlainDocument)",
             "lookupDoiFailed(ApiError)", false, "", ""},
            {"metadata: PubMed lookup",
             starter<Metadata>([](Metadata &r) { r.lookupPmid(QStringLiteral("12345")); }), "GET",
             "/metadata/pmid/", "pmid=12345", plainDocumentType, "", "", 200, plainDocumentFixture,
             "lookupPmidResult(OApiPlainDocument)", "lookupPmidFailed(ApiError)", false, "[]",
             "OApiPlainDocument."},
            {"metadata: arXiv lookup",
             starter<Metadata>([](Metadata &r) { r.lookupArxiv(QStringLiteral("2101.00001")); }),
             "GET", "/metadata/arxiv/", "arxiv=2101.00001", plainDocumentType, "", "", 200,
             plainDocumentFixture, "lookupArxivResult(OApiPlainDocument)",
             "lookupArxivFailed(ApiError)", false, "{}", "OApiPlainDocument."},
            {"metadata: search by title alone", starter<Metadata>([](Metadata &r) {
                 // The options are told apart by position: the fourth alone is set and must arrive
                 // as title. The space in it is written as %20. The bad answer has a score but no
                 // catalog_id.
                 r.search({}, {}, {}, QStringLiteral("A paper"), {}, {}, {}, {});
             }),
             "GET", "/metadata/", "title=A%20paper",
             "application/vnd.corvanta-document-lookup.1+json", "", "", 200,
             R"({"score":90,"catalog_id":"c-1"})", "searchResult(OApiMetadataLookupResult)",
             "searchFailed(ApiError)", false, R"({"score":90})", "OApiMetadataLookupResult."},
            {"metadata: search, empty option dropped", starter<Metadata>([](Metadata &r) {
                 // The second option is an empty text and must be dropped without moving the
                 // others. Eight arguments thus give seven items, and the third value still
                 // arrives as pmid.
                 r.search(QStringLiteral("2101.00001"), QString(), QStringLiteral("12345"),
                          QStringLiteral("T"), QStringLiteral("f00d"), QStringLiteral("Doe"),
                          QStringLiteral("2020"), QStringLiteral("Nature"));
             }),
             "GET", "/metadata/",
             "arxiv=2101.00001&pmid=12345&title=T&filehash=f00d&authors=Doe&year=2020&source="
             "Nature",
             "application/vnd.corvanta-document-lookup.1+json", "", "", 200,
             R"({"score":90,"catalog_id":"c-1"})", "searchResult(OApiMetadataLookupResult)",
             "searchFailed(ApiError)", false, "", ""},
            {"metadata: search without values", starter<Metadata>([](Metadata &r) { r.search(); }),
             "GET", "/metadata/", "", "application/vnd.corvanta-document-lookup.1+json", "", "",
             200, R"({"score":90,"catalog_id":"c-1"})", "searchResult(OApiMetadataLookupResult)",
             "searchFailed(ApiError)", false, "", ""},
            // catalogue search and recommendations
            {"catalogue search, every option", starter<Catalog>([](Catalog &r) {
                 // Query, limit, the two years and the flag come in this order. The flag is false
                 // and must be sent as open_access=false, so that asking for it differs from
                 // leaving it open.
                 r.search(QStringLiteral("graphene"), 20, 2010, 2020, false);
             }),
             "GET", "/search/catalog/",
             "query=graphene&limit=20&min_year=2010&max_year=2020&open_access=false", documentType,
             "", "", 200, R"([{"title":"A"},{"title":"B"}])",
             "searchResult(OApiPlainDocumentList,ApiRequest::ReplyHeaders)",
             "searchFailed(ApiError)", true, R"({"title":"A"})", "OApiPlainDocumentList."},
            {"catalogue search, empty query",
             starter<Catalog>([](Catalog &r) { r.search(QString(), 10); }), "GET",
             "/search/catalog/", "limit=10", documentType, "", "", 200, R"([])",
             "searchResult(OApiPlainDocumentList,ApiRequest::ReplyHeaders)",
             "searchFailed(ApiError)", true, R"([{"title":"A"},{"year":1}])",
             "OApiPlainDocumentList."},
            {"recommendations of three documents", starter<Recommend>([](Recommend &r) {
                 // The inner braces hold the ids and the outer ones the list object around them.
                 // In a form body the commas are escaped, so a, b and c become ids=a%2Cb%2Cc,
                 // compared byte for byte.
                 r.documents({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
             }),
             "POST", "/recommendations/documents/", "", "", formType, "ids=a%2Cb%2Cc", 200,
             R"({"recommendations":[{"id":"c-2","score":5}]})",
             "documentsResult(OApiRecommendationsResult)", "documentsFailed(ApiError)", false,
             R"({"recommendations":[{"id":"c-2"}]})", "OApiRecommendationsResult."},
            {"recommendations of no documents",
             starter<Recommend>([](Recommend &r) { r.documents({}); }), "POST",
             "/recommendations/documents/", "", "", formType, "", 200, R"({"recommendations":[]})",
             "documentsResult(OApiRecommendationsResult)", "documentsFailed(ApiError)", false, "",
             ""},
            // recently read
            {"recently read: deleting all",
             starter<Recent>([](Recent &r) { r.deleteRecentlyRead(); }), "DELETE",
             "/recently_read/", "", "", "", "", 204, "", "deleteRecentlyReadResult()",
             "deleteRecentlyReadFailed(ApiError)", false, "", ""},
            {"recently read: deleting, unset option",
             starter<Recent>([](Recent &r) { r.deleteRecentlyRead(Option<QString>()); }), "DELETE",
             "/recently_read/", "", "", "", "", 204, "", "deleteRecentlyReadResult()",
             "deleteRecentlyReadFailed(ApiError)", false, "", ""},
            {"recently read: deleting one file", starter<Recent>([](Recent &r) {
                 // The id contains the characters that separate query items. They must be escaped
                 // to %26, %3D and %2B; otherwise the server would see a second file_id, and the
                 // plus could be read as a space.
                 r.deleteRecentlyRead(QStringLiteral("f-1&file_id=f-2+x"));
             }),
             "DELETE", "/recently_read/", "file_id=f-1%26file_id%3Df-2%2Bx", "", "", "", 204, "",
             "deleteRecentlyReadResult()", "deleteRecentlyReadFailed(ApiError)", false, "", ""},
            {"recently read: listing, limit 0",
             starter<Recent>([](Recent &r) { r.getRecentlyRead(0); }), "GET", "/recently_read/",
             "limit=0", "", "", "", 200, "[" + recentlyReadFixture + "]",
             "getRecentlyReadResult(OApiRecentlyReadList)", "getRecentlyReadFailed(ApiError)",
             false, R"([{"file_id":"f-1"}])", "OApiRecentlyReadList."},
            {"recently read: listing all", starter<Recent>([](Recent &r) { r.getRecentlyRead(); }),
             "GET", "/recently_read/", "", "", "", "", 200, "[]",
             "getRecentlyReadResult(OApiRecentlyReadList)", "getRecentlyReadFailed(ApiError)",
             false, "", ""},
            {"recently read: saving sends what is set", starter<Recent>([](Recent &r) {
                 // The unset id must not appear in the body. This case accepts 201 and also 200
                 // through otherStatus, so the wrong status tried against it is 202. The bad
                 // answer has both ids but no page.
                 OApiRecentlyRead position;
                 position.setFileId(QStringLiteral("f-1"));
                 position.setPage(3);
                 // One half has an exact binary form, so the value written to JSON and the one in
                 // the expected body compare as equal without any tolerance.
                 position.setVerticalPosition(0.5);
                 r.saveRecentlyRead(position);
             }),
             "POST", "/recently_read/", "", "", "application/vnd.corvanta-recently-read.1+json",
             R"({"file_id":"f-1","page":3,"vertical_position":0.5})", 201, recentlyReadFixture,
             "saveRecentlyReadResult(OApiRecentlyRead)", "saveRecentlyReadFailed(ApiError)", false,
             R"({"id":"r-1","file_id":"f-1"})", "OApiRecentlyRead.", 200},
            // catalogue documents and enrichments
            {"catalogue: canonical ids of no ids",
             starter<Canonical>([](Canonical &r) { r.canonicalIds({}); }), "POST",
             "/document/canonical_ids/", "", "", formType, "", 200, R"({"a":"c-1"})",
             "canonicalIdsResult(OApiCanonicalDocumentIds)", "canonicalIdsFailed(ApiError)", false,
             "[]", "OApiCanonicalDocumentIds."},
            {"catalogue: canonical ids", starter<Canonical>([](Canonical &r) {
                 // Two ids are sent in one form field as ids=a%2Cb, and the answer maps each of
                 // them to its canonical id.
                 r.canonicalIds({{QStringLiteral("a"), QStringLiteral("b")}});
             }),
             "POST", "/document/canonical_ids/", "", "", formType, "ids=a%2Cb", 200,
             R"({"a":"c-1","b":"c-2"})", "canonicalIdsResult(OApiCanonicalDocumentIds)",
             "canonicalIdsFailed(ApiError)", false, "", ""},
            {"catalogue: documents of a, b, c", starter<Canonical>([](Canonical &r) {
                 // The same kind of id list as in the form posts, but here it is part of the path,
                 // where the commas stay as they are. A bad answer has a record under the key a
                 // that lacks url and stats.
                 r.documents({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
             }),
             "GET", "/document/canonical/a,b,c/", "", "", "", "", 200,
             "{\"a\":" + canonicalDocumentFixture + "}", "documentsResult(OApiCanonicalDocuments)",
             "documentsFailed(ApiError)", false, R"({"a":{"title":"A paper"}})",
             "OApiCanonicalDocuments."},
            {"catalogue: one document",
             starter<Canonical>([](Canonical &r) { r.oneDocument(QStringLiteral("abc")); }), "GET",
             "/document/canonical/abc/", "", "", "", "", 200, canonicalDocumentFixture,
             "oneDocumentResult(OApiCanonicalDocument)", "oneDocumentFailed(ApiError)", false,
             R"({"title":"A paper","url":"u"})", "OApiCanonicalDocument."},
            {"catalogue: download location",
             starter<Canonical>([](Canonical &r) { r.downloadUrl(QStringLiteral("f00d")); }), "GET",
             "/document/download/hash/f00d/", "", "", "", "", 200,
             R"({"url":"https://files.example.org/f00d"})",
             "downloadUrlResult(QByteArray,ApiRequest::ReplyHeaders)",
             "downloadUrlFailed(ApiError)", true, "", ""},
            {"enrichments: contents",
             starter<Enrich>([](Enrich &r) { r.toc(QStringLiteral("f00d")); }), "GET",
             "/enrichments/toc/f00d/", "", "", "", "", 200,
             R"({"elements":[{"id":1,"type":"heading","label":"Introduction"}]})",
             "tocResult(OApiEnrichmentContentsFetchResult)", "tocFailed(ApiError)", false,
             R"({"elements":[{"id":1}]})", "OApiEnrichmentContentsFetchResult."},
            {"enrichments: entity search, empty text",
             starter<Enrich>([](Enrich &r) { r.search(QString()); }), "GET",
             "/enrichments/entity-search/", "", "", "", "", 200, R"(["graphene"])",
             "searchResult(OApiEnrichmentEntitySearchResult)", "searchFailed(ApiError)", false,
             R"({"q":"x"})", "OApiEnrichmentEntitySearchResult."},
            {"enrichments: entity search",
             starter<Enrich>([](Enrich &r) { r.search(QStringLiteral("gene x")); }), "GET",
             "/enrichments/entity-search/", "q=gene%20x", "", "", "", 200, R"(["gene x"])",
             "searchResult(OApiEnrichmentEntitySearchResult)", "searchFailed(ApiError)", false, "",
             ""},
            {"enrichments: entities",
             starter<Enrich>([](Enrich &r) { r.entities(QStringLiteral("f00d")); }), "GET",
             "/enrichments/entities/f00d/system/", "", "", "", "", 200,
             R"({"entities":[{"entity":{"id":1,"type":"gene"}}]})",
             "entitiesResult(OApiEnrichmentEntitiesFetchResult)", "entitiesFailed(ApiError)", false,
             R"({"entities":[{}]})", "OApiEnrichmentEntitiesFetchResult."},
            // service status
            {"service status: an object is not a list",
             starter<Status>([](Status &r) { r.status(); }), "GET", "/service_status/", "", "", "",
             "", 200, serviceStatusFixture, "statusResult(OApiServiceStatusList)",
             "statusFailed(ApiError)", false, "{\"message\":" + serviceStatusMessage + "}",
             "OApiServiceStatusList."},
            {"service status: an entry without its message",
             starter<Status>([](Status &r) { r.status(); }), "GET", "/service_status/", "", "", "",
             "", 200, serviceStatusFixture, "statusResult(OApiServiceStatusList)",
             "statusFailed(ApiError)", false, "[{\"link\":\"x\"}]", "OApiServiceStatusList."},
    };
    return table;
}

// Finds the row whose expectations an entry of idsInPaths() shares. A name that matches no row
// ends the test program through qFatal(), so a renamed row is noticed at once and not silently
// skipped.
const Case &caseNamed(const char *name)
{
    for (const Case &c : cases()) {
        // Compares the characters, not the pointers: equal literals in the two tables need not
        // have the same address. The first match wins, so a row name that occurs twice would hide
        // the second row.
        if (qstrcmp(c.name, name) == 0)
            return c;
    }
    qFatal("no request row named %s", name);
}

// Every request that puts an id into its path: the row of cases() whose
// expectations it shares, the operation with the id given, and the path
// on the wire with "%1" where the id goes.
struct IdInPath
{
    // Has to be the exact name of a row of cases(), including its punctuation.
    const char *row;
    // Must call the operation with the same other arguments as that row, because the query, the
    // body and the headers are still checked against it.
    std::function<OpenApiRequest *(const QString &)> start;
    QByteArray path;
};

// Like starter(), but the id stays open until the call. T is again named by the caller, and each
// call of the result gives a new object that the caller owns.
template<typename T>
std::function<OpenApiRequest *(const QString &)>
withId(std::function<void(T &, const QString &)> operation)
{
    return [operation](const QString &id) {
        auto *request = new T;
        operation(*request, id);
        return request;
    };
}

// An operation that takes an id into its path belongs in this list as well as in cases(); without
// an entry here its escaping is tested with ordinary ids at best.
const QList<IdInPath> &idsInPaths()
{
    using Ann = OApiRequestAnnotations;
    using Docs = OApiRequestDocuments;
    using Trash = OApiRequestTrash;
    using Folders = OApiRequestFolders;
    using Groups = OApiRequestGroupsv2;
    using Ids = OApiRequestIds;
    using Profiles = OApiRequestProfiles;
    using Canonical = OApiRequestDocument;
    using Enrich = OApiRequestEnrichments;
    using Files = OApiRequestFiles;
    static const QList<IdInPath> table = {
            {"annotations: change writes nulls",
             withId<Ann>([](Ann &r, const QString &id) {
                 // Nothing is set on the update object, as in the shared row, so the body is again
                 // the five nulls. Just the id differs.
                 r.updateAnnotation(OApiAnnotationUpdate(), id);
             }),
             "/annotations/%1/"},
            {"annotations: removal",
             withId<Ann>([](Ann &r, const QString &id) { r.deleteAnnotation(id); }),
             "/annotations/%1/"},
            {"documents: trashing",
             withId<Docs>([](Docs &r, const QString &id) { r.trashDocument(id); }),
             "/documents/%1/trash/"},
            {"documents: removal",
             withId<Docs>([](Docs &r, const QString &id) { r.deleteDocument(id); }),
             "/documents/%1/"},
            {"documents: conditional change", withId<Docs>([](Docs &r, const QString &id) {
                 // The date is the one from the shared row. It travels as a header and has no part
                 // in the path, so the expected path has the id alone.
                 r.updateDocument(OApiUserDocument(), id,
                                  QStringLiteral("Tue, 01 Dec 2026 10:00:00 GMT"));
             }),
             "/documents/%1/"},
            {"documents: read with view", withId<Docs>([](Docs &r, const QString &id) {
                 // The view has to remain bib, since the shared row expects view=bib after the
                 // path. It also shows that the question mark in the hostile id does not mix with
                 // the real query.
                 r.getDocument(id, QStringLiteral("bib"));
             }),
             "/documents/%1/"},
            {"trash: read", withId<Trash>([](Trash &r, const QString &id) { r.getDocument(id); }),
             "/trash/%1/"},
            {"trash: restoring",
             withId<Trash>([](Trash &r, const QString &id) { r.restoreDocument(id); }),
             "/trash/%1/restore/"},
            {"trash: removal for good",
             withId<Trash>([](Trash &r, const QString &id) { r.deleteDocument(id); }),
             "/trash/%1/"},
            {"folders: documents in a folder, limit 0",
             withId<Folders>([](Folders &r, const QString &id) { r.getDocumentsInFolder(id, 0); }),
             "/folders/%1/documents/"},
            {"folders: adding a document", withId<Folders>([](Folders &r, const QString &id) {
                 // The id in the body stays doc-1, as the shared row demands. The hostile id is
                 // used for the folder in the path alone.
                 OApiObjectId document;
                 document.setId(QStringLiteral("doc-1"));
                 r.putDocumentIntoFolder(id, document);
             }),
             "/folders/%1/documents/"},
            {"folders: change writes the name and nulls",
             withId<Folders>([](Folders &r, const QString &id) {
                 // The folder must be the one with just a name, because the body is compared with
                 // folderNameAndNulls from the shared row.
                 r.updateFolder(folderWithName(), id);
             }),
             "/folders/%1/"},
            {"folders: removal",
             withId<Folders>([](Folders &r, const QString &id) { r.removeFolder(id); }),
             "/folders/%1/"},
            {"folders: taking a document out", withId<Folders>([](Folders &r, const QString &id) {
                 // One id fills both places. The path has %1 twice and the replacement handles
                 // both, so each of the two segments is checked for escaping in a single run.
                 r.removeDocumentFromFolder(id, id);
             }),
             "/folders/%1/documents/%1/"},
            {"groups: change writes the name and nulls",
             withId<Groups>([](Groups &r, const QString &id) {
                 r.modifyGroup(id, groupWithName());
             }),
             "/groups/v2/%1/"},
            {"groups: renaming sends the name alone",
             withId<Groups>([](Groups &r, const QString &id) {
                 // The name must stay Lab to match the body of the shared row, which holds nothing
                 // but that name.
                 r.renameGroup(id, QStringLiteral("Lab"));
             }),
             "/groups/v2/%1/"},
            {"groups: members, limit 0", withId<Groups>([](Groups &r, const QString &id) {
                 // Keeps the limit of 0, because the shared row expects limit=0 in the query.
                 r.getMembersForGroup(id, {}, 0, {});
             }),
             "/groups/v2/%1/members/"},
            {"groups: removal",
             withId<Groups>([](Groups &r, const QString &id) { r.deleteGroup(id); }),
             "/groups/v2/%1/"},
            {"groups: invitations", withId<Groups>([](Groups &r, const QString &id) {
                 // The same invitation as in the shared row, built again because the body is
                 // compared with the one given there.
                 OApiGroupInvitation invitation;
                 invitation.setEmail(QStringLiteral("a@example.org"));
                 OApiGroupInvitationList list;
                 list.append(invitation);
                 OApiGroupInvitations recipients;
                 recipients.setRecipients(list);
                 r.createGroupInvitations(id, recipients);
             }),
             "/groups/v2/%1/invitations/"},
            {"groups: one group",
             withId<Groups>([](Groups &r, const QString &id) { r.getGroupById(id); }),
             "/groups/v2/%1/"},
            {"groups: removing a member", withId<Groups>([](Groups &r, const QString &id) {
                 // Uses the id for the group and for the member, and the path has %1 in both
                 // places.
                 r.removeMemberOfGroup(id, id);
             }),
             "/groups/v2/%1/members/%1/"},
            {"groups: removing the followers",
             withId<Groups>([](Groups &r, const QString &id) { r.removeFollowerOfGroup(id); }),
             "/groups/v2/%1/followers/"},
            {"ids: uuid to id",
             withId<Ids>([](Ids &r, const QString &id) { r.convertUuidToId(id); }), "/ids/%1/"},
            {"ids: all, comma list unchanged",
             withId<Ids>([](Ids &r, const QString &id) { r.getAll(id); }), "/ids/all/%1/"},
            {"profiles: another user",
             withId<Profiles>([](Profiles &r, const QString &id) { r.getUserProfile(id); }),
             "/profiles/%1/"},
            {"files: download",
             withId<Files>([](Files &r, const QString &id) {
                 // The hostile id goes into the URL, while the local file name comes from
                 // downloadTarget(), so the slashes in the id play no part in the target that is
                 // passed.
                 r.downloadFile(id, downloadTarget(), ApiFilesTasklet::FileSizeLimit);
             }),
             "/files/%1/"},
            {"files: removal", withId<Files>([](Files &r, const QString &id) { r.deleteFile(id); }),
             "/files/%1/"},
            {"catalogue: documents of a, b, c",
             withId<Canonical>([](Canonical &r, const QString &id) { r.documents({{id}}); }),
             "/document/canonical/%1/"},
            {"catalogue: one document",
             withId<Canonical>([](Canonical &r, const QString &id) { r.oneDocument(id); }),
             "/document/canonical/%1/"},
            {"catalogue: download location",
             withId<Canonical>([](Canonical &r, const QString &id) { r.downloadUrl(id); }),
             "/document/download/hash/%1/"},
            {"enrichments: contents",
             withId<Enrich>([](Enrich &r, const QString &id) { r.toc(id); }),
             "/enrichments/toc/%1/"},
            {"enrichments: entities",
             withId<Enrich>([](Enrich &r, const QString &id) { r.entities(id); }),
             "/enrichments/entities/%1/system/"},
    };
    return table;
}

// The text constructor of QSignalSpy expects what the SIGNAL macro makes: a code digit before the
// signature. The table keeps plain signatures, so the digit is put in front here. The result is a
// temporary, and its constData() is good just for the statement that uses it.
QByteArray signalText(const char *signature)
{
    return QByteArray::number(QSIGNAL_CODE) + signature;
}

// Makes the order of query items irrelevant: limit=5&marker=m and marker=m&limit=5 give the same
// list. Repeated items are kept, so an item sent twice is still a difference.
QByteArrayList sortedItems(const QByteArray &query)
{
    // Splitting an empty text would give a list with one empty item. The test for empty makes no
    // query mean no items.
    QByteArrayList items = query.isEmpty() ? QByteArrayList() : query.split('&');
    std::sort(items.begin(), items.end());
    return items;
}

// Returns the part after the first question mark, still escaped. For /files/?limit=0 the mark is
// at index 7 and the result is limit=0.
QByteArray queryOf(const TestHttpServer::Request &request)
{
    const int mark = request.target.indexOf('?');
    // Without a question mark the result is empty, the same as for a target that ends in one, so
    // the two are not told apart.
    return mark < 0 ? QByteArray() : request.target.mid(mark + 1);
}

// Turns the text into values that can be compared without regard to spacing or key order. Text
// that does not parse gives an invalid QVariant, which equals no object or array, so a broken body
// fails against a valid expectation.
QVariant jsonValue(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// Picks a status that the operation must refuse although it reports success. This shows that a
// request checks for its own code and not for the whole range of success codes.
int wrongStatusFor(const Case &c)
{
    // For an accepted 200 the choice is 201, for 201 or 204 it is 200, and for the case that
    // accepts both 201 and 200 it is 202. Two accepted codes can rule out at most two of the
    // three.
    for (int status : {200, 201, 202}) {
        if (status != c.status && status != c.otherStatus)
            return status;
    }
    return 500;
}

// One object of every request class.
const QList<QPair<const char *, std::function<OpenApiRequest *()>>> &requestKinds()
{
    // Holds functions and not objects, so that each test row gets a fresh object. A request class
    // missing here is not covered by unknownCallTypeEmitsNothing().
    static const QList<QPair<const char *, std::function<OpenApiRequest *()>>> kinds = {
            {"annotations", [] { return new OApiRequestAnnotations; }},
            {"documents", [] { return new OApiRequestDocuments; }},
            {"trash", [] { return new OApiRequestTrash; }},
            {"folders", [] { return new OApiRequestFolders; }},
            {"groups", [] { return new OApiRequestGroupsv2; }},
            {"ids", [] { return new OApiRequestIds; }},
            {"styles", [] { return new OApiRequestStyles; }},
            {"service status", [] { return new OApiRequestServiceStatus; }},
            {"profiles", [] { return new OApiRequestProfiles; }},
            {"features", [] { return new OApiRequestApplicationFeatures; }},
            {"crash reports", [] { return new OApiRequestCrashReports; }},
            {"events", [] { return new OApiRequestEvents; }},
            {"metadata", [] { return new OApiRequestMetadata; }},
            {"catalogue search", [] { return new OApiRequestSearchcatalog; }},
            {"recommendations", [] { return new OApiRequestRecommendations; }},
            {"recently read", [] { return new OApiRequestRecentlyRead; }},
            {"catalogue documents", [] { return new OApiRequestDocument; }},
            {"enrichments", [] { return new OApiRequestEnrichments; }},
            {"files", [] { return new OApiRequestFiles; }},
    };
    return kinds;
}

// Waits for up to 10000 and tells whether the token client has stopped. It is a singleton, so work
// left over from one test would otherwise run on into the next one, whose server is a different
// object.
bool tokenClientIdle()
{
    return TestTime::waitFor(
            [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000);
}

// Every operation: what goes out, what comes back on the accepted status,
// on another status and on an answer that misses a required key.
void checkResourceRequest(const Case &c)
{
    // Declared first and so destroyed last: the request objects below go away while the server
    // they talk to still exists.
    ApiTestEnvironment api;
    // An empty text is not valid JSON, so an answer without content is labelled as plain text. The
    // same label is used again for the refused round.
    const QByteArray contentType = c.answer.isEmpty() ? "text/plain" : "application/json";
    // The answer must be in place before the operation starts. The two extra headers are written
    // in different letter case on purpose of the lookups further down, which use the opposite
    // case.
    api.server.script(c.path,
                      {TestHttpServer::text(c.status, c.answer, contentType)
                               .header("Corvanta-Count", "7")
                               .header("date", "Sun, 13 Dec 2026 19:00:00 GMT")});

    // The operation is started before the spies exist. That works because the answer comes through
    // the event loop, which does not run until the wait below; an operation that emitted a signal
    // before returning would be missed.
    std::unique_ptr<OpenApiRequest> request(c.start());
    QSignalSpy results(request.get(), signalText(c.resultSignal).constData());
    QSignalSpy failures(request.get(), signalText(c.failedSignal).constData());
    // A mistyped signature gives a spy that stays at zero. For the failures that would look like
    // success, so both spies are checked before their counts are used.
    QVERIFY(results.isValid());
    QVERIFY(failures.isValid());
    // Waits for either outcome, so that an unexpected failure ends the wait at once and is
    // reported as a failure instead of as a timeout.
    QVERIFY(TestTime::waitFor([&] { return results.size() + failures.size() > 0; }, 15000));
    QCOMPARE(failures.size(), 0);
    QCOMPARE(results.size(), 1);

    const QList<TestHttpServer::Request> sent = api.server.requestsTo(c.path);
    // Exactly one request must reach this path. A wrongly escaped path shows up as zero here, and
    // the macro then returns before first() is called on an empty list.
    QCOMPARE(sent.size(), 1);
    const TestHttpServer::Request &out = sent.first();
    QCOMPARE(out.method, c.method);
    QCOMPARE(out.path(), c.path);
    // Compares the escaped items. With a limit of 20 and a view, limit=20&view=all matches
    // view=all&limit=20, but a colon sent in place of %3A does not match.
    QCOMPARE(sortedItems(queryOf(out)), sortedItems(c.query));
    QCOMPARE(out.header("Accept"), c.accept);
    QCOMPARE(out.header("Content-Type"), c.contentType);
    // The cases run with the access token that the environment provides by default. Getting a new
    // token first is the subject of changeWaitsForTheToken().
    QCOMPARE(out.header("Authorization"), QByteArray("Bearer access-1"));
    // Chooses the comparison by the first character of the expected body: a brace or bracket means
    // JSON values, other text means exact bytes. An empty expectation demands an empty body,
    // except for PATCH, where it leaves the body unchecked.
    if (c.body.startsWith('{') || c.body.startsWith('['))
        QVERIFY2(jsonValue(out.body) == jsonValue(c.body), out.body.constData());
    else if (!c.body.isEmpty())
        QCOMPARE(out.body, c.body);
    else if (c.method != "PATCH")
        QVERIFY(out.body.isEmpty());

    const QList<QVariant> arguments = results.first();
    if (c.headersPassed) {
        // The first argument is the result itself, the second the headers.
        QCOMPARE(arguments.size(), 2);
        const auto headers = arguments.at(1).value<ApiRequest::ReplyHeaders>();
        // Sent as Corvanta-Count and looked up in lower case; the next lookup does the reverse
        // with date and Date. Both must succeed, so the headers passed on have to ignore letter
        // case.
        QCOMPARE(headers.value(QStringLiteral("corvanta-count")).toByteArray(),
                 QByteArray("7"));
        QCOMPARE(headers.value(QStringLiteral("Date")).toByteArray(),
                 QByteArray("Sun, 13 Dec 2026 19:00:00 GMT"));
    } else {
        // A signature ending in () has no arguments and other ones without headers have one. For
        // deleteFileResult() that is 0, for uploadFileResult(OApiFileMetadata) it is 1.
        QCOMPARE(arguments.size(), QByteArray(c.resultSignal).endsWith("()") ? 0 : 1);
    }

    // Runs for cases with a second accepted status and repeats the call with the same answer, so
    // the status is the one thing that changes.
    if (c.otherStatus != 0) {
        api.server.script(c.path, {TestHttpServer::text(c.otherStatus, c.answer, contentType)});
        std::unique_ptr<OpenApiRequest> alsoAccepted(c.start());
        QSignalSpy otherResults(alsoAccepted.get(), signalText(c.resultSignal).constData());
        QSignalSpy otherFailures(alsoAccepted.get(), signalText(c.failedSignal).constData());
        // This wait returns true for a signal that arrives while it runs. Since no events are
        // handled between the start and this line, the signal cannot slip past beforehand.
        QVERIFY(otherResults.wait(TestTime::scaled(15000)));
        QCOMPARE(otherFailures.size(), 0);
    }

    // Another status than the accepted one fails.
    api.server.script(c.path, {TestHttpServer::text(wrongStatusFor(c), c.answer, contentType)});
    // The answer of this round is the good one, so the status is the single reason for which the
    // operation can fail. A request that looked at the body alone would emit a result here.
    std::unique_ptr<OpenApiRequest> refused(c.start());
    QSignalSpy refusedResults(refused.get(), signalText(c.resultSignal).constData());
    QSignalSpy refusedFailures(refused.get(), signalText(c.failedSignal).constData());
    QVERIFY(refusedFailures.wait(TestTime::scaled(15000)));
    // A refused status must not give a result in addition to the failure.
    QCOMPARE(refusedResults.size(), 0);

    // Cases without a bad answer end here: either the operation reads no data, or another row of
    // the same operation already covers the unreadable answer.
    if (c.badAnswer.isEmpty())
        return;
    // An answer missing a required key: one failure with the record's name.
    api.server.script(c.path,
                      {TestHttpServer::text(c.status, c.badAnswer, "application/json")});
    // Now the status is the accepted one and the body is wrong, the opposite of the round before.
    // The failure must therefore come from reading the answer.
    std::unique_ptr<OpenApiRequest> unreadable(c.start());
    QSignalSpy badResults(unreadable.get(), signalText(c.resultSignal).constData());
    QSignalSpy badFailures(unreadable.get(), signalText(c.failedSignal).constData());
    // Waits for the end of the request and not for the failure signal. The counts below then
    // demand that the failure has been reported by that time, once and without a result beside it.
    QSignalSpy finished(unreadable.get(), &ApiRequest::finished);
    QVERIFY(finished.wait(TestTime::scaled(15000)));
    QCOMPARE(badResults.size(), 0);
    QCOMPARE(badFailures.size(), 1);
    const auto error = badFailures.first().at(0).value<ApiError>();
    // The error type separates an answer that could not be read from a refused status, which would
    // also end in the failed signal.
    QCOMPARE(error.errorType(), ApiError::CLIENTPARSEFAILED);
    // The message has to begin with the name of the record that was being read, such as
    // OApiFolder. for a folder without its name. The full message is shown when the prefix does
    // not match.
    QVERIFY2(error.errorMessage().startsWith(c.parsePrefix), qPrintable(error.errorMessage()));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the suffix _data fills the rows for the
// slot of the same name. The slots share no members, so each row builds its own server and
// requests and can be run alone.
class OApiResourceRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, and for each row of one that has data. By then
    // the environment of the test is gone, and a token client that is still busy makes that test
    // fail.
    void cleanup() { QVERIFY(tokenClientIdle()); }

    void operations_data()
    {
        // The column holds an index, not the case, so Case need not be known to the meta-type
        // system. The index stays valid because the table is a constant static.
        QTest::addColumn<int>("row");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }

    void operations()
    {
        QFETCH(int, row);
        // The last statement on purpose of the macros in the helper: a failed check there returns
        // to this function, which then has nothing left to do.
        checkResourceRequest(cases().at(row));
    }

    // An id from outside stays one segment of the resource meant, whatever
    // it holds: the same request as its row, with the id escaped in place.
    void hostileIdStaysOneSegment_data()
    {
        QTest::addColumn<int>("row");
        // The row names are those of the shared cases, so a failure here and one in operations()
        // can be matched by name.
        for (int i = 0; i < idsInPaths().size(); ++i)
            QTest::newRow(idsInPaths().at(i).row) << i;
    }

    void hostileIdStaysOneSegment()
    {
        QFETCH(int, row);
        const IdInPath &request = idsInPaths().at(row);
        // Holds a slash, a step to the parent folder, a question mark and a hash. Unescaped, these
        // would change the path, start a query or cut off the rest as a fragment.
        const QString hostile = QStringLiteral("a/../b?x#y");
        // A copy, since the next lines change start and path and the table behind caseNamed() is
        // shared by the other rows.
        Case c = caseNamed(request.row);
        const auto start = request.start;
        // Binds the hostile id, so the case again has a function without arguments. Both values
        // are captured by copy and do not depend on the table entry.
        c.start = [start, hostile] { return start(hostile); };
        // Slash, question mark and hash become %2F, %3F and %23, and the dots remain. For
        // /trash/%1/restore/ this gives /trash/a%2F..%2Fb%3Fx%23y/restore/. The path is copied
        // first because replace() changes the array it is called on.
        c.path = QByteArray(request.path).replace("%1", "a%2F..%2Fb%3Fx%23y");
        checkResourceRequest(c);
    }

    void downloadLocationAsReceived_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // The odd spaces and the line break at the end would be lost if the answer were parsed and
        // written again, so this row tells passing on from rebuilding.
        QTest::newRow("labelled JSON")
                << QByteArray("{ \"url\" : \"https://files.example.org/f00d\" }\n")
                << QByteArray("application/json");
        // Labelled as JSON but not JSON. The operation must still succeed, so it must not try to
        // parse the answer because of its label.
        QTest::newRow("labelled JSON, not parsable")
                << QByteArray("https://files.example.org/f00d") << QByteArray("application/json");
        QTest::newRow("plain text")
                << QByteArray("https://files.example.org/f00d") << QByteArray("text/plain");
        // The length of 3 keeps the leading zero byte, at which the text would otherwise end,
        // leaving nothing.
        QTest::newRow("binary") << QByteArray("\0\x01\xfe", 3)
                                << QByteArray("application/octet-stream");
    }

    // The download location's answer is passed on byte for byte, whatever
    // the server calls it.
    void downloadLocationAsReceived()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        ApiTestEnvironment api;
        api.server.script("/document/download/hash/f00d/",
                          {TestHttpServer::text(200, body, contentType)});
        OApiRequestDocument request;
        // The spies are connected through member pointers and before the call, so a wrong signal
        // name would fail to compile here instead of giving an invalid spy as in the table-driven
        // check.
        QSignalSpy results(&request, &OApiRequestDocument::downloadUrlResult);
        QSignalSpy failures(&request, &OApiRequestDocument::downloadUrlFailed);
        request.downloadUrl(QStringLiteral("f00d"));
        QVERIFY(results.wait(TestTime::scaled(15000)));
        QCOMPARE(failures.size(), 0);
        // Compares bytes, including spacing and zero bytes. The signal passes a byte array, so no
        // text encoding comes into play.
        QCOMPARE(results.first().at(0).toByteArray(), body);
        const auto headers = results.first().at(1).value<ApiRequest::ReplyHeaders>();
        // The label is handed to the receiver together with the bytes, so that the receiver can
        // decide how to read them.
        QCOMPARE(headers.value(QStringLiteral("content-type")).toByteArray(), contentType);
    }

    void idListsAsText_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("text");
        // No ids give an empty text and not a lone separator. The requests without ids rely on
        // this to send an empty body.
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList {QStringLiteral("a")} << QStringLiteral("a");
        QTest::newRow("three") << QStringList {QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("c")}
                               << QStringLiteral("a,b,c");
        // Spaces and quotation marks come out as they went in: the ids are joined with commas,
        // without quoting. Escaping for the URL is a later step, as the %2C in the form bodies
        // shows.
        QTest::newRow("texts unchanged")
                << QStringList {QStringLiteral("a b"), QStringLiteral("\"c\"")}
                << QStringLiteral("a b,\"c\"");
    }

    void idListsAsText()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, text);
        // The list types are built from a QVector<QString>, while the test column uses
        // QStringList, hence the copy from one to the other.
        const QVector<QString> vector(ids.cbegin(), ids.cend());
        // The three list types are separate, each with its own conversion, so the same text is
        // demanded from each of them.
        QCOMPARE(OApiRequestDocument::IdsList {vector}.toCsvString(), text);
        QCOMPARE(OApiRequestDocument::Canonical_IdList {vector}.toCsvString(), text);
        QCOMPARE(OApiRequestRecommendations::IdsList {vector}.toCsvString(), text);
    }

    void conditionalHeaderOnlyWhenSet()
    {
        ApiTestEnvironment api;
        // Answers each request in the same way whatever its path, so three calls need no script
        // with three answers.
        api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, documentFixture, "application/json");
        });
        OApiRequestDocuments request;
        QSignalSpy results(&request, &OApiRequestDocuments::updateDocumentResult);
        // The three calls differ in the date alone: given, passed as an unset option, and left
        // out. The last two must look the same to the server.
        request.updateDocument(documentWithTitle(), QStringLiteral("abc"),
                               QStringLiteral("Tue, 01 Dec 2026 10:00:00 GMT"));
        request.updateDocument(documentWithTitle(), QStringLiteral("abc"), {});
        request.updateDocument(documentWithTitle(), QStringLiteral("abc"));
        // All three answers are awaited before the requests are read, otherwise the list could
        // still be short.
        QVERIFY(TestTime::waitFor([&] { return results.size() == 3; }, 15000));

        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/documents/abc/");
        QCOMPARE(sent.size(), 3);
        // Counts instead of looking at a fixed position, so the check does not depend on the order
        // in which the three requests arrive.
        int conditional = 0;
        for (const TestHttpServer::Request &out : sent) {
            if (out.headers.contains("if-unmodified-since")) {
                ++conditional;
                // Checked inside the condition, so it says nothing when the header is missing from
                // all requests. The count after the loop covers that.
                QCOMPARE(out.header("if-unmodified-since"),
                         QByteArray("Tue, 01 Dec 2026 10:00:00 GMT"));
            }
            // A change writes every unset field of the document as null.
            const QVariantMap body = jsonValue(out.body).toMap();
            QCOMPARE(body.value(QStringLiteral("title")).toString(), QStringLiteral("A title"));
            // Needed beside the null check below: value() gives an invalid QVariant for a missing
            // key, and that counts as null as well. Just both checks together prove that the key
            // was written.
            QVERIFY(body.contains(QStringLiteral("abstract")));
            QVERIFY(body.value(QStringLiteral("abstract")).isNull());
        }
        // One of the three had a date. Two or three would mean that an unset option is sent, zero
        // that the date is lost.
        QCOMPARE(conditional, 1);
    }

    void answersInReverseOrderReachTheirOwnSignals()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response slow
                = TestHttpServer::text(200, documentFixture, "application/json");
        // Holds back the first answer so that the second, sent without this delay, overtakes it.
        // Without the delay the answers could arrive in the order of the calls and prove nothing.
        slow.delayMs = 400;
        api.server.script("/documents/doc-1/", {slow});
        api.server.script("/documents/abc/trash/", {TestHttpServer::text(204, "")});

        OApiRequestDocuments request;
        // Both signals write into this one list, which records the order between them. Two
        // separate spies would give the counts but not the order.
        QStringList order;
        // Records the id from the answer, doc-1 in the fixture, so the entry also shows that the
        // document reached the signal of the read operation.
        connect(&request, &OApiRequestDocuments::getDocumentResult, this,
                [&](const OApiUserDocument &document) { order << document.id(); });
        connect(&request, &OApiRequestDocuments::trashDocumentResult, this,
                [&] { order << QStringLiteral("trashed"); });
        QSignalSpy readFailures(&request, &OApiRequestDocuments::getDocumentFailed);
        QSignalSpy trashFailures(&request, &OApiRequestDocuments::trashDocumentFailed);
        // Both calls use the same request object while the first is still unanswered. The object
        // must therefore keep apart which answer belongs to which call.
        request.getDocument(QStringLiteral("doc-1"));
        request.trashDocument(QStringLiteral("abc"));
        QVERIFY(TestTime::waitFor([&] { return order.size() == 2; }, 15000));
        // The call made last is finished first. An answer given to the wrong operation would leave
        // a different list or none that reaches two entries.
        QCOMPARE(order, QStringList({QStringLiteral("trashed"), QStringLiteral("doc-1")}));
        QCOMPARE(readFailures.size(), 0);
        QCOMPARE(trashFailures.size(), 0);
    }

    void unknownCallTypeEmitsNothing_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < requestKinds().size(); ++i)
            QTest::newRow(requestKinds().at(i).first) << i;
    }

    void unknownCallTypeEmitsNothing()
    {
        QFETCH(int, kind);
        // The factory of the row is called here, and the pointer owns the new object. There is no
        // test environment in this test, since the two handlers are called directly and no
        // operation is started.
        std::unique_ptr<OpenApiRequest> request(requestKinds().at(kind).second());
        // Taken through the base pointer, but metaObject() is virtual and gives the class of the
        // actual object.
        const QMetaObject *meta = request->metaObject();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        int operations = 0;
        // Starting at methodOffset() leaves out the methods of the base classes, so signals such
        // as finished are not watched and cannot disturb the counts.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // One spy for each signal that the class itself declares, so an emission by any
            // operation of it is seen.
            spies.emplace_back(new QSignalSpy(request.get(), method));
            // Takes the number of signals ending in Failed as the number of operations. Operations
            // that share a signal, such as renaming and changing a group, count once.
            if (method.name().endsWith("Failed"))
                ++operations;
        }
        // Guards the checks below: without spies, a loop that expects silence would pass for no
        // reason, and operations - 1 would be negative.
        QVERIFY(operations >= 1);

        // Has to lie beyond the call types of the request classes, so that neither handler finds
        // an operation for it.
        const QVariant unknown(99);
        const QVariantMap record {{QStringLiteral("id"), QStringLiteral("x")}};
        // The handlers are called by name, with the argument types spelled as declared.
        // invokeMethod() returns false when nothing matches, so a renamed handler fails here. In
        // the same thread the call is direct, and its signals are out when it returns.
        QVERIFY(QMetaObject::invokeMethod(
                request.get(), "processCallResult", Q_ARG(QUrl, QUrl()), Q_ARG(QVariant, record),
                Q_ARG(ApiRequest::ReplyHeaders, ApiRequest::ReplyHeaders()),
                Q_ARG(QVariant, unknown)));
        QVERIFY(QMetaObject::invokeMethod(request.get(), "processCallFailed", Q_ARG(QUrl, QUrl()),
                                          Q_ARG(ApiError, ApiError()), Q_ARG(QVariant, unknown)));
        // Neither the success handler nor the failure handler may pick some operation as a
        // fallback for a number it does not know.
        for (const auto &spy : spies)
            QCOMPARE(spy->size(), 0);

        // A plain number names its operation like the call type itself.
        QVERIFY(QMetaObject::invokeMethod(request.get(), "processCallFailed", Q_ARG(QUrl, QUrl()),
                                          Q_ARG(ApiError, ApiError()),
                                          Q_ARG(QVariant, QVariant(operations - 1))));
        // The spies were at zero before the last call, so this sum belongs to it alone. With three
        // failed signals, for example, the number passed was 2, the highest one when counting from
        // 0, and exactly one signal must have answered it.
        int emitted = 0;
        for (const auto &spy : spies)
            emitted += spy->size();
        QCOMPARE(emitted, 1);
    }

    void fileUploadHeaders()
    {
        ApiTestEnvironment api;
        // Answers both uploads with 201, the status that an upload accepts.
        api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(201, fileFixture, "application/json");
        });
        OApiRequestFiles request;
        QSignalSpy results(&request, &OApiRequestFiles::uploadFileResult);
        // This call gives a document and a file name but no type, the next one just a type.
        // Between them each header is seen both set and unset.
        request.uploadFile("bytes", QStringLiteral("doc-1"),
                           QStringLiteral("attachment; filename*=UTF-8''caf%C3%A9.pdf"), {});
        // The second upload starts after the first has been answered, so the requests below can be
        // told apart by position.
        QVERIFY(results.wait(TestTime::scaled(15000)));
        request.uploadFile("bytes", {}, {}, QStringLiteral("text/plain"));
        QVERIFY(results.wait(TestTime::scaled(15000)));

        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/files/");
        QCOMPARE(sent.size(), 2);
        // The document link names the API host without the test server's port.
        QVERIFY(api.server.url().port() > 0);
        // The document id ends up in a link target in angle brackets, followed by its relation.
        // The assertion above makes sure the server does have a port, so that its absence from the
        // link means something.
        QCOMPARE(sent.at(0).header("Link"),
                 QByteArray("<https://127.0.0.1/documents/doc-1>; rel=\"document\""));
        // The escaped characters of the file name must arrive as given. Escaping them once more
        // would turn each percent sign into %25.
        QCOMPARE(sent.at(0).header("Content-Disposition"),
                 QByteArray("attachment; filename*=UTF-8''caf%C3%A9.pdf"));
        // Asks whether the header exists, not whether it is empty: an unset option must leave no
        // header at all.
        QCOMPARE(sent.at(1).headers.contains("link"), false);
        QCOMPARE(sent.at(1).headers.contains("content-disposition"), false);
        QCOMPARE(sent.at(1).header("Content-Type"), QByteArray("text/plain"));
        QCOMPARE(results.first().at(0).value<OApiFileMetadata>().id(), QStringLiteral("fi-1"));
    }

    void fileDownloadKeepsTheBytesWhateverTheirType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // Valid JSON that is meant as a file. A download that parsed it and wrote it again could
        // change the order of its keys.
        QTest::newRow("a .json attachment") << QByteArray("application/json") << fileFixture;
        // Has the type that file records use elsewhere, but a body that does not parse. The
        // download must not fail because of that.
        QTest::newRow("json that does not parse")
                << QByteArray("application/vnd.corvanta-file.1+json") << QByteArray("{not json");
        // Eight characters and three bytes give the length of 11. The zero byte in the middle
        // would otherwise cut off the last two.
        QTest::newRow("binary") << QByteArray("application/octet-stream")
                                << QByteArray("%PDF-1.4\0\xff\x01", 11);
    }

    void fileDownloadKeepsTheBytesWhateverTheirType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        ApiTestEnvironment api;
        api.server.script("/files/fi-1/", {TestHttpServer::text(200, body, contentType)});
        OApiRequestFiles request;
        QSignalSpy results(&request, &OApiRequestFiles::downloadFileSaved);
        QSignalSpy failures(&request, &OApiRequestFiles::downloadFileFailed);
        // The third argument bounds the size of the download; the bodies of this test are a few
        // dozen bytes at most.
        request.downloadFile(QStringLiteral("fi-1"), downloadTarget(),
                             ApiFilesTasklet::FileSizeLimit);
        QVERIFY(results.wait(TestTime::scaled(15000)));
        QCOMPARE(failures.size(), 0);
        // Opens the path that the signal reports, so the test also proves that this path leads to
        // the file that was written.
        QFile saved(results.first().at(0).toString());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Opened without text mode, so line ends are not translated and the comparison is of the
        // bytes on disk.
        QCOMPARE(saved.readAll(), body);
    }

    void changeWaitsForTheToken()
    {
        // Starts with an empty first token and just a refresh token, so the change cannot be sent
        // before a token has been fetched.
        ApiTestEnvironment api {QString(), QStringLiteral("refresh-1")};
        // The new tokens have other values than those in use before, so the header checked at the
        // end can come from this answer alone.
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                      QStringLiteral("refresh-2"))});
        api.server.script("/documents/abc/",
                          {TestHttpServer::text(200, documentFixture, "application/json")});
        OApiRequestDocuments request;
        QSignalSpy results(&request, &OApiRequestDocuments::updateDocumentResult);
        QSignalSpy failures(&request, &OApiRequestDocuments::updateDocumentFailed);
        // Called while there is no token yet. The call must neither fail nor be lost, but go out
        // by itself once the token is there.
        request.updateDocument(documentWithTitle(), QStringLiteral("abc"));
        QVERIFY(results.wait(TestTime::scaled(15000)));
        QCOMPARE(failures.size(), 0);
        QCOMPARE(results.first().at(0).value<OApiUserDocument>().title(),
                 QStringLiteral("A title"));

        // Takes the requests to any path, not just to one, so the list shows the order and would
        // also reveal an attempt sent without a token.
        const QList<TestHttpServer::Request> sent = api.server.requests();
        QCOMPARE(sent.size(), 2);
        // Together with the checks below this fixes the sequence: first the token request, then
        // the change, each once.
        QCOMPARE(sent.at(0).path(), ApiTestEnvironment::tokenPath());
        QCOMPARE(sent.at(1).method, QByteArray("PATCH"));
        QCOMPARE(sent.at(1).path(), QByteArray("/documents/abc/"));
        // The change must use the token just received. An empty or older value would mean that the
        // header was made before the token arrived.
        QCOMPARE(sent.at(1).header("Authorization"), QByteArray("Bearer access-2"));
    }
};

// Comes after the class because it needs the full type. The moc output is included last for the
// same reason: a class with Q_OBJECT that is defined in a .cpp file is not visible to separately
// compiled moc code.
CORVANTA_TEST_CLASS(OApiResourceRequestsTest)

#include "tst_OApiResourceRequests.moc"
