/*
 * Plays the web service's library in memory: documents, folders, groups, profiles and reading
 * positions. answer() hands a request to serve(), which routes it by path and method, and then
 * dates the reply from the library's own clock. Changes to documents and folders first call
 * tick(), so each gets a later time than the one before, then stamp the entry and note it in the
 * journal; groups, profile and reading positions are noted without moving the clock. Deleted
 * documents stay as flagged entries for "deleted_since" listings, whereas deleted folders are
 * erased. restore() takes the journal's notes back into the same state.
 */
#include "remote/WebServiceLibrary.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>

#include "libCorvanta/JsonUtils.h"
#include "shared/text/DateUtils.h"

// The fixed start makes the times repeatable for as long as the clock does not follow the real
// one.
WebServiceLibrary::WebServiceLibrary()
    : m_clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC))
{
    selfProfile = profileRecord(QStringLiteral("self-1"), QStringLiteral("Self"));
}

WebServiceLibrary::~WebServiceLibrary() = default;

QVariantMap WebServiceLibrary::profileRecord(const QString &id, const QString &name)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("first_name"), name},
            {QStringLiteral("last_name"), QStringLiteral("Tester")},
            {QStringLiteral("display_name"), name + QStringLiteral(" Tester")},
            {QStringLiteral("client_data"), QString()}};
}

QVariantMap WebServiceLibrary::groupRecord(const QString &id, const QString &name,
                                           const QString &owner, const QString &role)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("access_level"), QStringLiteral("private")},
            {QStringLiteral("role"), role},
            {QStringLiteral("owning_profile_id"), owner}};
}

// The C locale keeps day and month names English on any machine. "GMT" is literal text, so the
// time has to be turned into UTC first. Milliseconds are lost, which serveDocumentChange() allows
// for.
QByteArray WebServiceLibrary::httpDate(const QDateTime &time)
{
    return QLocale::c()
            .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
            .toLatin1();
}

// The "Z" is literal as well, hence the conversion to UTC. Milliseconds are written out, so that
// restore() reads back the same moment that was noted.
QString WebServiceLibrary::iso(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
}

// Paths with nothing behind them must match exactly; the others match by prefix, because ids and
// verbs follow. A path accepted here can still get a 404 from serve().
bool WebServiceLibrary::servesPath(const QByteArray &path)
{
    return path == featuresPath() || path.startsWith("/profiles/") || path.startsWith(groupsPath())
            || path.startsWith(foldersPath()) || path == recentlyReadPath()
            || path.startsWith(documentsPath()) || path.startsWith(trashPath());
}

WebServiceAnswer WebServiceLibrary::answer(const WebServiceCall &call)
{
    // The "Date" is taken after serving, so it covers a change made by this very call. A listing
    // dated 09:00:05 is followed by a change at 09:00:06 or later, which a client finds by asking
    // for changes since that "Date".
    catchUpWithRealClock();
    WebServiceAnswer response = serve(call, call.path());
    response.header("Date", httpDate(m_clock));
    return response;
}

// Switching on moves the clock at once; switching off leaves it where it stands.
void WebServiceLibrary::setFollowsRealClock(bool follows)
{
    m_followsRealClock = follows;
    catchUpWithRealClock();
}

void WebServiceLibrary::catchUpWithRealClock()
{
    // Never backwards: a listing's "Date" must stay before every later change.
    if (!m_followsRealClock)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An invalid clock, as restore() leaves after an unreadable time, is replaced too. A clock
    // ahead of the real time stays as it is.
    if (!m_clock.isValid() || m_clock < now)
        m_clock = now;
}

// Call this before stamping a change. From 09:00:00, two changes in a row get 09:00:01 and
// 09:00:02, even if both happen within the same real second; the clock then runs ahead until real
// time passes it. The counters are journalled here too, so an id counter raised just before is
// saved with the change.
void WebServiceLibrary::tick()
{
    catchUpWithRealClock();
    m_clock = m_clock.addSecs(1);
    noteCounters();
}

// ---- Journal ----------------------------------------------------------------

void WebServiceLibrary::note(const QString &kind, const QString &id, const QVariant &value)
{
    if (m_journal)
        m_journal->write(kind, id, value);
}

// Notes the whole entry with its flags, so the latest note is enough to restore it. A deleted
// document is noted with its flag and not as a removal, because its id must remain listable.
void WebServiceLibrary::noteDocument(const QString &id)
{
    if (!m_journal)
        return;
    const StoredDocument &stored = m_documents.value(id);
    note(QStringLiteral("document"), id,
         QVariantMap {{QStringLiteral("record"), stored.record},
                      {QStringLiteral("trashed"), stored.trashed},
                      {QStringLiteral("deleted"), stored.deleted},
                      {QStringLiteral("changed"), iso(stored.changed)}});
}

void WebServiceLibrary::noteFolder(const QString &id)
{
    if (!m_journal)
        return;
    const auto stored = m_folders.constFind(id);
    // A folder no longer in the map is noted as null, so deleteFolder() has to erase it before
    // calling this.
    if (stored == m_folders.cend()) {
        note(QStringLiteral("folder"), id, QVariant());
        return;
    }
    note(QStringLiteral("folder"), id,
         QVariantMap {{QStringLiteral("record"), stored->record},
                      {QStringLiteral("documents"), stored->documents}});
}

// Keeps the clock together with the counts behind new ids: without them, a restored library would
// hand out "new-0001" or "srv-0001" a second time.
void WebServiceLibrary::noteCounters()
{
    note(QStringLiteral("state"), QStringLiteral("library"),
         QVariantMap {{QStringLiteral("clock"), iso(m_clock)},
                      {QStringLiteral("documents"), m_createdCount},
                      {QStringLiteral("folders"), m_createdFolders},
                      {QStringLiteral("recently_read"), m_recentlyReadIds}});
}

// Writes into the maps directly, without tick() or the journal, so restored entries keep their old
// times. Where several notes exist for one id, they must come in the order written, since the last
// one wins. Unknown kinds are ignored.
void WebServiceLibrary::restore(const QString &kind, const QString &id, const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (kind == QLatin1String("document")) {
        StoredDocument &stored = m_documents[id];
        stored.record = map.value(QStringLiteral("record")).toMap();
        stored.trashed = map.value(QStringLiteral("trashed")).toBool();
        stored.deleted = map.value(QStringLiteral("deleted")).toBool();
        stored.changed = QDateTime::fromString(map.value(QStringLiteral("changed")).toString(),
                                               Qt::ISODateWithMs);
    } else if (kind == QLatin1String("folder")) {
        StoredFolder &stored = m_folders[id];
        stored.record = map.value(QStringLiteral("record")).toMap();
        stored.documents = map.value(QStringLiteral("documents")).toStringList();
    } else if (kind == QLatin1String("group")) {
        // The latest note of a group holds it whole; a removal notes nothing.
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [&id](const QVariantMap &group) {
                                        return group.value(QStringLiteral("id")).toString() == id;
                                    }),
                     groups.end());
        if (!map.isEmpty())
            groups.append(map);
    } else if (kind == QLatin1String("profile")) {
        selfProfile = map;
    } else if (kind == QLatin1String("recently_read")) {
        recentlyRead.insert(id, map);
    } else if (kind == QLatin1String("state")) {
        m_clock = QDateTime::fromString(map.value(QStringLiteral("clock")).toString(),
                                        Qt::ISODateWithMs);
        m_createdCount = map.value(QStringLiteral("documents")).toInt();
        m_createdFolders = map.value(QStringLiteral("folders")).toInt();
        m_recentlyReadIds = map.value(QStringLiteral("recently_read")).toInt();
    }
}

// ---- Documents --------------------------------------------------------------

void WebServiceLibrary::putDocument(QVariantMap record, bool trashed)
{
    // First of all, so that "last_modified", a missing "created" and the entry's change time are
    // the same moment.
    tick();
    record.insert(QStringLiteral("last_modified"), iso(m_clock));
    if (!record.contains(QStringLiteral("created")))
        record.insert(QStringLiteral("created"), iso(m_clock));
    const QString id = record.value(QStringLiteral("id")).toString();
    StoredDocument &stored = m_documents[id];
    // Replaces the whole record: keys missing from the new one are gone. Callers that change
    // single keys merge them beforehand.
    stored.record = record;
    stored.trashed = trashed;
    // Putting a record under the id of a deleted document brings that document back.
    stored.deleted = false;
    stored.changed = m_clock;
    noteDocument(id);
}

// Merges the changes over the stored record and puts the result. The id must be known, because
// putDocument() takes it from the record and not from the argument. A null value is stored as null
// here, whereas a PATCH request removes the key.
void WebServiceLibrary::changeDocument(const QString &id, const QVariantMap &changes)
{
    QVariantMap record = m_documents.value(id).record;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        record.insert(it.key(), it.value());
    putDocument(record, m_documents.value(id).trashed);
}

// Keeps the record and just sets the flag, so a deletion can still be listed by time and by group.
void WebServiceLibrary::deleteDocument(const QString &id)
{
    tick();
    StoredDocument &stored = m_documents[id];
    stored.deleted = true;
    stored.changed = m_clock;
    noteDocument(id);
    // A deleted document leaves the folders that held it.
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
        // Only folders that held the document are noted again; their "modified" time does not
        // move.
        if (it->documents.removeAll(id) > 0)
            noteFolder(it.key());
    }
}

// Looks into the JSON text that each record carries in "client_data". Trashed documents are
// included and deleted ones are not; more than one id can come back, since nothing keeps two
// documents from naming the same local one.
QStringList WebServiceLibrary::idsOfLocalDocument(const QString &localUuid) const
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

WebServiceAnswer WebServiceLibrary::serveDocumentChange(const WebServiceCall &call,
                                                        const QByteArray &path)
{
    const bool trash = path.startsWith(trashPath());
    // "new-0001/trash" behind the prefix gives the id and the verb; "new-0001" and "new-0001/"
    // both give an empty verb.
    const QList<QByteArray> parts
            = path.mid((trash ? trashPath() : documentsPath()).size()).split('/');
    // Decoded after the split, so that a "%2F" in the path stays part of the id and does not start
    // a verb.
    const QString id = QUrl::fromPercentEncoding(parts.value(0));
    const QByteArray verb = parts.value(1);
    const QVariantMap none;
    if (!trash && id.isEmpty() && call.method == "POST") {
        QVariantMap record = JsonUtils::parseObject(call.body);
        // The count goes up before putDocument(), whose tick() journals it. The first document
        // becomes "new-0001", whatever id the client sent.
        const QString newId
                = QStringLiteral("new-%1").arg(++m_createdCount, 4, 10, QLatin1Char('0'));
        record.insert(QStringLiteral("id"), newId);
        // A client may say when its document was added; any other given
        // time is the service's own.
        if (!DateUtils::fromISO8601(record.value(QStringLiteral("created")).toString()).isValid())
            record.remove(QStringLiteral("created"));
        putDocument(record);
        // Read back from the map, because putDocument() adds the times to its own copy.
        return WebServiceAnswer::json(201, m_documents.value(newId).record);
    }
    // Deleted documents answer like unknown ones. Trashed ones pass here and are told apart
    // further down.
    if (!m_documents.contains(id) || m_documents.value(id).deleted)
        return WebServiceAnswer::json(404, none);
    StoredDocument &stored = m_documents[id];
    if (!trash && verb.isEmpty() && call.method == "PATCH") {
        const QByteArray since = call.header("if-unmodified-since");
        if (!since.isEmpty()) {
            // Cuts the closing " GMT", which the pattern does not cover. The parsed value counts
            // as local time at this point, so its date and time are put together again as UTC for
            // the comparison.
            const QDateTime limit
                    = QLocale::c().toDateTime(QString::fromLatin1(since).chopped(4),
                                              QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
            QDateTime changed = stored.changed;
            // The header has whole seconds only. Without this cut, a change at 09:00:05.300 would
            // seem later than the 09:00:05 a client was given for it, and its PATCH would be
            // refused.
            changed.setTime(
                    QTime(changed.time().hour(), changed.time().minute(), changed.time().second()));
            // A change in the same second passes, a later one gives 412, and so does a header that
            // cannot be read.
            if (!limit.isValid() || changed > QDateTime(limit.date(), limit.time(), Qt::UTC))
                return WebServiceAnswer::json(412, none);
        }
        const QVariantMap changes = JsonUtils::parseObject(call.body);
        // Kept as sent, nulls included, and only once the precondition has passed.
        if (keepsCalls)
            documentChanges.append({id, changes});
        QVariantMap record = stored.record;
        // A null in the request removes the key: {"title": null} leaves a record without "title".
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            if (it.value().isNull())
                record.remove(it.key());
            else
                record.insert(it.key(), it.value());
        }
        putDocument(record, stored.trashed);
        return WebServiceAnswer::json(200, m_documents.value(id).record);
    }
    if (verb.isEmpty() && call.method == "DELETE") {
        // A document is deleted through the path it currently lies under: one in the trash gives
        // 404 under the documents path, and the other way round.
        if (stored.trashed != trash)
            return WebServiceAnswer::json(404, none);
        deleteDocument(id);
        return WebServiceAnswer::text(204, QByteArray());
    }
    if (call.method == "POST" && verb == (trash ? "restore" : "trash")) {
        if (stored.trashed != trash)
            return WebServiceAnswer::json(404, none);
        // A move is a change like any other: listed again, with the time
        // that a later "if-unmodified-since" is checked against.
        tick();
        // Under the trash path the verb is "restore" and the flag becomes false; under the
        // documents path it is "trash" and the flag becomes true.
        stored.trashed = !trash;
        stored.changed = m_clock;
        stored.record.insert(QStringLiteral("last_modified"), iso(m_clock));
        noteDocument(id);
        return WebServiceAnswer::text(204, QByteArray());
    }
    return WebServiceAnswer::text(404, "not served here");
}

// ---- Listings ---------------------------------------------------------------

WebServiceAnswer WebServiceLibrary::page(const WebServiceCall &call,
                                         const QList<QVariantMap> &records,
                                         const QByteArray &contentType)
{
    // The marker is the last id the client has seen. Records must come in ascending text order of
    // "id", or the pages would skip or repeat some. With a, b, c, d and a limit of 2, the first
    // page is a, b and marker b gives c, d.
    const QString marker = call.query(QStringLiteral("marker"));
    // The default of 20 applies only when no limit is sent; one that is not a number becomes 0 and
    // gives an empty page.
    const int limit = call.hasQuery(QStringLiteral("limit"))
            ? call.query(QStringLiteral("limit")).toInt()
            : 20;
    QVariantList out;
    for (const QVariantMap &record : records) {
        if (!marker.isEmpty() && record.value(QStringLiteral("id")).toString() <= marker)
            continue;
        if (out.size() < limit)
            out.append(record);
    }
    WebServiceAnswer response = WebServiceAnswer::json(200, out, contentType);
    // Counts the whole selection and not the page: in the example with four records, both pages
    // say 4.
    response.header("Corvanta-Count", QByteArray::number(records.size()));
    return response;
}

QList<QVariantMap> WebServiceLibrary::selectDocuments(const WebServiceCall &call, bool trash) const
{
    const bool grouped = call.hasQuery(QStringLiteral("group_id"));
    const QString group = call.query(QStringLiteral("group_id"));
    // The trash listing ignores "deleted_since" and reads "modified_since" instead.
    const bool deletions = !trash && call.hasQuery(QStringLiteral("deleted_since"));
    const QString sinceText = call.query(deletions ? QStringLiteral("deleted_since")
                                                   : QStringLiteral("modified_since"));
    // A missing or unreadable time is invalid, and then no entry is filtered by time.
    const QDateTime since = QDateTime::fromString(sinceText, Qt::ISODateWithMs);
    QList<QVariantMap> selected;
    for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it) {
        const StoredDocument &stored = it.value();
        const QString documentGroup = stored.record.value(QStringLiteral("group_id")).toString();
        // Without "group_id" only documents outside any group are listed, not those of all groups.
        if (grouped ? documentGroup != group : !documentGroup.isEmpty())
            continue;
        // Strictly later, so a client that passes on the time of a change it already has does not
        // get that change again.
        if (since.isValid() && stored.changed <= since)
            continue;
        // A deletion is listed by id alone. Moving to the trash is no deletion, so trashed
        // documents appear in neither kind of documents listing.
        if (deletions) {
            if (stored.deleted)
                selected.append({{QStringLiteral("id"), it.key()}});
        } else if (!stored.deleted && stored.trashed == trash) {
            selected.append(stored.record);
        }
    }
    return selected;
}

// The first match wins, so the order counts: exact paths with their listings come before the
// prefix tests that would take the same request.
WebServiceAnswer WebServiceLibrary::serve(const WebServiceCall &call, const QByteArray &path)
{
    if (path == featuresPath()) {
        QVariantList list;
        for (const QString &name : qAsConst(features))
            list.append(QVariantMap {{QStringLiteral("name"), name}});
        return WebServiceAnswer::json(200, list);
    }
    if (path == selfProfilePath()) {
        if (call.method == "PATCH") {
            const QVariantMap changes = JsonUtils::parseObject(call.body);
            // Keys are merged over the profile; unlike in a document's PATCH, a null is stored and
            // does not remove the key.
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                selfProfile.insert(it.key(), it.value());
            note(QStringLiteral("profile"), QStringLiteral("me"), selfProfile);
        }
        return WebServiceAnswer::json(200, selfProfile);
    }
    if (path.startsWith("/profiles/")) {
        // Ten is the length of "/profiles/", so "/profiles/self-1/" gives "self-1".
        const QString id = QString::fromUtf8(path.mid(10)).remove(QLatin1Char('/'));
        // The own profile also answers under its id, from the same record, so a PATCH shows under
        // both paths.
        if (id == selfProfile.value(QStringLiteral("id")).toString())
            return WebServiceAnswer::json(200, selfProfile);
        if (profiles.contains(id))
            return WebServiceAnswer::json(200, profiles.value(id));
        return WebServiceAnswer::json(404, QVariantMap());
    }
    if (path == groupsPath() && call.method == "GET") {
        // Sorts a copy: page() needs ascending ids, while the stored list keeps its own order.
        QList<QVariantMap> sorted = groups;
        std::sort(sorted.begin(), sorted.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value(QStringLiteral("id")).toString()
                    < b.value(QStringLiteral("id")).toString();
        });
        return page(call, sorted);
    }
    WebServiceAnswer groupAnswer;
    // False means that the request is not one of those handled there and that the answer is
    // untouched; a PATCH of a group gets to the next test this way.
    if (path.startsWith(groupsPath()) && serveGroupChange(call, path, &groupAnswer))
        return groupAnswer;
    if (path.startsWith(groupsPath()) && call.method == "PATCH") {
        const QString id
                = QString::fromUtf8(path.mid(groupsPath().size())).remove(QLatin1Char('/'));
        const QVariantMap changes = JsonUtils::parseObject(call.body);
        // Recorded before the lookup, so a change to an unknown group is kept as well, although it
        // gets a 404.
        if (keepsCalls)
            groupChanges.append({id, changes});
        for (QVariantMap &group : groups) {
            if (group.value(QStringLiteral("id")).toString() != id)
                continue;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                group.insert(it.key(), it.value());
            // The whole group is noted and not just the change, because restore() replaces the
            // group it holds.
            note(QStringLiteral("group"), id, group);
            return WebServiceAnswer::json(200, group);
        }
        return WebServiceAnswer::json(404, QVariantMap());
    }
    if (path.startsWith(foldersPath()))
        return serveFolders(call, path);
    if (path == recentlyReadPath())
        return serveRecentlyRead(call);
    if (path == documentsPath() && call.method == "GET")
        return page(call, selectDocuments(call, false));
    if (path == trashPath() && call.method == "GET")
        return page(call, selectDocuments(call, true));
    if (path.startsWith(documentsPath()) || path.startsWith(trashPath()))
        return serveDocumentChange(call, path);
    return WebServiceAnswer::text(404, "not served here");
}

// ---- Group creation, invitations, members and removal -----------------------

bool WebServiceLibrary::serveGroupChange(const WebServiceCall &call, const QByteArray &path,
                                         WebServiceAnswer *answer)
{
    // Empty parts are dropped, so "g1/members" and "g1/members/" both give two segments, and the
    // bare collection path gives none.
    const QStringList segments = QString::fromUtf8(path.mid(groupsPath().size()))
                                         .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        if (call.method != "POST")
            return false;
        QVariantMap group = JsonUtils::parseObject(call.body);
        // Replaces any id the client sent; the first group becomes "created-group-1".
        group.insert(QStringLiteral("id"),
                     QStringLiteral("created-group-%1").arg(++m_createdGroups));
        groups.append(group);
        note(QStringLiteral("group"), group.value(QStringLiteral("id")).toString(), group);
        *answer = WebServiceAnswer::json(201, group);
        return true;
    }
    const QString id = segments.first();
    // The position is used only by the removal at the end. Nothing in between may change the list,
    // or it would no longer be valid.
    const auto listed = std::find_if(groups.begin(), groups.end(), [&id](const QVariantMap &g) {
        return g.value(QStringLiteral("id")).toString() == id;
    });
    // Answered without asking whether the group is listed; invitations are handled the same way.
    if (segments.size() == 2 && segments.at(1) == QLatin1String("members")
        && call.method == "GET") {
        *answer = WebServiceAnswer::json(200, groupMembers.value(id));
        return true;
    }
    if (segments.size() == 2 && segments.at(1) == QLatin1String("invitations")
        && call.method == "POST") {
        const QVariant sent = JsonUtils::parse(call.body);
        if (keepsCalls)
            groupInvitations.append({id, sent});
        QVariantList responses;
        // Gives one response per recipient, in the order sent. A refused address shows as "FAILED"
        // in its own entry, while the request as a whole still answers 201.
        for (const QVariant &invitation :
             sent.toMap().value(QStringLiteral("recipients")).toList()) {
            const QString email = invitation.toMap().value(QStringLiteral("email")).toString();
            responses.append(QVariantMap {
                    {QStringLiteral("email"), email},
                    {QStringLiteral("status"),
                     refusedInvitations.contains(email) ? QStringLiteral("FAILED")
                                                        : QStringLiteral("SENT")}});
        }
        *answer = WebServiceAnswer::json(201, responses);
        return true;
    }
    // Three forms take a group off the list: "g1" itself, "g1/followers" and "g1/members/" with a
    // member's id. Other requests are handed back to the caller.
    const bool removal = call.method == "DELETE"
            && (segments.size() == 1
                || (segments.size() == 2 && segments.at(1) == QLatin1String("followers"))
                || (segments.size() == 3 && segments.at(1) == QLatin1String("members")));
    if (!removal)
        return false;
    if (listed == groups.end()) {
        *answer = WebServiceAnswer::json(404, QVariantMap());
        return true;
    }
    if (keepsCalls)
        groupRemovals.append(QString::fromUtf8(path));
    groups.erase(listed);
    // The null value removes the group from the journal. The id is a copy out of the path, so it
    // outlives the erased record.
    note(QStringLiteral("group"), id, QVariant());
    *answer = WebServiceAnswer::text(204, QByteArray());
    return true;
}

// ---- Folders and the documents in them --------------------------------------

void WebServiceLibrary::putFolder(QVariantMap record, const QStringList &documents)
{
    tick();
    // Times given with the record stay as they are.
    if (!record.contains(QStringLiteral("modified")))
        record.insert(QStringLiteral("modified"), iso(m_clock));
    if (!record.contains(QStringLiteral("created")))
        record.insert(QStringLiteral("created"), iso(m_clock));
    // The key is present from the start, as an empty string.
    if (!record.contains(QStringLiteral("client_data")))
        record.insert(QStringLiteral("client_data"), QString());
    const QString id = record.value(QStringLiteral("id")).toString();
    StoredFolder &stored = m_folders[id];
    stored.record = record;
    stored.documents = documents;
    // Kept sorted because the folder's documents are listed through page(), which needs ascending
    // ids.
    stored.documents.sort();
    noteFolder(id);
}

// Merges changes into a folder that must exist, since the lookup would otherwise create an empty
// one. An empty map of changes is useful too: it moves "modified" and notes the folder, which is
// how linking and unlinking report themselves.
void WebServiceLibrary::changeFolder(const QString &id, const QVariantMap &changes)
{
    tick();
    QVariantMap &record = m_folders[id].record;
    record.insert(QStringLiteral("modified"), iso(m_clock));
    // A change given with its own time keeps that time.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        record.insert(it.key(), it.value());
    noteFolder(id);
}

// Removes the folder and everything below it, each with its own tick and note; the documents
// inside are not deleted. The id must not be empty, because childFolderIds() would then return all
// top-level folders.
void WebServiceLibrary::deleteFolder(const QString &id)
{
    tick();
    const QStringList children = childFolderIds(id);
    // Erased before going down to the children, so folders that name each other as parents cannot
    // recurse without end.
    m_folders.remove(id);
    noteFolder(id);
    for (const QString &child : children)
        deleteFolder(child);
}

// Linking a document twice keeps one entry but still moves the folder's "modified" time. Whether
// the document exists is not checked here.
void WebServiceLibrary::linkDocument(const QString &folderId, const QString &documentId)
{
    QStringList &documents = m_folders[folderId].documents;
    if (!documents.contains(documentId))
        documents.append(documentId);
    documents.sort();
    changeFolder(folderId, {});
}

void WebServiceLibrary::unlinkDocument(const QString &folderId, const QString &documentId)
{
    m_folders[folderId].documents.removeAll(documentId);
    changeFolder(folderId, {});
}

// Compares with case and across all groups and parents, so several ids can come back.
QStringList WebServiceLibrary::folderIdsNamed(const QString &name) const
{
    QStringList ids;
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        if (it.value().record.value(QStringLiteral("name")).toString() == name)
            ids.append(it.key());
    }
    return ids;
}

// A missing parent and "root" both become empty, so comparisons treat the two as the same top
// level.
QString WebServiceLibrary::parentOf(const QVariantMap &record)
{
    const QString parent = record.value(QStringLiteral("parent_id")).toString();
    return parent == QLatin1String("root") ? QString() : parent;
}

QStringList WebServiceLibrary::childFolderIds(const QString &id) const
{
    QStringList ids;
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        if (parentOf(it.value().record) == id)
            ids.append(it.key());
    }
    return ids;
}

// Two folders clash when group and parent are the same and the names differ at most in case:
// "Work" and "work" clash side by side but not under different parents. exceptId keeps a folder
// from clashing with itself and is empty for a new one.
bool WebServiceLibrary::nameTaken(const QVariantMap &record, const QString &exceptId) const
{
    const QString name = record.value(QStringLiteral("name")).toString();
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        const QVariantMap &other = it.value().record;
        if (it.key() != exceptId
            && other.value(QStringLiteral("group_id")) == record.value(QStringLiteral("group_id"))
            && parentOf(other) == parentOf(record)
            && other.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive)
                    == 0)
            return true;
    }
    return false;
}

WebServiceAnswer WebServiceLibrary::serveFolders(const WebServiceCall &call, const QByteArray &path)
{
    const QVariantMap body = JsonUtils::parseObject(call.body);
    if (path == foldersPath() && call.method == "GET") {
        const QString group = call.query(QStringLiteral("group_id"));
        if (keepsCalls)
            folderListingMarkers.append(call.hasQuery(QStringLiteral("marker"))
                                                ? call.query(QStringLiteral("marker"))
                                                : QStringLiteral("<none>"));
        QList<QVariantMap> selected;
        for (const StoredFolder &stored : qAsConst(m_folders)) {
            // Without "group_id" the group is empty, which selects the folders outside any group.
            if (stored.record.value(QStringLiteral("group_id")).toString() == group)
                selected.append(stored.record);
        }
        return page(call, selected);
    }
    if (path == foldersPath() && call.method == "POST") {
        // Kept before the name is checked, so refused calls are recorded too.
        if (keepsCalls)
            folderCalls.append(QStringLiteral("POST ") + QString::fromUtf8(call.body));
        QVariantMap record = body;
        // The number is used up even if the name is then refused: after a 409 for "srv-0001" the
        // next folder is "srv-0002".
        record.insert(QStringLiteral("id"),
                      QStringLiteral("srv-%1").arg(++m_createdFolders, 4, 10, QLatin1Char('0')));
        if (nameTaken(record, QString()))
            return WebServiceAnswer::json(409, QVariantMap());
        putFolder(record);
        return WebServiceAnswer::json(
                201, m_folders.value(record.value(QStringLiteral("id")).toString()).record);
    }
    const QStringList parts = QString::fromUtf8(path.mid(foldersPath().size()))
                                      .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString id = parts.value(0);
    if (!m_folders.contains(id))
        return WebServiceAnswer::json(404, QVariantMap());
    StoredFolder &stored = m_folders[id];
    if (parts.size() == 1 && call.method == "PATCH") {
        if (keepsCalls)
            folderCalls.append(
                    QStringLiteral("PATCH %1 %2").arg(id, QString::fromUtf8(call.body)));
        // The times are the service's own: those sent (as null) are not
        // taken.
        QVariantMap changes = body;
        changes.remove(QStringLiteral("created"));
        changes.remove(QStringLiteral("modified"));
        // The check runs on a merged copy, because a request may bring only a new parent or only a
        // new name and the clash depends on both. The stored folder changes only once the check
        // has passed.
        QVariantMap record = stored.record;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            record.insert(it.key(), it.value());
        if (nameTaken(record, id))
            return WebServiceAnswer::json(409, QVariantMap());
        changeFolder(id, changes);
        return WebServiceAnswer::json(200, m_folders.value(id).record);
    }
    if (parts.size() == 1 && call.method == "DELETE") {
        if (keepsCalls)
            folderCalls.append(QStringLiteral("DELETE %1").arg(id));
        deleteFolder(id);
        return WebServiceAnswer::text(204, QByteArray());
    }
    if (parts.size() == 2 && call.method == "GET") {
        ++folderDocumentListings[id];
        QList<QVariantMap> ids;
        // Wraps each id in a record, so that page() can apply marker and limit as it does to other
        // listings.
        for (const QString &document : qAsConst(stored.documents))
            ids.append({{QStringLiteral("id"), document}});
        return page(call, ids);
    }
    if (parts.size() == 2 && call.method == "POST") {
        const QString document = body.value(QStringLiteral("id")).toString();
        // A second link of the same document is refused here, although linkDocument() itself would
        // accept it.
        if (stored.documents.contains(document))
            return WebServiceAnswer::json(409, QVariantMap());
        linkDocument(id, document);
        return WebServiceAnswer::text(201, QByteArray());
    }
    if (parts.size() == 3 && call.method == "DELETE") {
        // The third segment is the document's id. Checking first keeps a useless request from
        // moving the folder's "modified" time.
        if (!stored.documents.contains(parts.at(2)))
            return WebServiceAnswer::json(404, QVariantMap());
        unlinkDocument(id, parts.at(2));
        return WebServiceAnswer::text(204, QByteArray());
    }
    return WebServiceAnswer::text(404, "not served here");
}

// ---- Reading positions ------------------------------------------------------

WebServiceAnswer WebServiceLibrary::serveRecentlyRead(const WebServiceCall &call)
{
    if (call.method == "GET") {
        // All positions are returned at once: marker and limit are not read.
        QVariantList list;
        for (const QVariantMap &entry : qAsConst(recentlyRead))
            list.append(entry);
        return WebServiceAnswer::json(200, list);
    }
    if (call.method == "POST") {
        QVariantMap entry = JsonUtils::parseObject(call.body);
        if (keepsCalls)
            recentlyReadPosts.append(entry);
        // The file is the key, so there is one position per file and a later POST replaces it
        // whole. Without a file the request gets 400, though it has been recorded.
        const QString file = entry.value(QStringLiteral("file_id")).toString();
        if (file.isEmpty())
            return WebServiceAnswer::json(400, QVariantMap());
        // An id sent by the client is kept, otherwise the first becomes "rr-0001". The counters
        // are noted explicitly because no tick() happens here to do it.
        if (entry.value(QStringLiteral("id")).toString().isEmpty()) {
            entry.insert(QStringLiteral("id"),
                         QStringLiteral("rr-%1").arg(++m_recentlyReadIds, 4, 10, QLatin1Char('0')));
            noteCounters();
        }
        recentlyRead.insert(file, entry);
        note(QStringLiteral("recently_read"), file, entry);
        return WebServiceAnswer::json(201, entry);
    }
    if (call.method == "DELETE") {
        // Without "file_id" all positions are removed. The keys are a list of their own, so
        // removing entries during the loop is no problem.
        const QStringList files = call.hasQuery(QStringLiteral("file_id"))
                ? QStringList {call.query(QStringLiteral("file_id"))}
                : recentlyRead.keys();
        for (const QString &file : files) {
            // Only entries that were there are noted as removed; an unknown file still gets 204.
            if (recentlyRead.remove(file) > 0)
                note(QStringLiteral("recently_read"), file, QVariant());
        }
        return WebServiceAnswer::text(204, QByteArray());
    }
    return WebServiceAnswer::text(404, "not served here");
}
