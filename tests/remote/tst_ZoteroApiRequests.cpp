/*
 * Runs the Zotero request objects against a local library and checks what goes over the wire,
 * which signals come back and which errors they carry. A request test creates the library and its
 * host, then a request set with the library's credentials, and attaches signal spies before making
 * a call. A call only starts the work; the answer arrives while the event loop runs, so the tests
 * wait on a signal count before they look at results. Failures are provoked by scripting the
 * answer for a path, by a wrong key or by another server address in the global settings. A test
 * that replaces the address does so before its first call.
 */
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"

#include "network/NetworkAccess.h"
#include "remote/ZoteroApiQueryFactory.h"
#include "remote/ZoteroApiRequestCollections.h"
#include "remote/ZoteroApiRequestDeleteditems.h"
#include "remote/ZoteroApiRequestItems.h"
#include "remote/ZoteroApiRequestTypes.h"
#include "shared/settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Every Zotero request object of a test, pointed at one stand-in library.
struct ZoteroRequestSet
{
    explicit ZoteroRequestSet(const ZoteroWebLibrary &library)
    {
        // The casts give three different classes one pointer type, so a single loop can set the
        // user id and the key on them.
        for (ZoteroApiUserRequest *request : {static_cast<ZoteroApiUserRequest *>(&collections),
                                              static_cast<ZoteroApiUserRequest *>(&deleted),
                                              static_cast<ZoteroApiUserRequest *>(&items)}) {
            request->setUserId(library.userId());
            request->setApiKey(library.apiKey());
        }
        // These requests get the key but no user id, as their paths, such as /itemTypes, name no
        // user.
        types.setApiKey(library.apiKey());
    }

    // Must stay above the requests: they take its address while being constructed, and since
    // members are destroyed in reverse order it also outlives them.
    NetworkAccess access;
    ZoteroApiRequestCollections collections {&access};
    ZoteroApiRequestDeleteditems deleted {&access};
    ZoteroApiRequestItems items {&access};
    ZoteroApiRequestTypes types {&access};
};

// The one failure a signal spy of a failure signal caught.
ApiError zoteroCaughtError(const QSignalSpy &spy)
{
    // No signal, or several, gives a default ApiError, so the function neither reads an entry that
    // isn't there nor quietly picks one of many.
    return spy.count() == 1 ? spy.at(0).at(0).value<ApiError>() : ApiError();
}

// The key ignores case, so "Link" and "link" find the same header. A header that is absent gives
// an empty array, which the check for a missing next page relies on.
QByteArray zoteroTestHeader(const ApiRequest::ReplyHeaders &headers, const char *name)
{
    return headers.value(Corvanta::CaseInsensitiveString(QString::fromLatin1(name))).toByteArray();
}

} // namespace

// The Zotero requests against the tests' stand-in Zotero library over HTTPS:
// what each call sends, what its answer gives, and every way it fails.
class ZoteroApiRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    // A signal spy can record an argument only when Qt's meta-type system knows its type. This
    // runs once, before the tests that read ApiError back out of a spy.
    void initTestCase() { qRegisterMetaType<ApiError>("ApiError"); }

    // The operation number selects a case of the switch in requestsAsTheTablesSay, so rows and
    // cases have to change together. Numbers 8 to 11 are the writes; 2, 8, 10 and 11 also turn on
    // extra checks there.
    void requestsAsTheTablesSay_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("write");

        QTest::newRow("collections since 120")
                << 0 << QByteArray("GET") << QByteArray("/users/77/collections?since=120") << false;
        QTest::newRow("collections since 0")
                << 1 << QByteArray("GET") << QByteArray("/users/77/collections?since=0") << false;
        // Here the target is the path without its query, which the test takes apart separately.
        QTest::newRow("items without trash")
                << 2 << QByteArray("GET") << QByteArray("/users/77/items") << false;
        QTest::newRow("deleted since 9")
                << 3 << QByteArray("GET") << QByteArray("/users/77/deleted?since=9") << false;
        QTest::newRow("item types") << 4 << QByteArray("GET") << QByteArray("/itemTypes") << false;
        QTest::newRow("fields of book")
                << 5 << QByteArray("GET") << QByteArray("/itemTypeFields?itemType=book") << false;
        // A null type has to drop the query altogether, not send an empty itemType.
        QTest::newRow("fields, no type")
                << 6 << QByteArray("GET") << QByteArray("/itemTypeFields") << false;
        QTest::newRow("creator types of book")
                << 7 << QByteArray("GET") << QByteArray("/itemTypeCreatorTypes?itemType=book")
                << false;
        QTest::newRow("post collections")
                << 8 << QByteArray("POST") << QByteArray("/users/77/collections") << true;
        QTest::newRow("post items")
                << 9 << QByteArray("POST") << QByteArray("/users/77/items") << true;
        QTest::newRow("file authorisation, empty body")
                << 10 << QByteArray("POST") << QByteArray("/users/77/items/ABCD2345/file") << true;
        QTest::newRow("file registration")
                << 11 << QByteArray("POST") << QByteArray("/users/77/items/ABCD2345/file") << true;
    }

    // Makes the row's one call on a fresh library, waits for it to finish and compares the single
    // request the server recorded with the row.
    void requestsAsTheTablesSay()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(bool, write);

        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        ZoteroRequestSet requests(library);
        // One spy for each request object. Their counts are added up below, so the wait needn't
        // know which object a row uses.
        QSignalSpy finished[] = {{&requests.collections, &ApiRequest::finished},
                                 {&requests.deleted, &ApiRequest::finished},
                                 {&requests.items, &ApiRequest::finished},
                                 {&requests.types, &ApiRequest::finished}};
        // Needed by operation 8 alone. It stands outside the switch because C++ forbids jumping to
        // a later case label past an initialised variable of the same scope.
        ZoteroApiCreateCollection collection;
        collection.setName(QStringLiteral("Reading"));
        switch (operation) {
        case 0:
            requests.collections.getCollections(120);
            break;
        case 1:
            requests.collections.getCollections(0);
            break;
        case 2:
            // Both arguments end up in the query, as since=5 and includeTrashed=0.
            requests.items.getItems(5, 0);
            break;
        case 3:
            requests.deleted.deletedItems(9);
            break;
        case 4:
            requests.types.getItemTypes();
            break;
        case 5:
            requests.types.getItemTypeFields(QStringLiteral("book"));
            break;
        case 6:
            requests.types.getItemTypeFields(QString());
            break;
        case 7:
            requests.types.getItemTypeCreatorTypes(QStringLiteral("book"));
            break;
        case 8:
            requests.collections.postCollections({collection});
            break;
        case 9:
            requests.items.postItems({QVariantMap {{"itemType", "book"}, {"title", "T"}}});
            break;
        case 10:
            requests.items.postFileAuthorization(QStringLiteral("ABCD2345"), QByteArray());
            break;
        case 11:
            requests.items.postFileUploadFinished(QStringLiteral("ABCD2345"), "upload=u1");
            break;
        }
        // Nothing leaves before the event loop runs.
        QCOMPARE(library.api.requestCount(), 0);
        QTRY_COMPARE(finished[0].count() + finished[1].count() + finished[2].count()
                             + finished[3].count(),
                     1);
        // One call makes one request, so a silent retry or an additional page fetch would fail
        // here. It also guarantees that first() has an entry to return.
        QCOMPARE(library.api.requestCount(), 1);
        const TestHttpServer::Request request = library.api.requests().first();
        QCOMPARE(request.method, method);
        if (operation == 2) {
            // The order of the query items is the hash's.
            QCOMPARE(request.path(), target);
            // The 1 steps over the question mark. Had the target no query, indexOf would give -1
            // and the whole target would be parsed, which then fails the checks on the values.
            const QUrlQuery query(
                    QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
            QCOMPARE(query.queryItemValue("since"), QStringLiteral("5"));
            QCOMPARE(query.queryItemValue("includeTrashed"), QStringLiteral("0"));
            // Rules out further query items, such as a page size; that one travels as a header.
            QCOMPARE(query.queryItems().size(), 2);
        } else {
            QCOMPARE(request.target, target);
        }
        // These headers are expected on reads and writes alike, whichever object makes the call.
        QCOMPARE(request.header("Zotero-API-Key"), library.apiKey().toUtf8());
        QCOMPARE(request.header("Zotero-Api-Version"), QByteArray("3"));
        QCOMPARE(request.header("User-Agent"), NetworkAccess::userAgent().toUtf8());
        QCOMPARE(request.header("limit"), QByteArray("25"));
        // A write's token is 32 lowercase hexadecimal digits. On a read the header has to be
        // absent and not merely empty, so the header map itself is asked.
        const QByteArray token = request.header("Zotero-Write-Token");
        if (write)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                             .match(QString::fromLatin1(token))
                             .hasMatch(),
                     token.constData());
        else
            QVERIFY(!request.headers.contains("zotero-write-token"));
        // Comparing parsed values keeps spacing out of the check. The body must be an array even
        // for one collection, and its object holds the name and nothing else, so fields left unset
        // may not be sent.
        if (operation == 8) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(QJsonDocument::fromJson(request.body).toVariant(),
                     QVariant(QVariantList {QVariantMap {{"name", "Reading"}}}));
        }
        // Holds for both file calls. An empty body still has to announce its length as 0 instead
        // of leaving the header out; "upload=u1" has 9 bytes.
        if (operation >= 10) {
            QCOMPARE(request.header("If-None-Match"), QByteArray("*"));
            QCOMPARE(request.header("Content-Type"),
                     QByteArray("application/x-www-form-urlencoded"));
            QCOMPARE(request.body, operation == 10 ? QByteArray() : QByteArray("upload=u1"));
            QCOMPARE(request.header("Content-Length"),
                     operation == 10 ? QByteArray("0") : QByteArray("9"));
        }
    }

    // Puts a read between two writes on the same object. A token kept from one call to the next
    // would show up either in the read or as a repeat in the second write.
    void eachWriteHasItsOwnToken()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        ZoteroRequestSet requests(library);
        QSignalSpy finished(&requests.collections, &ApiRequest::finished);
        requests.collections.postCollections({});
        requests.collections.getCollections(0);
        requests.collections.postCollections({});
        QTRY_COMPARE(finished.count(), 3);
        // The three calls share one path, so the loop tells them apart by method and doesn't
        // depend on the order in which they arrived.
        const auto posts = library.api.requestsTo("/users/77/collections");
        QByteArrayList tokens;
        for (const TestHttpServer::Request &request : posts) {
            if (request.method == "POST") {
                tokens.append(request.header("Zotero-Write-Token"));
                // An empty list still goes out as a JSON array.
                QCOMPARE(QJsonDocument::fromJson(request.body).isArray(), true);
                QCOMPARE(QJsonDocument::fromJson(request.body).array().size(), 0);
            } else {
                QVERIFY(!request.headers.contains("zotero-write-token"));
            }
        }
        // Comes before at(0) and at(1), which need two entries; a failed comparison leaves the
        // test here.
        QCOMPARE(tokens.size(), 2);
        QVERIFY(!tokens.at(0).isEmpty());
        QVERIFY(tokens.at(0) != tokens.at(1));
    }

    void listingsPageAndFollowVersions()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        for (int i = 0; i < 30; ++i)
            library.addCollection(QStringLiteral("Folder %1").arg(i));
        // Adding a collection raises the library's version by one. Two below the current version
        // therefore leaves Folder 28 and Folder 29 as the ones changed since, which the second
        // listing asks for.
        const int versionBeforeLast = library.libraryVersion() - 2;
        ZoteroRequestSet requests(library);
        QSignalSpy results(&requests.collections,
                           &ZoteroApiRequestCollections::getCollectionsResult);
        requests.collections.getCollections(0);
        QTRY_COMPARE(results.count(), 1);
        const auto page = results.at(0).at(0).value<ZoteroApiCollectionList>();
        const auto headers = results.at(0).at(1).value<ApiRequest::ReplyHeaders>();
        // "limit" rides as a header, which the service ignores: its default page.
        QCOMPARE(page.size(), 25);
        // The total counts the whole listing, not the page: 30 against the 25 entries received.
        QCOMPARE(zoteroTestHeader(headers, "Total-Results"), QByteArray("30"));
        QCOMPARE(zoteroTestHeader(headers, "Last-Modified-Version"),
                 QByteArray::number(library.libraryVersion()));
        // The first page holds entries 0 to 24 of 30, so the next one starts at 25. The link must
        // also keep https and the path of the listing.
        const QUrl next = ApiRequest::extractNextFromLinkHeader(
                QString::fromLatin1(zoteroTestHeader(headers, "link")));
        QCOMPARE(next.scheme(), QStringLiteral("https"));
        QCOMPARE(next.path(), QStringLiteral("/users/77/collections"));
        QCOMPARE(QUrlQuery(next).queryItemValue("start"), QStringLiteral("25"));
        QCOMPARE(page.first().data().name(), QStringLiteral("Folder 0"));

        // The spy goes on counting across calls, so this answer is entry 1 while the first page
        // stays at entry 0.
        requests.collections.getCollections(versionBeforeLast);
        QTRY_COMPARE(results.count(), 2);
        const auto changed = results.at(1).at(0).value<ZoteroApiCollectionList>();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).data().name(), QStringLiteral("Folder 28"));
        // Two entries fit on one page, so there must be no link to a further one.
        QVERIFY(!zoteroTestHeader(results.at(1).at(1).value<ApiRequest::ReplyHeaders>(), "Link")
                         .size());

        // Trashed items come only when asked for.
        library.addItem({{"itemType", "book"}, {"title", "Kept"}});
        library.addItem({{"itemType", "book"}, {"title", "Trashed"}, {"deleted", 1}});
        QSignalSpy items(&requests.items, &ZoteroApiRequestItems::getItemsResult);
        // The second call waits for the first answer, which fixes the spy entries: 0 is the
        // listing without trash, 1 the listing with it.
        requests.items.getItems(0, 0);
        QTRY_COMPARE(items.count(), 1);
        requests.items.getItems(0, 1);
        QTRY_COMPARE(items.count(), 2);
        QCOMPARE(items.at(0).at(0).value<ZoteroApiItemList>().size(), 1);
        const auto all = items.at(1).at(0).value<ZoteroApiItemList>();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(1).data().title(), QStringLiteral("Trashed"));
    }

    void deletedAndSchemaRead()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        const QString gone = library.addItem({{"itemType", "book"}});
        const QString folder = library.addCollection(QStringLiteral("F"));
        // Read after both objects were added and before they are deleted, so that the two
        // deletions are the only changes newer than this version.
        const int since = library.libraryVersion();
        library.deleteObject(gone);
        library.deleteObject(folder);
        ZoteroRequestSet requests(library);
        QSignalSpy deleted(&requests.deleted, &ZoteroApiRequestDeleteditems::deletedItemsResult);
        QSignalSpy types(&requests.types, &ZoteroApiRequestTypes::getItemTypesResult);
        QSignalSpy fields(&requests.types, &ZoteroApiRequestTypes::getItemTypeFieldsResult);
        QSignalSpy creators(&requests.types, &ZoteroApiRequestTypes::getItemTypeCreatorTypesResult);
        QSignalSpy fieldsFailed(&requests.types, &ZoteroApiRequestTypes::getItemTypeFieldsFailed);
        // Several calls of different operations at once: each answer reaches
        // its own operation's signal.
        requests.deleted.deletedItems(since);
        requests.types.getItemTypeCreatorTypes(QStringLiteral("book"));
        requests.types.getItemTypes();
        requests.types.getItemTypeFields(QStringLiteral("book"));
        requests.types.getItemTypeFields(QStringLiteral("noSuchType"));
        // The unknown type has to fail alone. The fields of book come from the same object and the
        // same operation at the same time, and still have to arrive, so five calls end in four
        // results and one failure.
        QTRY_COMPARE(fieldsFailed.count(), 1);
        QTRY_COMPARE(deleted.count() + types.count() + fields.count() + creators.count(), 4);
        QCOMPARE(deleted.count(), 1);
        const auto keys = deleted.at(0).at(0).value<ZoteroApiDeleted>();
        // The deleted item and the deleted collection are reported in separate lists, each with
        // just its own key.
        QCOMPARE(keys.items().size(), 1);
        QCOMPARE(keys.items().first(), gone);
        QCOMPARE(keys.collections().size(), 1);
        QCOMPARE(keys.collections().first(), folder);
        QCOMPARE(types.at(0).at(0).value<ZoteroApiItemTypeList>().size(), 3);
        QCOMPARE(fields.at(0).at(0).value<ZoteroApiItemTypeFieldList>().first().field(),
                 QStringLiteral("title"));
        QCOMPARE(creators.at(0).at(0).value<ZoteroApiCreatorList>().first().creatortype(),
                 QStringLiteral("author"));
        QCOMPARE(zoteroCaughtError(fieldsFailed).errorMessage(),
                 QStringLiteral("ZoteroAPI unexpected response"));
    }

    // A row holds one scripted answer and the error it must lead to. With wrongKey set nothing is
    // scripted: the library itself refuses the key, and the answer column is a mere filler.
    void failures_data()
    {
        QTest::addColumn<TestHttpServer::Response>("answer");
        QTest::addColumn<bool>("wrongKey");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");

        QTest::newRow("version 2") << ZoteroWebLibrary::withVersion(200, "2") << false << 0
                                   << "Zotero API version mismatch. Returned: 2 Expected: 3";
        // The version is read as a number, and a missing header or text such as "three" counts as
        // 0. That is why these rows expect "Returned: 0".
        QTest::newRow("no version") << ZoteroWebLibrary::withVersion(200, QByteArray()) << false
                                    << 0 << "Zotero API version mismatch. Returned: 0 Expected: 3";
        QTest::newRow("version not a number")
                << ZoteroWebLibrary::withVersion(200, "three") << false << 0
                << "Zotero API version mismatch. Returned: 0 Expected: 3";
        // The version is judged before the status. This refusal is therefore reported as a
        // mismatch, type 0, and not as the failed authentication that a 401 with the right version
        // gives.
        QTest::newRow("version 2 on 403") << ZoteroWebLibrary::withVersion(403, "2") << false << 0
                                          << "Zotero API version mismatch. Returned: 2 Expected: 3";
        QTest::newRow("wrong key")
                << TestHttpServer::Response() << true << 1 << "ZoteroAPI authentication failed";
        QTest::newRow("401") << ZoteroWebLibrary::withVersion(401, "3") << false << 1
                             << "ZoteroAPI authentication failed";
        QTest::newRow("404") << ZoteroWebLibrary::withVersion(404, "3") << false << 0
                             << "ZoteroAPI unexpected response";
        QTest::newRow("500") << ZoteroWebLibrary::withVersion(500, "3") << false << 0
                             << "ZoteroAPI unexpected response";
        // A 204 is a success status, but not one the listing takes. It ends with type -1 and an
        // empty message, unlike the 404 and 500 above.
        TestHttpServer::Response noContent = ZoteroWebLibrary::withVersion(204, "3");
        noContent.body.clear();
        QTest::newRow("204 not accepted") << noContent << false << -1 << "";
        // Valid JSON of the wrong shape gets past the version and status checks and fails while
        // the list is read, with type 7.
        TestHttpServer::Response object = ZoteroWebLibrary::withVersion(200, "3");
        object.body = "{}";
        QTest::newRow("an object") << object << false << 7 << "ZoteroApiCollectionList.Not-a-List";
        // The text ends after two characters with the object still open, hence offset 2 in the
        // message.
        TestHttpServer::Response broken = ZoteroWebLibrary::withVersion(200, "3");
        broken.body = "[{";
        QTest::newRow("broken JSON") << broken << false << 7
                                     << "unterminated object at offset 2";
        // Changes the content type through the first header, so the row depends on withVersion
        // putting Content-Type first. A body not declared as JSON ends in the same error as JSON
        // that isn't a list.
        TestHttpServer::Response text = ZoteroWebLibrary::withVersion(200, "3");
        text.headers.first().second = "text/plain";
        QTest::newRow("not JSON") << text << false << 7 << "ZoteroApiCollectionList.Not-a-List";
    }

    // Makes one failing call and then a good one on the same object. The first must give one
    // failure, one finished signal and no result; the second adds a result and a finished signal
    // and leaves the failure count at 1.
    void failures()
    {
        QFETCH(TestHttpServer::Response, answer);
        QFETCH(bool, wrongKey);
        QFETCH(int, type);
        QFETCH(QString, message);

        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        library.addCollection(QStringLiteral("F"));
        ZoteroRequestSet requests(library);
        // A scripted answer serves one request, so the second call below gets the library's own
        // listing. In the wrongKey row the correct key has to be put back first.
        if (wrongKey)
            requests.collections.setApiKey(QStringLiteral("not-the-key"));
        else
            library.api.script("/users/77/collections", {answer});
        QSignalSpy results(&requests.collections,
                           &ZoteroApiRequestCollections::getCollectionsResult);
        QSignalSpy failed(&requests.collections,
                          &ZoteroApiRequestCollections::getCollectionsFailed);
        QSignalSpy finished(&requests.collections, &ApiRequest::finished);
        requests.collections.getCollections(0);
        // Waits for finished and not for the failure, so the counts below show which signal was
        // missing or came too often. It also requires the failure to be emitted no later than
        // finished.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(results.count(), 0);
        QCOMPARE(failed.count(), 1);
        const ApiError error = zoteroCaughtError(failed);
        QCOMPARE(int(error.errorType()), type);
        QCOMPARE(error.errorMessage(), message);

        // Still usable afterwards.
        requests.collections.setApiKey(library.apiKey());
        requests.collections.getCollections(0);
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(results.count(), 1);
        QCOMPARE(failed.count(), 1);
    }

    // With no server listening there is no reply and no version header, which counts as version 0.
    // As the version is checked first, a refused connection is reported as a mismatch too.
    void closedPortIsAVersionMismatch()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        // Has to come before the call, because request URLs are built from this setting.
        // RunOnlyStorage keeps the address out of the settings file.
        Settings::global()->setValue(
                Settings::Zotero_ApiServer,
                QStringLiteral("https://127.0.0.1:%1").arg(TestHttpServer::closedPort()),
                Settings::RunOnlyStorage);
        ZoteroRequestSet requests(library);
        QSignalSpy failed(&requests.types, &ZoteroApiRequestTypes::getItemTypesFailed);
        QSignalSpy finished(&requests.types, &ApiRequest::finished);
        requests.types.getItemTypes();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(int(zoteroCaughtError(failed).errorType()), int(ApiError::CommandFailed));
        QCOMPARE(zoteroCaughtError(failed).errorMessage(),
                 QStringLiteral("Zotero API version mismatch. Returned: 0 Expected: 3"));
    }

    // One entry without a key discards the whole listing, even though two good entries precede it.
    // The message counts from zero, so the third entry is named as 2.
    void itemListingWithoutKeyFailsWholly()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        TestHttpServer::Response listing = ZoteroWebLibrary::withVersion(200, "3");
        // The two literals join into one array of three entries; the comma that ends the first
        // separates the second entry from the third.
        listing.body = R"([{"key":"AAAA2222","version":1},{"key":"BBBB3333","version":1},)"
                       R"({"version":1}])";
        library.api.script("/users/77/items", {listing});
        ZoteroRequestSet requests(library);
        QSignalSpy results(&requests.items, &ZoteroApiRequestItems::getItemsResult);
        QSignalSpy failed(&requests.items, &ZoteroApiRequestItems::getItemsFailed);
        requests.items.getItems(0, 1);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(results.count(), 0);
        QCOMPARE(int(zoteroCaughtError(failed).errorType()), 7);
        QCOMPARE(zoteroCaughtError(failed).errorMessage(),
                 QStringLiteral("ZoteroApiItemList.2:ZoteroApiItem.Missing-required:key"));
    }

    // Authorisation takes a 200 with an object, registration a 204. The four answers in turn: 204
    // refused by its status (-1), 200 with an array refused by its content (7), 204 accepted for
    // registration, and 200 refused there (-1) although its body is valid JSON.
    void fileCallsAcceptOnlyTheirStatus()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        TestHttpServer::Response noContent = ZoteroWebLibrary::withVersion(204, "3");
        noContent.body.clear();
        TestHttpServer::Response array = ZoteroWebLibrary::withVersion(200, "3");
        array.body = "[]";
        TestHttpServer::Response ok = ZoteroWebLibrary::withVersion(200, "3");
        ok.body = "{}";
        // Both calls post to this path, so they draw on one list, and position alone decides which
        // call gets which answer.
        library.api.script("/users/77/items/ABCD2345/file", {noContent, array, noContent, ok});
        ZoteroRequestSet requests(library);
        QSignalSpy authorised(&requests.items, &ZoteroApiRequestItems::postFileAuthorizationResult);
        QSignalSpy refused(&requests.items, &ZoteroApiRequestItems::postFileAuthorizationFailed);
        QSignalSpy registered(&requests.items,
                              &ZoteroApiRequestItems::postFileUploadFinishedResult);
        QSignalSpy unregistered(&requests.items,
                                &ZoteroApiRequestItems::postFileUploadFinishedFailed);
        QSignalSpy finished(&requests.items, &ApiRequest::finished);
        // One after the other, so the scripted answers keep their order.
        requests.items.postFileAuthorization(QStringLiteral("ABCD2345"), "md5=x");
        // The finished signal follows refusals and successes alike, so its running count can pace
        // all four calls.
        QTRY_COMPARE(finished.count(), 1);
        requests.items.postFileAuthorization(QStringLiteral("ABCD2345"), "md5=x");
        QTRY_COMPARE(finished.count(), 2);
        requests.items.postFileUploadFinished(QStringLiteral("ABCD2345"), "upload=u");
        QTRY_COMPARE(finished.count(), 3);
        requests.items.postFileUploadFinished(QStringLiteral("ABCD2345"), "upload=u");
        QTRY_COMPARE(finished.count(), 4);

        QCOMPARE(authorised.count(), 0);
        QCOMPARE(refused.count(), 2);
        QCOMPARE(int(refused.at(0).at(0).value<ApiError>().errorType()), -1);
        QCOMPARE(int(refused.at(1).at(0).value<ApiError>().errorType()), 7);
        QCOMPARE(refused.at(1).at(0).value<ApiError>().errorMessage(),
                 QStringLiteral("ZoteroApiMultiCreateFileResponse.Not-an-Object"));
        QCOMPARE(registered.count(), 1);
        // A 204 has no content, so the result signal carries an empty array.
        QCOMPARE(registered.at(0).at(0).toByteArray(), QByteArray());
        QCOMPARE(unregistered.count(), 1);
        QCOMPARE(int(unregistered.at(0).at(0).value<ApiError>().errorType()), -1);
    }

    // Aborts a reply between its headers and the end of its body. Neither a result nor a failure
    // may follow, just one finished signal, and the object must then be able to make another call.
    void abortAfterHeadersEndsWithFinishedAlone()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        TestHttpServer::Response slow = ZoteroWebLibrary::withVersion(200, "3");
        // The connection stays open with more bytes announced than sent, so the reply can't
        // complete by itself before the test finds it and aborts it.
        slow.keepOpen = true;
        slow.contentLength = 1000; // the rest never comes
        library.api.script("/itemTypes", {slow});
        ZoteroRequestSet requests(library);
        QSignalSpy results(&requests.types, &ZoteroApiRequestTypes::getItemTypesResult);
        QSignalSpy failed(&requests.types, &ZoteroApiRequestTypes::getItemTypesFailed);
        QSignalSpy finished(&requests.types, &ApiRequest::finished);
        requests.types.getItemTypes();
        QNetworkReply *reply = nullptr;
        // Looks for the reply among the children of the NetworkAccess object. The version header
        // can be seen only once the headers have arrived, so the abort can't come too early. The
        // macro runs the lambda repeatedly, with the event loop in between, until it returns true.
        QTRY_VERIFY([&] {
            for (QNetworkReply *candidate : requests.access.findChildren<QNetworkReply *>()) {
                if (candidate->hasRawHeader("Zotero-Api-Version"))
                    reply = candidate;
            }
            return reply != nullptr;
        }());
        reply->abort();
        QTRY_COMPARE(finished.count(), 1);
        // A late result, a failure or a second finished signal would need the event loop to be
        // delivered, so it runs a little longer before the counts are compared.
        QTest::qWait(50);
        QCOMPARE(results.count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);

        // The scripted answer is used up, so this call gets the library's own list and completes.
        requests.types.getItemTypes();
        QTRY_COMPARE(results.count(), 1);
    }

    // An API server configured with plain http never receives the key: the
    // request goes out encrypted or not at all.
    void plainHttpServerNeverGetsTheKey()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        TestHttpServer plain(false);
        // Answers with a valid, empty listing, so a request that did come in clear would also
        // produce a result and fail the count below.
        plain.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = ZoteroWebLibrary::withVersion(200, "3");
            response.body = "[]";
            return response;
        });
        Settings::global()->setValue(Settings::Zotero_ApiServer,
                                     plain.url(QString()).toString(), Settings::RunOnlyStorage);
        // The setting keeps the plain address as it was given. What holds the key back must
        // therefore happen when the request is made, not when the address is stored.
        QVERIFY(Settings::global()->value(Settings::Zotero_ApiServer).toString().startsWith(
                "http://"));
        ZoteroRequestSet requests(library);
        QSignalSpy results(&requests.items, &ZoteroApiRequestItems::getItemsResult);
        requests.items.getItems(0, 1);
        // The encrypted request never becomes one the plain server can read;
        // sent in clear it would arrive within this time.
        QTest::qWait(1500);
        QCOMPARE(results.count(), 0);
        // Passes as well when the server recorded no request; what matters is that no recorded one
        // carries the key.
        for (const TestHttpServer::Request &request : plain.requests())
            QVERIFY(!request.header("Zotero-API-Key").contains(library.apiKey().toUtf8()));
    }

    void hostFromSettings()
    {
        // With the setting removed, the address falls back to the public Zotero server.
        Settings::global()->remove(Settings::Zotero_ApiServer);
        QCOMPARE(ZoteroApiQueryFactory::createRequestUrl(QStringLiteral("/itemTypes")),
                 QUrl(QStringLiteral("https://api.zotero.org/itemTypes")));
        Settings::global()->setValue(Settings::Zotero_ApiServer,
                                     QStringLiteral("https://127.0.0.1:4431"),
                                     Settings::RunOnlyStorage);
        // The path is taken as literal text and not as already encoded: the percent sign becomes
        // %25 and the space %20, so "/a%b c" goes out as "/a%25b%20c".
        const QUrl url = ZoteroApiQueryFactory::createRequestUrl(QStringLiteral("/a%b c"));
        QCOMPARE(url.toEncoded(), QByteArray("https://127.0.0.1:4431/a%25b%20c"));
        // The run-only value never reaches the settings file.
        QVERIFY(!Settings::global()->storedValue(Settings::Zotero_ApiServer).isValid());
        // The settings object is global and outlives this test, so the local address is taken out
        // again for whatever runs next.
        Settings::global()->remove(Settings::Zotero_ApiServer);
    }
};

CORVANTA_TEST_CLASS(ZoteroApiRequestsTest)

#include "tst_ZoteroApiRequests.moc"
