/*
 * Plays the Zotero web service for tests, keeping one user's library in memory and answering over
 * two HTTP servers, one for the API and one for file storage. Tests seed or change the library
 * through direct calls, and a client reads and writes the same maps through requests. API requests
 * enter at answer, which hands them to the OAuth steps or, once the API key matches, to route.
 * Every change to collections or items draws on one library version counter, which is what lets a
 * client ask for changes since a version. A file upload takes three steps in order: authorise at
 * the API, send the bytes to storage, register at the API.
 */
#include "ZoteroWebLibrary.h"

#include "ZoteroPublishedSchema.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QByteArray ZoteroStandInVersionHeader = "Zotero-Api-Version";

// Takes the text after the first question mark, so "/items?since=5" gives since=5. A target
// without one gives an empty query, and lookups on it return empty strings.
QUrlQuery zoteroStandInQuery(const TestHttpServer::Request &request)
{
    const int mark = request.target.indexOf('?');
    return QUrlQuery(mark < 0 ? QString() : QString::fromUtf8(request.target.mid(mark + 1)));
}

// Form items of an application/x-www-form-urlencoded body.
QHash<QString, QString> zoteroStandInForm(const QByteArray &body)
{
    // A name that occurs twice keeps its last value, since the hash holds one value for each name.
    QHash<QString, QString> form;
    for (const QByteArray &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        // Pieces without an equals sign are dropped, which also covers the single empty piece that
        // splitting an empty body gives.
        if (equals < 0)
            continue;
        // Plus signs must become spaces before the percent-decoding, or an encoded plus would turn
        // into a space too: "a%2Bb+c" has to read "a+b c".
        form.insert(QUrl::fromPercentEncoding(pair.left(equals)),
                    QUrl::fromPercentEncoding(QByteArray(pair.mid(equals + 1)).replace('+', ' ')));
    }
    return form;
}

// The parameters of an "Authorization: OAuth ..." header, decoded.
QMultiMap<QString, QString> zoteroStandInOAuthHeader(const QByteArray &header)
{
    QMultiMap<QString, QString> parameters;
    if (!header.startsWith("OAuth "))
        return parameters;
    // Splitting at commas works because a comma inside a value travels percent-encoded as %2C; the
    // decoding therefore has to wait until after the split.
    for (const QByteArray &part : header.mid(6).split(',')) {
        const QByteArray pair = part.trimmed();
        const int equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray value = pair.mid(equals + 1);
        // The size check keeps a value that is one lone quote from counting as both the opening
        // and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        parameters.insert(QUrl::fromPercentEncoding(pair.left(equals)),
                          QUrl::fromPercentEncoding(value));
    }
    return parameters;
}

// Whether the request carries the HMAC-SHA1 signature of RFC 5849 made
// with these secrets: over the method, the address the client used and
// every parameter of the query, the header and a form body.
bool zoteroStandInSignatureHolds(const TestHttpServer::Request &request,
                                 const QMultiMap<QString, QString> &oauth,
                                 const QString &clientSecret, const QString &tokenSecret)
{
    if (oauth.value(QStringLiteral("oauth_signature_method")) != QLatin1String("HMAC-SHA1"))
        return false;
    // Names and values are kept percent-encoded from here on, because RFC 5849 sorts the encoded
    // bytes and not the decoded text.
    QList<QPair<QByteArray, QByteArray>> parameters;
    const auto add = [&parameters](const QString &name, const QString &value) {
        parameters.append({name.toUtf8().toPercentEncoding(), value.toUtf8().toPercentEncoding()});
    };
    for (auto it = oauth.constBegin(); it != oauth.constEnd(); ++it) {
        // The signature can't cover itself, and the RFC leaves the realm out of the signed
        // parameters.
        if (it.key() != QLatin1String("oauth_signature") && it.key() != QLatin1String("realm"))
            add(it.key(), it.value());
    }
    // Fully decoded here so that add encodes each item exactly once, whichever way the client
    // spelled it in the address.
    for (const auto &item : zoteroStandInQuery(request).queryItems(QUrl::FullyDecoded))
        add(item.first, item.second);
    if (request.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        const QHash<QString, QString> form = zoteroStandInForm(request.body);
        for (auto it = form.constBegin(); it != form.constEnd(); ++it)
            add(it.key(), it.value());
    }
    // Pairs sort by name and then by value, so the order in which the client sent the parameters
    // has no influence on the signature.
    std::sort(parameters.begin(), parameters.end());
    QByteArrayList normalized;
    for (const auto &parameter : parameters)
        normalized.append(parameter.first + '=' + parameter.second);
    // The scheme is fixed as https, so a signature made over an http address doesn't match. The
    // query stays out of the address because its items are already among the parameters.
    const QByteArray address = "https://" + request.header("Host").toLower() + request.path();
    // The joined parameters are encoded a second time as a whole: a value "a b" is "a%20b" in the
    // list and "a%2520b" in the base string.
    const QByteArray base = request.method.toUpper() + '&' + address.toPercentEncoding() + '&'
            + normalized.join('&').toPercentEncoding();
    // The ampersand stays even when the token secret is empty, as it is for the first OAuth step,
    // where no token exists yet.
    const QByteArray key = clientSecret.toUtf8().toPercentEncoding() + '&'
            + tokenSecret.toUtf8().toPercentEncoding();
    const QByteArray expected
            = QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1).toBase64();
    return oauth.value(QStringLiteral("oauth_signature")).toLatin1() == expected;
}

// The body goes out as given, so callers must percent-encode the values they put into it.
TestHttpServer::Response zoteroStandInFormAnswer(int status, const QByteArray &body)
{
    return TestHttpServer::text(status, body, "application/x-www-form-urlencoded");
}

} // namespace

ZoteroWebLibrary::ZoteroWebLibrary(const QString &apiKey, const QString &userId)
    : m_apiKey(apiKey)
    , m_userId(userId)
{
    // Both handlers capture this, so the object has to stay at its address for as long as its
    // servers take requests.
    api.setHandler([this](const TestHttpServer::Request &request) { return answer(request); });
    storage.setHandler(
            [this](const TestHttpServer::Request &request) { return storageAnswer(request); });
}

// Writes a running counter as an eight-digit number in base 33, lowest digit last: 1 gives
// "22222223" and 33 gives "22222232". Collections, items, upload keys and OAuth tokens all draw on
// the same counter, so no two share a key. As the alphabet is in ascending character order, the
// maps sorted by key also list objects in the order they were made.
QString ZoteroWebLibrary::newKey()
{
    // Zotero keys: eight characters of this alphabet.
    static const char alphabet[] = "23456789ABCDEFGHIJKLMNPQRSTUVWXYZ";
    QString key;
    int n = ++m_nextKey;
    for (int i = 0; i < 8; ++i) {
        key.prepend(QLatin1Char(alphabet[n % 33]));
        n /= 33;
    }
    return key;
}

QString ZoteroWebLibrary::addCollection(const QString &name, const QString &parentKey)
{
    const QString key = newKey();
    // Raised before the insert, so the new collection carries the new version and shows up for a
    // client that asks for changes since the old one.
    ++m_libraryVersion;
    // A top-level collection has false as its parent, not an empty string or null; write fills in
    // the same value.
    m_collections.insert(key,
                         {{"key", key},
                          {"version", m_libraryVersion},
                          {"name", name},
                          {"parentCollection", parentKey.isEmpty() ? QVariant(false) : parentKey},
                          {"relations", QVariantMap()}});
    return key;
}

QString ZoteroWebLibrary::addItem(const QVariantMap &data)
{
    const QString key = newKey();
    ++m_libraryVersion;
    // Key and version are set on the copy last and replace whatever the given data held under
    // those names. The parent of the item isn't looked up, so any parentItem is taken as it comes.
    QVariantMap stored = data;
    stored.insert("key", key);
    stored.insert("version", m_libraryVersion);
    m_items.insert(key, stored);
    return key;
}

// Deletes a collection or an item, whichever the key belongs to, and records the key so that the
// "/deleted" address can report it. Each object removed gets a version of its own, children before
// their parent: at version 7, a collection with one sub-collection leaves the child deleted at 8
// and itself at 9.
void ZoteroWebLibrary::deleteObject(const QString &key)
{
    // As the service does, a collection takes its sub-collections with it.
    QStringList children;
    // The children are gathered first and deleted afterwards, because the recursive calls remove
    // entries from the map this loop walks. A collection that names itself as parent is passed
    // over, which would otherwise recurse without end.
    for (auto it = m_collections.constBegin(); it != m_collections.constEnd(); ++it) {
        if (it.value().value("parentCollection").toString() == key && it.key() != key)
            children.append(it.key());
    }
    for (const QString &child : qAsConst(children))
        deleteObject(child);
    // This also runs for a key the library doesn't hold: the version still rises and the key is
    // reported as a deleted item.
    ++m_libraryVersion;
    // The deleted keys of both kinds share one map, so collections are noted separately for route
    // to tell them apart later.
    if (m_collections.remove(key))
        m_deletedCollections.insert(key);
    m_items.remove(key);
    m_deleted.insert(key, m_libraryVersion);
}

void ZoteroWebLibrary::addFile(const QString &itemKey, const QByteArray &contents)
{
    // Replaces the bytes and nothing else: the item's md5 and version and the library version
    // stay, so a client asking for changes doesn't learn of it. Use updateItem as well when it
    // should.
    m_files.insert(itemKey, contents);
}

void ZoteroWebLibrary::updateItem(const QString &key, const QVariantMap &changes)
{
    update(m_items, key, changes);
}

void ZoteroWebLibrary::updateCollection(const QString &key, const QVariantMap &changes)
{
    update(m_collections, key, changes);
}

// Merges the changes into the object field by field: fields not named keep their values, and a
// field can be overwritten but not removed.
void ZoteroWebLibrary::update(QMap<QString, QVariantMap> &objects, const QString &key,
                              const QVariantMap &changes)
{
    // An unknown key leaves the library and its version untouched. Without this check the
    // subscript below would create an empty object under the key.
    if (!objects.contains(key))
        return;
    ++m_libraryVersion;
    QVariantMap &object = objects[key];
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        object.insert(it.key(), it.value());
    // Set after the merge, so a version among the changes can't displace the library's own.
    object.insert("version", m_libraryVersion);
}

// Adds the attachment item first, since its key is what the bytes are filed under. The md5 is
// computed from the contents, in the lowercase hex form that fileCall compares with. wrap offers a
// download link just for the link modes imported_file and imported_url, so another mode stores
// bytes without a link.
QString ZoteroWebLibrary::addStoredFile(const QString &parentKey, const QByteArray &contents,
                                        const QString &fileName, const QString &linkMode)
{
    const QString key = addItem(
            {{"itemType", "attachment"},
             {"parentItem", parentKey},
             {"linkMode", linkMode},
             {"title", fileName},
             {"filename", fileName},
             {"contentType", "application/pdf"},
             {"md5", QString::fromLatin1(
                             QCryptographicHash::hash(contents, QCryptographicHash::Md5).toHex())},
             {"mtime", 1500000000000LL}});
    m_files.insert(key, contents);
    return key;
}

// No bytes are stored for a linked file, so its item has no enclosure link and a request for its
// file gets 404. The title is the part after the last slash: "/papers/a.pdf" gives "a.pdf".
QString ZoteroWebLibrary::addLinkedFile(const QString &parentKey, const QString &path)
{
    return addItem({{"itemType", "attachment"},
                    {"parentItem", parentKey},
                    {"linkMode", "linked_file"},
                    {"title", path.section(QLatin1Char('/'), -1)},
                    {"path", path},
                    {"contentType", "application/pdf"}});
}

// The index is the object's position, from 0, in the array of the next write. Several objects can
// be refused by calling this once for each; a second call for the same index replaces the first.
void ZoteroWebLibrary::refuseInNextWrite(int index, int code, const QString &message)
{
    m_refusals.insert(index, {code, message});
}

TestHttpServer::Response ZoteroWebLibrary::retryAfter(int status, int seconds)
{
    TestHttpServer::Response response = TestHttpServer::text(status, "Slow down");
    response.header(ZoteroStandInVersionHeader, "3");
    response.header("Retry-After", QByteArray::number(seconds));
    return response;
}

TestHttpServer::Response ZoteroWebLibrary::withVersion(int status, const QByteArray &version)
{
    TestHttpServer::Response response = TestHttpServer::text(status, "[]", "application/json");
    // A null version leaves the header out altogether, whereas an empty but non-null one is still
    // sent, as an empty header.
    if (!version.isNull())
        response.header(ZoteroStandInVersionHeader, version);
    return response;
}

// The value has to be a map or a list; a bare string or number makes no JSON document in Qt, and
// the body would not carry it.
TestHttpServer::Response ZoteroWebLibrary::json(int status, const QVariant &value) const
{
    return TestHttpServer::text(status, QJsonDocument::fromVariant(value).toJson(),
                                "application/json");
}

TestHttpServer::Response ZoteroWebLibrary::answer(const TestHttpServer::Request &request)
{
    // The OAuth steps come before the key check because a client goes through them to obtain the
    // key. Their answers carry none of the library headers added below.
    if (request.path().startsWith("/oauth/"))
        return oauthAnswer(request);
    TestHttpServer::Response response;
    if (request.header("Zotero-API-Key") != m_apiKey.toUtf8())
        response = TestHttpServer::text(403, "Forbidden");
    else
        response = route(request);
    response.header(ZoteroStandInVersionHeader, "3");
    // Read after route has run, so the answer to a write already states the version that write
    // produced.
    response.header("Last-Modified-Version", QByteArray::number(m_libraryVersion));
    // Sent with the next answer that gets this far, even a 403, and then switched off, so a client
    // sees the request to slow down once.
    if (m_backoffOnce > 0) {
        response.header("Backoff", QByteArray::number(m_backoffOnce));
        m_backoffOnce = 0;
    }
    return response;
}

// Builds the envelope the API puts around an object, with the stored fields unchanged under "data"
// and the key and version repeated outside it.
QVariantMap ZoteroWebLibrary::wrap(const QString &key, const QVariantMap &data) const
{
    const QString base = api.url(QString()).toString() + QStringLiteral("/users/") + m_userId;
    QVariantMap links {
            {"self", QVariantMap {{"href", base + "/" + key}, {"type", "application/json"}}}};
    // A stored file is downloaded through its enclosure link.
    const QString linkMode = data.value("linkMode").toString();
    // Both conditions are needed: an imported attachment whose bytes were never added gets no
    // enclosure, so a client can see that there is nothing to download.
    if ((linkMode == QLatin1String("imported_file") || linkMode == QLatin1String("imported_url"))
        && m_files.contains(key)) {
        // A test can set another address for a single file; by default the link leads to the
        // item's file address, which redirects to storage.
        const QUrl href = m_enclosures.value(key, QUrl(base + "/items/" + key + "/file"));
        QVariantMap enclosure {{"href", href.toString()},
                               {"type", data.value("contentType")},
                               {"title", data.value("filename")}};
        // Leaving the length out lets a test present a file whose size the client doesn't know
        // beforehand.
        if (!m_unlistedSizes.contains(key))
            enclosure.insert("length", m_files.value(key).size());
        links.insert("enclosure", enclosure);
    }
    return {{"key", key},
            {"version", data.value("version")},
            {"library", QVariantMap {{"type", "user"}, {"id", m_userId.toInt()}}},
            {"links", links},
            {"meta", QVariantMap()},
            {"data", data}};
}

TestHttpServer::Response ZoteroWebLibrary::listing(const TestHttpServer::Request &request,
                                                   const QList<QVariantMap> &objects)
{
    // The objects' data; only the page sent is wrapped, so a large library
    // stays quick to page through.
    const QUrlQuery query = zoteroStandInQuery(request);
    // A start that is absent or not a number reads as 0, and a negative one is raised to 0, so the
    // index below is never negative.
    const int start = qMax(0, query.queryItemValue("start").toInt());
    int limit = query.hasQueryItem("limit") ? query.queryItemValue("limit").toInt() : 25;
    // Absent means 25, and a given limit is forced into 1 to 100: limit=0 sends one object and
    // limit=500 sends a hundred.
    limit = qBound(1, limit, 100);
    QVariantList page;
    for (int i = start; i < objects.size() && i < start + limit; ++i)
        page.append(wrap(objects.at(i).value("key").toString(), objects.at(i)));
    TestHttpServer::Response response = json(200, page);
    // Counts all matching objects and not just those on this page.
    response.header("Total-Results", QByteArray::number(objects.size()));
    // With 60 objects and the default limit, the page from 0 links to start=25 and that one to
    // start=50; there 50 + 25 is past the end, so no link is sent and the client stops.
    if (start + limit < objects.size()) {
        QUrl next = api.url(QString::fromUtf8(request.path()));
        // The other parameters, such as since, are carried over so that the next page filters the
        // same way. The old start and limit are removed first, or the address would hold each of
        // them twice.
        QUrlQuery nextQuery = query;
        nextQuery.removeAllQueryItems("start");
        nextQuery.removeAllQueryItems("limit");
        nextQuery.addQueryItem("start", QString::number(start + limit));
        nextQuery.addQueryItem("limit", QString::number(limit));
        next.setQuery(nextQuery);
        response.header("Link", "<" + next.toEncoded() + ">; rel=\"next\"");
    }
    return response;
}

// Serves three addresses from one pass over the schema: "/itemTypes" collects every type, while
// the other two answer from inside the loop at the first type whose name matches. The end of the
// loop is thus reached for the type list or for an unknown type, which gets 400.
TestHttpServer::Response ZoteroWebLibrary::publishedSchemaAnswer(const QString &path,
                                                                 const QString &itemType) const
{
    QVariantList answer;
    for (const ZoteroPublishedItemType &type : zoteroPublishedSchema()) {
        if (path == QLatin1String("/itemTypes")) {
            answer.append(QVariantMap {{"itemType", type.itemType}, {"localized", type.itemType}});
            continue;
        }
        if (type.itemType != itemType)
            continue;
        const bool fields = path == QLatin1String("/itemTypeFields");
        for (const QString &name : fields ? type.fields : type.creatorTypes)
            answer.append(
                    QVariantMap {{fields ? "field" : "creatorType", name}, {"localized", name}});
        return json(200, answer);
    }
    if (path == QLatin1String("/itemTypes"))
        return json(200, answer);
    return TestHttpServer::text(400, "Invalid item type");
}

TestHttpServer::Response ZoteroWebLibrary::route(const TestHttpServer::Request &request)
{
    const QString path = QString::fromUtf8(request.path());
    const QUrlQuery query = zoteroStandInQuery(request);
    // An absent since reads as 0, below the version of every object the library has numbered from
    // 1 up, so a first sync receives everything.
    const int since = query.queryItemValue("since").toInt();
    const QString user = QStringLiteral("/users/") + m_userId;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    // Has to be tested before the small built-in schema below, which answers the same addresses
    // when the published one isn't switched on.
    if (m_publishedSchema && get
        && (path == QLatin1String("/itemTypes") || path == QLatin1String("/itemTypeFields")
            || path == QLatin1String("/itemTypeCreatorTypes")))
        return publishedSchemaAnswer(path, query.queryItemValue("itemType"));
    if (get && path == QLatin1String("/itemTypes")) {
        return json(200,
                    QVariantList {QVariantMap {{"itemType", "book"}, {"localized", "Book"}},
                                  QVariantMap {{"itemType", "note"}, {"localized", "Note"}},
                                  QVariantMap {{"itemType", "journalArticle"},
                                               {"localized", "Journal Article"}}});
    }
    if (get
        && (path == QLatin1String("/itemTypeFields")
            || path == QLatin1String("/itemTypeCreatorTypes"))) {
        const QString type = query.queryItemValue("itemType");
        const bool fields = path.endsWith(QLatin1String("Fields"));
        if (type == QLatin1String("book"))
            return fields
                    ? json(200,
                           QVariantList {QVariantMap {{"field", "title"}, {"localized", "Title"}},
                                         QVariantMap {{"field", "ISBN"}, {"localized", "ISBN"}}})
                    : json(200,
                           QVariantList {
                                   QVariantMap {{"creatorType", "author"}, {"localized", "Author"}},
                                   QVariantMap {{"creatorType", "editor"},
                                                {"localized", "Editor"}}});
        return TestHttpServer::text(400, "Invalid item type");
    }
    if (get && path == user + QLatin1String("/collections")) {
        QList<QVariantMap> objects;
        for (auto it = m_collections.constBegin(); it != m_collections.constEnd(); ++it) {
            // Strictly greater: since=5 leaves out an object at version 5 and lists one at 6, so a
            // client can pass back the last version it was told.
            if (it.value().value("version").toInt() > since)
                objects.append(it.value());
        }
        return listing(request, objects);
    }
    if (get && path == user + QLatin1String("/items")) {
        const bool trashed = query.queryItemValue("includeTrashed") == QLatin1String("1");
        QList<QVariantMap> objects;
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
            // An item in the trash still exists, with a true "deleted" field, and is listed when
            // includeTrashed=1 asks for it. Items removed by deleteObject are gone from this map
            // and are reported under "/deleted" instead.
            if (it.value().value("version").toInt() > since
                && (trashed || !it.value().value("deleted").toBool()))
                objects.append(it.value());
        }
        return listing(request, objects);
    }
    if (get && path == user + QLatin1String("/deleted")) {
        QVariantList items;
        QVariantList collections;
        for (auto it = m_deleted.constBegin(); it != m_deleted.constEnd(); ++it) {
            if (it.value() > since)
                (m_deletedCollections.contains(it.key()) ? collections : items).append(it.key());
        }
        return json(200,
                    QVariantMap {{"items", items},
                                 {"collections", collections},
                                 {"searches", QVariantList()},
                                 {"tags", QVariantList()},
                                 {"settings", QVariantList()}});
    }
    if (post
        && (path == user + QLatin1String("/collections")
            || path == user + QLatin1String("/items"))) {
        // The write is carried out before the lost answer is considered. A test can thus have the
        // library change while the client is told to retry, and a retry with the same write token
        // then gets 412 instead of creating duplicates.
        const TestHttpServer::Response written
                = write(request, path.endsWith(QLatin1String("/collections")));
        // A status of 0 means no answer is to be lost. A write that was itself turned down keeps
        // its own answer, and the setting waits for the next one that returns 200.
        if (m_lostWriteAnswer.first == 0 || written.status != 200)
            return written;
        const QPair<int, int> lost = m_lostWriteAnswer;
        m_lostWriteAnswer = {0, 0};
        return retryAfter(lost.first, lost.second);
    }
    static const QRegularExpression filePath(QStringLiteral("^/users/[^/]+/items/([^/]+)/file$"));
    const QRegularExpressionMatch file = filePath.match(path);
    // The pattern accepts any user id, so this check ties the address to the library's own user.
    if (file.hasMatch() && path.startsWith(user + QLatin1Char('/'))) {
        const QString key = file.captured(1);
        if (!m_items.contains(key))
            return TestHttpServer::text(404, "Not found");
        if (get) {
            // The item may exist without bytes, for instance a linked file or a book.
            if (!m_files.contains(key))
                return TestHttpServer::text(404, "Not found");
            // The service sends files from its storage host.
            return TestHttpServer::redirect(
                    302, storage.url(QStringLiteral("/files/") + key).toEncoded());
        }
        // Other methods fall through to the 404 at the end.
        if (post)
            return fileCall(request, key);
    }
    return TestHttpServer::text(404, "Not found");
}

// Creates the objects of a JSON array, each accepted or refused by itself, and reports them by
// their position in the array. The checks on token, format and size come first and turn down the
// whole request without using up the token or the refusals a test has set.
TestHttpServer::Response ZoteroWebLibrary::write(const TestHttpServer::Request &request,
                                                 bool collections)
{
    const QByteArray token = request.header("Zotero-Write-Token");
    if (!token.isEmpty() && m_usedWriteTokens.contains(token))
        return TestHttpServer::text(412, "Write token already used");
    bool ok = false;
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    // A body that doesn't parse gives a null document, which is no array either, so both cases end
    // in the 400 below.
    ok = document.isArray();
    if (!ok)
        return TestHttpServer::text(400, "Uploaded data must be a JSON array");
    const QVariantList objects = document.toVariant().toList();
    if (objects.size() > 50)
        return TestHttpServer::text(413, "Only 50 objects can be written at a time");

    const QHash<int, QPair<int, QString>> refusals = m_refusals;
    // Cleared at once, so the refusals hold for this write alone, including those whose index lies
    // beyond its array.
    m_refusals.clear();
    QVariantMap successful;
    QVariantMap success;
    QVariantMap failed;
    // All objects of one write share a version: with the library at 7, three new items are all
    // stored at 8 and the library moves to 8, not 10.
    const int version = m_libraryVersion + 1;
    for (int i = 0; i < objects.size(); ++i) {
        const QString index = QString::number(i);
        if (refusals.contains(i)) {
            failed.insert(index,
                          QVariantMap {{"code", refusals.value(i).first},
                                       {"message", refusals.value(i).second}});
            continue;
        }
        QVariantMap data = objects.at(i).toMap();
        if (collections && data.value("name").toString().isEmpty()) {
            failed.insert(index,
                          QVariantMap {{"code", 400}, {"message", "Collection name missing"}});
            continue;
        }
        if (!collections && data.value("itemType").toString().isEmpty()) {
            failed.insert(index, QVariantMap {{"code", 400}, {"message", "'itemType' missing"}});
            continue;
        }
        // Each accepted object gets a fresh key, which replaces a key the client may have sent
        // along.
        const QString key = newKey();
        data.insert("key", key);
        data.insert("version", version);
        if (collections && !data.contains("parentCollection"))
            data.insert("parentCollection", false);
        (collections ? m_collections : m_items).insert(key, data);
        successful.insert(index, wrap(key, data));
        success.insert(index, key);
    }
    // If every object failed, nothing changed and the version stays as it was.
    if (!success.isEmpty())
        m_libraryVersion = version;
    // The token is spent even when some or all objects failed, so the client needs a new one to
    // send those again.
    if (!token.isEmpty())
        m_usedWriteTokens.insert(token);
    return json(200,
                QVariantMap {{"successful", successful},
                             {"success", success},
                             {"unchanged", QVariantMap()},
                             {"failed", failed}});
}

// Handles both API steps of an upload, which share one address: a form with an "upload" field
// registers bytes already sent to storage, any other form asks for permission to send them. The
// item must exist, as route has checked, because the subscripts on m_items would otherwise create
// it.
TestHttpServer::Response ZoteroWebLibrary::fileCall(const TestHttpServer::Request &request,
                                                    const QString &itemKey)
{
    // The client has to state its expectation, either that no file exists yet or which one it
    // replaces; a call with neither header gets 428.
    if (request.header("If-None-Match") != "*" && request.header("If-Match").isEmpty())
        return TestHttpServer::text(428, "If-Match or If-None-Match header not provided");
    const QHash<QString, QString> form = zoteroStandInForm(request.body);
    if (form.contains(QStringLiteral("upload"))) {
        const QString uploadKey = form.value(QStringLiteral("upload"));
        const PendingUpload upload = m_uploads.value(uploadKey);
        // The key must be known, belong to this item, and have had its bytes accepted by storage;
        // registering before the upload therefore fails with 400.
        if (!m_uploads.contains(uploadKey) || upload.itemKey != itemKey || !upload.uploaded)
            return TestHttpServer::text(400, "Upload key not found");
        if (QCryptographicHash::hash(upload.received, QCryptographicHash::Md5).toHex()
            != upload.md5)
            return TestHttpServer::text(412, "File does not match the authorised MD5");
        // An upload key works once. The pending entry was copied above, so its bytes and hash
        // remain usable after the removal.
        m_uploads.remove(uploadKey);
        m_files.insert(itemKey, upload.received);
        ++m_libraryVersion;
        // The registered file's hash is the attachment's from now on.
        m_items[itemKey].insert("md5", QString::fromLatin1(upload.md5));
        m_items[itemKey].insert("version", m_libraryVersion);
        TestHttpServer::Response response;
        response.status = 204;
        return response;
    }
    const QByteArray md5 = form.value(QStringLiteral("md5")).toLatin1();
    // An MD5 written as hex has 32 characters.
    if (md5.size() != 32 || form.value(QStringLiteral("filename")).isEmpty()
        || form.value(QStringLiteral("filesize")).isEmpty())
        return TestHttpServer::text(400, "md5, filename and filesize are required");
    // Looks for the same contents under any item, so a client that sends a file the library
    // already holds is told "exists" and skips both remaining steps.
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        if (QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex() != md5)
            continue;
        // A file the library holds already is the attachment's at once.
        const QByteArray contents = it.value();
        m_files.insert(itemKey, contents);
        ++m_libraryVersion;
        m_items[itemKey].insert("md5", QString::fromLatin1(md5));
        m_items[itemKey].insert("version", m_libraryVersion);
        return json(200, QVariantMap {{"exists", 1}});
    }
    PendingUpload upload;
    upload.itemKey = itemKey;
    upload.md5 = md5;
    // The boundary in the prefix, the suffix and the content type sent below must agree, and
    // storageAnswer recognises an upload by this exact prefix and suffix.
    upload.prefix = "--zotero-boundary\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n";
    upload.suffix = "\r\n--zotero-boundary--";
    const QString uploadKey = QStringLiteral("upload") + newKey();
    // Nothing about the item or the library version changes yet; that waits for the registering
    // call.
    m_uploads.insert(uploadKey, upload);
    return json(200,
                QVariantMap {{"url", storage.url(QStringLiteral("/upload")).toString()},
                             {"contentType", "multipart/form-data; boundary=zotero-boundary"},
                             {"prefix", QString::fromLatin1(upload.prefix)},
                             {"suffix", QString::fromLatin1(upload.suffix)},
                             {"uploadKey", uploadKey}});
}

// Answers the storage host, which asks for no API key and adds no library headers: a client
// arrives here by the redirect or the upload address the API gave it.
TestHttpServer::Response ZoteroWebLibrary::storageAnswer(const TestHttpServer::Request &request)
{
    const QString path = QString::fromUtf8(request.path());
    if (request.method == "GET" && path.startsWith(QLatin1String("/files/"))) {
        // Skips the 7 characters of "/files/", leaving the item key.
        const QString key = path.mid(7);
        if (!m_files.contains(key))
            return TestHttpServer::text(404, "Not found");
        if (m_failingDownloads.contains(key))
            return TestHttpServer::text(500, "Storage failure");
        // Counted after the checks above, so the number covers files actually served and not
        // failed attempts.
        ++m_downloads[key];
        TestHttpServer::Response response
                = TestHttpServer::text(200, m_files.value(key), "application/octet-stream");
        response.delayMs = m_downloadDelayMs;
        return response;
    }
    if (request.method == "POST" && path == QLatin1String("/upload")) {
        // The upload is the prefix, the file's bytes and the suffix.
        for (auto it = m_uploads.begin(); it != m_uploads.end(); ++it) {
            PendingUpload &upload = it.value();
            // An upload names no key, so it is matched by its form and then by its hash. Entries
            // already uploaded are passed over, which lets a second upload of the same bytes reach
            // another pending entry.
            if (upload.uploaded || !request.body.startsWith(upload.prefix)
                || !request.body.endsWith(upload.suffix))
                continue;
            upload.received = request.body.mid(upload.prefix.size(),
                                               request.body.size() - upload.prefix.size()
                                                       - upload.suffix.size());
            // Bytes with a different hash leave the entry pending, and if no other entry fits, the
            // client gets 400 and can send again.
            if (QCryptographicHash::hash(upload.received, QCryptographicHash::Md5).toHex()
                != upload.md5)
                continue;
            // This is what fileCall waits for before it registers the file; the library itself is
            // still unchanged.
            upload.uploaded = true;
            TestHttpServer::Response response;
            response.status = 201;
            return response;
        }
        return TestHttpServer::text(400, "No upload matches");
    }
    return TestHttpServer::text(404, "Not found");
}

// Plays the three OAuth steps in order: "/oauth/request" hands out a temporary token,
// "/oauth/authorize" attaches a verifier to it, and "/oauth/access" trades both for the API key.
// The grant stored under the temporary token carries the secret, callback and verifier from one
// step to the next.
TestHttpServer::Response ZoteroWebLibrary::oauthAnswer(const TestHttpServer::Request &request)
{
    const QString path = QString::fromUtf8(request.path());
    const QMultiMap<QString, QString> oauth
            = zoteroStandInOAuthHeader(request.header("Authorization"));
    const QString token = oauth.value(QStringLiteral("oauth_token"));
    // This step is a page opened in a browser, so it is a GET without a signature and its token
    // comes from the query, not from the header. Access is granted at once, without a form.
    if (request.method == "GET" && path == QLatin1String("/oauth/authorize")) {
        // The user signs in and allows access: back to the client's callback.
        const QString temporary = zoteroStandInQuery(request).queryItemValue(
                QStringLiteral("oauth_token"), QUrl::FullyDecoded);
        if (!m_oauthGrants.contains(temporary))
            return TestHttpServer::text(400, "Unknown request token");
        // The check above comes first because the subscript would create a grant for an unknown
        // token.
        OAuthGrant &grant = m_oauthGrants[temporary];
        grant.verifier = QStringLiteral("verifier") + newKey();
        QUrl callback(grant.callback);
        QUrlQuery back;
        back.addQueryItem(QStringLiteral("oauth_token"), temporary);
        back.addQueryItem(QStringLiteral("oauth_verifier"), grant.verifier);
        callback.setQuery(back);
        return TestHttpServer::redirect(302, callback.toEncoded());
    }
    if (request.method != "POST")
        return TestHttpServer::text(405, "Method not allowed");
    if (oauth.value(QStringLiteral("oauth_consumer_key")) != oauthClientId())
        return zoteroStandInFormAnswer(401, "oauth_problem=consumer_key_unknown");
    if (path == QLatin1String("/oauth/request")) {
        const QString callback = oauth.value(QStringLiteral("oauth_callback"));
        if (callback.isEmpty())
            return zoteroStandInFormAnswer(400, "oauth_problem=parameter_absent");
        // There is no token at this point, so the signature is made with an empty token secret.
        if (!zoteroStandInSignatureHolds(request, oauth, oauthClientSecret(), QString()))
            return zoteroStandInFormAnswer(401, "oauth_problem=signature_invalid");
        const QString temporary = QStringLiteral("request") + newKey();
        const QString secret = QStringLiteral("secret") + newKey();
        // The verifier starts empty, which marks a grant the user hasn't authorised yet.
        m_oauthGrants.insert(temporary, {secret, callback, QString()});
        return zoteroStandInFormAnswer(200,
                                 "oauth_token=" + temporary.toUtf8() + "&oauth_token_secret="
                                         + secret.toUtf8() + "&oauth_callback_confirmed=true");
    }
    if (path == QLatin1String("/oauth/access")) {
        const OAuthGrant grant = m_oauthGrants.value(token);
        // The test for an empty verifier matters: a client that skipped the authorisation and sent
        // no verifier would otherwise match, empty against empty.
        if (!m_oauthGrants.contains(token) || grant.verifier.isEmpty()
            || oauth.value(QStringLiteral("oauth_verifier")) != grant.verifier)
            return zoteroStandInFormAnswer(401, "oauth_problem=permission_denied");
        // Signed with the secret handed out in the first step, which shows that the same client is
        // asking.
        if (!zoteroStandInSignatureHolds(request, oauth, oauthClientSecret(), grant.secret))
            return zoteroStandInFormAnswer(401, "oauth_problem=signature_invalid");
        // Removed once everything has been checked, so a token can't be exchanged twice, while a
        // failed attempt leaves it in place for another try.
        m_oauthGrants.remove(token);
        // The web site's API key is both the token and its secret.
        const QByteArray key = QUrl::toPercentEncoding(m_apiKey);
        return zoteroStandInFormAnswer(200,
                                 "oauth_token=" + key + "&oauth_token_secret=" + key
                                         + "&userID=" + QUrl::toPercentEncoding(m_userId)
                                         + "&username=reader");
    }
    return TestHttpServer::text(404, "Not found");
}
