#pragma once

#include "common/ApiTestEnvironment.h"
#include "libCorvanta/JsonUtils.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QUrlQuery>

#include <functional>

// The web service as a sync sees it, with state: features, the own profile
// and other profiles, the user's groups, the documents of the library and
// of each group, the trash, the deletions, and the reading positions.
// Listings page with "limit" and "marker" (records in id order, those after
// the marker), filter by "group_id", "modified_since" and "deleted_since",
// and carry "Date" (the service's clock) and "Corvanta-Count" (the records
// matching before paging). The clock moves one second before every change,
// so a listing's "Date" is a token that names exactly the changes made after
// it.
// Faults are scripted per request: the n-th request to a path, counted from
// the service's start, gets the given answer instead.
class StatefulWebService
{
public:
    struct StoredDocument
    {
        QVariantMap record; // as listed; "last_modified" kept up to date
        bool trashed = false;
        bool deleted = false;
        QDateTime changed; // last change, trashing or deletion
    };

    static QByteArray documentsPath() { return "/documents/"; }
    static QByteArray trashPath() { return "/trash/"; }
    static QByteArray groupsPath() { return "/groups/v2/"; }
    static QByteArray featuresPath() { return "/application_features/"; }
    static QByteArray selfProfilePath() { return "/profiles/me/"; }

    StatefulWebService()
        : m_clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC))
    {
        selfProfile = profileRecord(QStringLiteral("self-1"), QStringLiteral("Self"));
        api.server.setHandler(
                [this](const TestHttpServer::Request &request) { return answer(request); });
    }

    static QVariantMap profileRecord(const QString &id, const QString &name)
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("first_name"), name},
                {QStringLiteral("last_name"), QStringLiteral("Tester")},
                {QStringLiteral("display_name"), name + QStringLiteral(" Tester")},
                {QStringLiteral("client_data"), QString()}};
    }

    static QVariantMap groupRecord(const QString &id, const QString &name, const QString &owner,
                                   const QString &role = QStringLiteral("owner"))
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("access_level"), QStringLiteral("private")},
                {QStringLiteral("role"), role},
                {QStringLiteral("owning_profile_id"), owner}};
    }

    // The service's time as an HTTP date and as the ISO 8601 token form.
    QDateTime clock() const { return m_clock; }
    static QByteArray httpDate(const QDateTime &time)
    {
        return QLocale::c()
                .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                .toLatin1();
    }

    // Adds or replaces a document; the record needs "id" and, in a group,
    // "group_id".
    void putDocument(QVariantMap record, bool trashed = false)
    {
        tick();
        record.insert(QStringLiteral("last_modified"), iso(m_clock));
        if (!record.contains(QStringLiteral("created")))
            record.insert(QStringLiteral("created"), iso(m_clock));
        StoredDocument &stored = m_documents[record.value(QStringLiteral("id")).toString()];
        stored.record = record;
        stored.trashed = trashed;
        stored.deleted = false;
        stored.changed = m_clock;
    }

    void changeDocument(const QString &id, const QVariantMap &changes)
    {
        QVariantMap record = m_documents.value(id).record;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            record.insert(it.key(), it.value());
        putDocument(record, m_documents.value(id).trashed);
    }

    void deleteDocument(const QString &id)
    {
        tick();
        StoredDocument &stored = m_documents[id];
        stored.deleted = true;
        stored.changed = m_clock;
        // A deleted document leaves the folders that held it.
        for (StoredFolder &folder : m_folders)
            folder.documents.removeAll(id);
    }

    const QMap<QString, StoredDocument> &documents() const { return m_documents; }

    // The n-th request to the path (1 for the first) gets this answer.
    void fault(const QByteArray &path, int occurrence, const TestHttpServer::Response &response)
    {
        m_faults[path].insert(occurrence, response);
    }

    // Every request as it arrived, with the query decoded.
    static QString query(const TestHttpServer::Request &request, const QString &key)
    {
        const int mark = request.target.indexOf('?');
        if (mark < 0)
            return QString();
        return QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1)))
                .queryItemValue(key, QUrl::FullyDecoded);
    }
    static bool hasQuery(const TestHttpServer::Request &request, const QString &key)
    {
        const int mark = request.target.indexOf('?');
        return mark >= 0
                && QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1))).hasQueryItem(key);
    }

    QStringList features;
    QVariantMap selfProfile;
    QHash<QString, QVariantMap> profiles;
    QList<QVariantMap> groups;
    // Renames and other group changes the program sent, by group id.
    QList<QPair<QString, QVariantMap>> groupChanges;

    ApiTestEnvironment api;

    // Document changes: creation (POST "/documents/"), change (PATCH
    // "/documents/<id>/", refused with 412 when the document changed after
    // "if-unmodified-since", compared at second precision as HTTP dates
    // allow), removal (DELETE "/documents/<id>/" for a document outside
    // the trash, "/trash/<id>/" for one inside), trashing (POST
    // "/documents/<id>/trash/") and restoring (POST "/trash/<id>/restore/").
    // An unknown or unsuitable document answers 404. New ids count up
    // ("new-0001") so that tests can tell the creations apart.
    // The bodies of the changes received, by document id, in order.
    QList<QPair<QString, QVariantMap>> documentChanges;
    // Answers a request the test picks out: true when it filled the answer.
    std::function<bool(const TestHttpServer::Request &, TestHttpServer::Response *)> intercept;

    // The created documents carrying the local uuid in "client_data".
    QStringList idsOfLocalDocument(const QString &localUuid) const
    {
        QStringList ids;
        for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it) {
            if (!it.value().deleted
                && JsonUtils::parseObject(
                           it.value().record.value(QStringLiteral("client_data")).toString())
                                .value(QStringLiteral("dorazer_id"))
                                .toString()
                        == localUuid)
                ids.append(it.key());
        }
        return ids;
    }

private:
    TestHttpServer::Response serveDocumentChange(const TestHttpServer::Request &request,
                                                 const QByteArray &path)
    {
        const bool trash = path.startsWith(trashPath());
        const QList<QByteArray> parts
                = path.mid((trash ? trashPath() : documentsPath()).size()).split('/');
        const QString id = QUrl::fromPercentEncoding(parts.value(0));
        const QByteArray verb = parts.value(1);
        const QVariantMap none;
        if (!trash && id.isEmpty() && request.method == "POST") {
            QVariantMap record = JsonUtils::parseObject(request.body);
            const QString newId
                    = QStringLiteral("new-%1").arg(++m_createdCount, 4, 10, QLatin1Char('0'));
            record.insert(QStringLiteral("id"), newId);
            record.remove(QStringLiteral("created"));
            putDocument(record);
            return ApiTestEnvironment::json(201, m_documents.value(newId).record);
        }
        if (!m_documents.contains(id) || m_documents.value(id).deleted)
            return ApiTestEnvironment::json(404, none);
        StoredDocument &stored = m_documents[id];
        if (!trash && verb.isEmpty() && request.method == "PATCH") {
            const QByteArray since = request.header("if-unmodified-since");
            if (!since.isEmpty()) {
                const QDateTime limit
                        = QLocale::c().toDateTime(QString::fromLatin1(since).chopped(4),
                                                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
                QDateTime changed = stored.changed;
                changed.setTime(QTime(changed.time().hour(), changed.time().minute(),
                                      changed.time().second()));
                if (!limit.isValid() || changed > QDateTime(limit.date(), limit.time(), Qt::UTC))
                    return ApiTestEnvironment::json(412, none);
            }
            const QVariantMap changes = JsonUtils::parseObject(request.body);
            documentChanges.append({id, changes});
            QVariantMap record = stored.record;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                if (it.value().isNull())
                    record.remove(it.key());
                else
                    record.insert(it.key(), it.value());
            }
            putDocument(record, stored.trashed);
            return ApiTestEnvironment::json(200, m_documents.value(id).record);
        }
        if (verb.isEmpty() && request.method == "DELETE") {
            if (stored.trashed != trash)
                return ApiTestEnvironment::json(404, none);
            deleteDocument(id);
            return TestHttpServer::text(204, QByteArray());
        }
        if (request.method == "POST" && verb == (trash ? "restore" : "trash")) {
            if (stored.trashed != trash)
                return ApiTestEnvironment::json(404, none);
            // A move is a change like any other: listed again, with the time
            // that a later "if-unmodified-since" is checked against.
            tick();
            stored.trashed = !trash;
            stored.changed = m_clock;
            stored.record.insert(QStringLiteral("last_modified"), iso(m_clock));
            return TestHttpServer::text(204, QByteArray());
        }
        return TestHttpServer::text(404, "not served here");
    }

    int m_createdCount = 0;

    static QString iso(const QDateTime &time)
    {
        return time.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
    }

    void tick() { m_clock = m_clock.addSecs(1); }

    TestHttpServer::Response listing(const QVariantList &records, int matching) const
    {
        TestHttpServer::Response response = ApiTestEnvironment::json(200, records);
        response.header("Corvanta-Count", QByteArray::number(matching));
        return response;
    }

    // One page of the records in id order after the marker.
    template<typename Records>
    TestHttpServer::Response page(const TestHttpServer::Request &request,
                                  const Records &records) const
    {
        const QString marker = query(request, QStringLiteral("marker"));
        const int limit = hasQuery(request, QStringLiteral("limit"))
                ? query(request, QStringLiteral("limit")).toInt()
                : 20;
        QVariantList out;
        for (const QVariantMap &record : records) {
            if (!marker.isEmpty() && record.value(QStringLiteral("id")).toString() <= marker)
                continue;
            if (out.size() < limit)
                out.append(record);
        }
        return listing(out, records.size());
    }

    QList<QVariantMap> selectDocuments(const TestHttpServer::Request &request, bool trash) const
    {
        const bool grouped = hasQuery(request, QStringLiteral("group_id"));
        const QString group = query(request, QStringLiteral("group_id"));
        const bool deletions = !trash && hasQuery(request, QStringLiteral("deleted_since"));
        const QString sinceText = query(request,
                                        deletions ? QStringLiteral("deleted_since")
                                                  : QStringLiteral("modified_since"));
        const QDateTime since = QDateTime::fromString(sinceText, Qt::ISODateWithMs);
        QList<QVariantMap> selected;
        for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it) {
            const StoredDocument &stored = it.value();
            const QString documentGroup
                    = stored.record.value(QStringLiteral("group_id")).toString();
            if (grouped ? documentGroup != group : !documentGroup.isEmpty())
                continue;
            if (since.isValid() && stored.changed <= since)
                continue;
            if (deletions) {
                if (stored.deleted)
                    selected.append({{QStringLiteral("id"), it.key()}});
            } else if (!stored.deleted && stored.trashed == trash) {
                selected.append(stored.record);
            }
        }
        return selected;
    }

    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        const QByteArray path = request.path();
        const int occurrence = ++m_requestCounts[path];
        TestHttpServer::Response response;
        if (m_faults.value(path).contains(occurrence))
            response = m_faults.value(path).value(occurrence);
        else if (!(intercept && intercept(request, &response)))
            response = serve(request, path);
        response.header("Date", httpDate(m_clock));
        return response;
    }

    TestHttpServer::Response serve(const TestHttpServer::Request &request, const QByteArray &path)
    {
        if (path == featuresPath()) {
            QVariantList list;
            for (const QString &name : qAsConst(features))
                list.append(QVariantMap {{QStringLiteral("name"), name}});
            return ApiTestEnvironment::json(200, list);
        }
        if (path == selfProfilePath()) {
            if (request.method == "PATCH") {
                const QVariantMap changes = JsonUtils::parseObject(request.body);
                for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                    selfProfile.insert(it.key(), it.value());
            }
            return ApiTestEnvironment::json(200, selfProfile);
        }
        if (path.startsWith("/profiles/")) {
            const QString id = QString::fromUtf8(path.mid(10)).remove(QLatin1Char('/'));
            if (id == selfProfile.value(QStringLiteral("id")).toString())
                return ApiTestEnvironment::json(200, selfProfile);
            if (profiles.contains(id))
                return ApiTestEnvironment::json(200, profiles.value(id));
            return ApiTestEnvironment::json(404, QVariantMap());
        }
        if (path == groupsPath() && request.method == "GET") {
            QList<QVariantMap> sorted = groups;
            std::sort(sorted.begin(), sorted.end(), [](const QVariantMap &a, const QVariantMap &b) {
                return a.value(QStringLiteral("id")).toString()
                        < b.value(QStringLiteral("id")).toString();
            });
            return page(request, sorted);
        }
        if (path.startsWith(groupsPath()) && request.method == "PATCH") {
            const QString id
                    = QString::fromUtf8(path.mid(groupsPath().size())).remove(QLatin1Char('/'));
            const QVariantMap changes = JsonUtils::parseObject(request.body);
            groupChanges.append({id, changes});
            for (QVariantMap &group : groups) {
                if (group.value(QStringLiteral("id")).toString() != id)
                    continue;
                for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                    group.insert(it.key(), it.value());
                return ApiTestEnvironment::json(200, group);
            }
            return ApiTestEnvironment::json(404, QVariantMap());
        }
        if (path.startsWith(foldersPath()))
            return serveFolders(request, path);
        if (path == recentlyReadPath())
            return serveRecentlyRead(request);
        if (path == documentsPath() && request.method == "GET")
            return page(request, selectDocuments(request, false));
        if (path == trashPath() && request.method == "GET")
            return page(request, selectDocuments(request, true));
        if (path.startsWith(documentsPath()) || path.startsWith(trashPath()))
            return serveDocumentChange(request, path);
        return TestHttpServer::text(404, "not served here");
    }

    // ---- Folders and the documents in them --------------------------------
    // Folders page in id order by "group_id" (empty for the personal
    // library). A name taken by a sibling (same group and parent, ignoring
    // case) answers 409; an unknown folder 404. Deleting a folder deletes
    // its sub-folders too. Putting a document into a folder that holds it
    // answers 409.
public:
    struct StoredFolder
    {
        QVariantMap record; // "id", "name", "parent_id", "group_id", "client_data", times
        QStringList documents; // in id order
    };

    static QByteArray foldersPath() { return "/folders/"; }
    static QByteArray folderPath(const QString &id) { return "/folders/" + id.toUtf8() + '/'; }
    static QByteArray folderDocumentsPath(const QString &id)
    {
        return folderPath(id) + "documents/";
    }

    // Adds or replaces a folder; the record needs "id" and "name".
    void putFolder(QVariantMap record, const QStringList &documents = {})
    {
        tick();
        // Times given with the record stay as they are.
        if (!record.contains(QStringLiteral("modified")))
            record.insert(QStringLiteral("modified"), iso(m_clock));
        if (!record.contains(QStringLiteral("created")))
            record.insert(QStringLiteral("created"), iso(m_clock));
        if (!record.contains(QStringLiteral("client_data")))
            record.insert(QStringLiteral("client_data"), QString());
        StoredFolder &stored = m_folders[record.value(QStringLiteral("id")).toString()];
        stored.record = record;
        stored.documents = documents;
        stored.documents.sort();
    }
    void changeFolder(const QString &id, const QVariantMap &changes)
    {
        tick();
        QVariantMap &record = m_folders[id].record;
        record.insert(QStringLiteral("modified"), iso(m_clock));
        // A change given with its own time keeps that time.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            record.insert(it.key(), it.value());
    }
    void deleteFolder(const QString &id)
    {
        tick();
        const QStringList children = childFolderIds(id);
        m_folders.remove(id);
        for (const QString &child : children)
            deleteFolder(child);
    }
    // Links made elsewhere change the folder's time, as the service does.
    void linkDocument(const QString &folderId, const QString &documentId)
    {
        QStringList &documents = m_folders[folderId].documents;
        if (!documents.contains(documentId))
            documents.append(documentId);
        documents.sort();
        changeFolder(folderId, {});
    }
    void unlinkDocument(const QString &folderId, const QString &documentId)
    {
        m_folders[folderId].documents.removeAll(documentId);
        changeFolder(folderId, {});
    }
    const QMap<QString, StoredFolder> &folders() const { return m_folders; }
    // The folders of that name, in any group.
    QStringList folderIdsNamed(const QString &name) const
    {
        QStringList ids;
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
            if (it.value().record.value(QStringLiteral("name")).toString() == name)
                ids.append(it.key());
        }
        return ids;
    }
    // Every create, change and removal of a folder as it arrived: "POST
    // <body>", "PATCH <id> <body>", "DELETE <id>".
    QStringList folderCalls;
    // The marker of every listing of folders ("<none>" without one), and the
    // listings of each folder's documents.
    QStringList folderListingMarkers;
    QHash<QString, int> folderDocumentListings;

private:
    static QString parentOf(const QVariantMap &record)
    {
        const QString parent = record.value(QStringLiteral("parent_id")).toString();
        return parent == QLatin1String("root") ? QString() : parent;
    }
    QStringList childFolderIds(const QString &id) const
    {
        QStringList ids;
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
            if (parentOf(it.value().record) == id)
                ids.append(it.key());
        }
        return ids;
    }
    bool nameTaken(const QVariantMap &record, const QString &exceptId) const
    {
        const QString name = record.value(QStringLiteral("name")).toString();
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
            const QVariantMap &other = it.value().record;
            if (it.key() != exceptId
                && other.value(QStringLiteral("group_id"))
                        == record.value(QStringLiteral("group_id"))
                && parentOf(other) == parentOf(record)
                && other.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive)
                        == 0)
                return true;
        }
        return false;
    }

    TestHttpServer::Response serveFolders(const TestHttpServer::Request &request,
                                          const QByteArray &path)
    {
        const QVariantMap body = JsonUtils::parseObject(request.body);
        if (path == foldersPath() && request.method == "GET") {
            const QString group = query(request, QStringLiteral("group_id"));
            folderListingMarkers.append(hasQuery(request, QStringLiteral("marker"))
                                                ? query(request, QStringLiteral("marker"))
                                                : QStringLiteral("<none>"));
            QList<QVariantMap> selected;
            for (const StoredFolder &stored : qAsConst(m_folders)) {
                if (stored.record.value(QStringLiteral("group_id")).toString() == group)
                    selected.append(stored.record);
            }
            return page(request, selected);
        }
        if (path == foldersPath() && request.method == "POST") {
            folderCalls.append(QStringLiteral("POST ") + QString::fromUtf8(request.body));
            QVariantMap record = body;
            record.insert(
                    QStringLiteral("id"),
                    QStringLiteral("srv-%1").arg(++m_createdFolders, 4, 10, QLatin1Char('0')));
            if (nameTaken(record, QString()))
                return ApiTestEnvironment::json(409, QVariantMap());
            putFolder(record);
            return ApiTestEnvironment::json(201,
                                            m_folders.value(record.value("id").toString()).record);
        }
        const QStringList parts = QString::fromUtf8(path.mid(foldersPath().size()))
                                          .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString id = parts.value(0);
        if (!m_folders.contains(id))
            return ApiTestEnvironment::json(404, QVariantMap());
        StoredFolder &stored = m_folders[id];
        if (parts.size() == 1 && request.method == "PATCH") {
            folderCalls.append(
                    QStringLiteral("PATCH %1 %2").arg(id, QString::fromUtf8(request.body)));
            // The times are the service's own: those sent (as null) are
            // not taken.
            QVariantMap changes = body;
            changes.remove(QStringLiteral("created"));
            changes.remove(QStringLiteral("modified"));
            QVariantMap record = stored.record;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                record.insert(it.key(), it.value());
            if (nameTaken(record, id))
                return ApiTestEnvironment::json(409, QVariantMap());
            changeFolder(id, changes);
            return ApiTestEnvironment::json(200, m_folders.value(id).record);
        }
        if (parts.size() == 1 && request.method == "DELETE") {
            folderCalls.append(QStringLiteral("DELETE %1").arg(id));
            deleteFolder(id);
            return TestHttpServer::text(204, QByteArray());
        }
        if (parts.size() == 2 && request.method == "GET") {
            ++folderDocumentListings[id];
            QList<QVariantMap> ids;
            for (const QString &document : qAsConst(stored.documents))
                ids.append({{QStringLiteral("id"), document}});
            return page(request, ids);
        }
        if (parts.size() == 2 && request.method == "POST") {
            const QString document = body.value(QStringLiteral("id")).toString();
            if (stored.documents.contains(document))
                return ApiTestEnvironment::json(409, QVariantMap());
            linkDocument(id, document);
            return TestHttpServer::text(201, QByteArray());
        }
        if (parts.size() == 3 && request.method == "DELETE") {
            if (!stored.documents.contains(parts.at(2)))
                return ApiTestEnvironment::json(404, QVariantMap());
            unlinkDocument(id, parts.at(2));
            return TestHttpServer::text(204, QByteArray());
        }
        return TestHttpServer::text(404, "not served here");
    }

    QMap<QString, StoredFolder> m_folders;
    int m_createdFolders = 0;
    // ---- end of folders ----------------------------------------------------

    // ---- Reading positions -------------------------------------------------
    // One entry per file ("file_id"): a position sent replaces the file's
    // earlier one and gets an id ("rr-0001") when it came without. A DELETE
    // takes the positions of the "file_id" given, or all of them.
public:
    static QByteArray recentlyReadPath() { return "/recently_read/"; }
    // The entries held, by file id.
    QMap<QString, QVariantMap> recentlyRead;
    // Every position sent, in order.
    QList<QVariantMap> recentlyReadPosts;

private:
    TestHttpServer::Response serveRecentlyRead(const TestHttpServer::Request &request)
    {
        if (request.method == "GET") {
            QVariantList list;
            for (const QVariantMap &entry : qAsConst(recentlyRead))
                list.append(entry);
            return ApiTestEnvironment::json(200, list);
        }
        if (request.method == "POST") {
            QVariantMap entry = JsonUtils::parseObject(request.body);
            recentlyReadPosts.append(entry);
            const QString file = entry.value(QStringLiteral("file_id")).toString();
            if (file.isEmpty())
                return ApiTestEnvironment::json(400, QVariantMap());
            if (entry.value(QStringLiteral("id")).toString().isEmpty())
                entry.insert(
                        QStringLiteral("id"),
                        QStringLiteral("rr-%1").arg(++m_recentlyReadIds, 4, 10, QLatin1Char('0')));
            recentlyRead.insert(file, entry);
            return ApiTestEnvironment::json(201, entry);
        }
        if (request.method == "DELETE") {
            if (hasQuery(request, QStringLiteral("file_id")))
                recentlyRead.remove(query(request, QStringLiteral("file_id")));
            else
                recentlyRead.clear();
            return TestHttpServer::text(204, QByteArray());
        }
        return TestHttpServer::text(404, "not served here");
    }

    int m_recentlyReadIds = 0;
    // ---- end of reading positions ------------------------------------------

    QDateTime m_clock;
    QMap<QString, StoredDocument> m_documents;
    QHash<QByteArray, QHash<int, TestHttpServer::Response>> m_faults;
    QHash<QByteArray, int> m_requestCounts;
};
