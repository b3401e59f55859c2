#include "localWebService/LocalWebServiceAccount.h"

#include "libCorvanta/JsonUtils.h"
#include "remote/FakeOApiRequestIds.h"
#include "shared/sqlite/SqliteQuery.h"

LocalWebServiceAccount::LocalWebServiceAccount(const QString &id, const QString &email,
                                               SqliteDatabase::Pointer database,
                                               const QString &contentFolder)
    : files(contentFolder)
    , m_id(id)
    , m_email(email)
    , m_database(database)
{
    // An annotation needs a document the account holds; a deleted
    // document takes its annotations along (see answer()).
    annotations.documentHeld = [this](const QString &document) {
        const auto held = library.documents().constFind(document);
        return held != library.documents().cend() && !held->deleted;
    };
    files.documentHeld = annotations.documentHeld;
    files.groupOf = [this](const QString &document) {
        return library.documents()
                .value(document)
                .record.value(QStringLiteral("group_id"))
                .toString();
    };
}

bool LocalWebServiceAccount::load()
{
    SqliteQuery query(m_database);
    if (!query.prepare(QStringLiteral(
                "SELECT kind, id, body FROM records WHERE account = :account ORDER BY rowid"))
        || !query.bindValue(":account", m_id) || !query.exec())
        return false;
    while (query.next()) {
        const QString kind = query.value(0).toString();
        const QString id = query.value(1).toString();
        bool parsed = false;
        const QVariant value = JsonUtils::parse(query.value(2).toByteArray(), &parsed);
        if (!parsed)
            return false;
        if (kind == QLatin1String("events"))
            m_eventCount = value.toLongLong();
        else if (kind.startsWith(QLatin1String("annotation")))
            annotations.restore(kind, id, value);
        else if (kind == QLatin1String("file")
                 || (kind == QLatin1String("state") && id == QLatin1String("files")))
            files.restore(kind, id, value);
        else
            library.restore(kind, id, value);
    }
    return true;
}

void LocalWebServiceAccount::write(const QString &kind, const QString &id, const QVariant &value)
{
    SqliteQuery query(m_database);
    bool written = false;
    if (value.isNull()) {
        written = query.prepare(QStringLiteral("DELETE FROM records WHERE account = :account "
                                               "AND kind = :kind AND id = :id"))
                && query.bindValue(":account", m_id) && query.bindValue(":kind", kind)
                && query.bindValue(":id", id) && query.exec();
    } else {
        written = query.prepare(
                          QStringLiteral("INSERT OR REPLACE INTO records (account, kind, id, body) "
                                         "VALUES (:account, :kind, :id, :body)"))
                && query.bindValue(":account", m_id) && query.bindValue(":kind", kind)
                && query.bindValue(":id", id)
                && query.bindValue(":body", QString::fromUtf8(JsonUtils::formatJson(value)))
                && query.exec();
    }
    if (!written)
        m_writeFailed = true;
}

bool LocalWebServiceAccount::takeWriteFailure()
{
    const bool failed = m_writeFailed;
    m_writeFailed = false;
    return failed;
}

WebServiceAnswer LocalWebServiceAccount::serveEvents(const WebServiceCall &call)
{
    if (call.method != "POST")
        return WebServiceAnswer::text(405, QByteArray());
    bool parsed = false;
    const QVariant events = JsonUtils::parse(call.body, &parsed);
    if (!parsed)
        return WebServiceAnswer::json(
                400, QVariantMap {{QStringLiteral("message"), QStringLiteral("not JSON")}});
    // Only how many arrived is kept: nothing here reads them.
    const QVariantList list = events.toMap().value(QStringLiteral("events"), events).toList();
    m_eventCount += list.isEmpty() ? 1 : list.size();
    write(QStringLiteral("events"), QStringLiteral("count"), m_eventCount);
    return WebServiceAnswer::text(204, QByteArray());
}

WebServiceAnswer LocalWebServiceAccount::serveIdConversion(const WebServiceCall &call)
{
    bool parsed = false;
    const QVariantList legacyIds = JsonUtils::parse(call.body, &parsed).toList();
    if (!parsed)
        return WebServiceAnswer::json(
                400, QVariantMap {{QStringLiteral("message"), QStringLiteral("not JSON")}});
    // This service never handed out legacy ids: each gets the uuid made from
    // its key, the same every time, as the program's own stand-in gives it.
    QVariantMap converted;
    for (const QVariant &legacyId : legacyIds) {
        const QVariantMap entry = legacyId.toMap();
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("document") && type != QLatin1String("group"))
            continue;
        const QString key
                = (type == QLatin1String("document") ? QLatin1Char('u') : QLatin1Char('g'))
                + QString::number(entry.value(QStringLiteral("id")).toULongLong());
        converted.insert(key,
                         QVariantMap {{QStringLiteral("id"), FakeOApiRequestIds::uuidForKey(key)}});
    }
    return WebServiceAnswer::json(200, converted);
}

WebServiceAnswer LocalWebServiceAccount::answer(const WebServiceCall &call)
{
    const QByteArray path = call.path();
    if (path.startsWith(WebServiceAnnotations::annotationsPath())) {
        if (call.method == "POST") {
            // The annotation belongs to the group of its document.
            const QString document = JsonUtils::parseObject(call.body)
                                             .value(QStringLiteral("document_id"))
                                             .toString();
            annotations.documentGroups.insert(document,
                                              library.documents()
                                                      .value(document)
                                                      .record.value(QStringLiteral("group_id"))
                                                      .toString());
        }
        return annotations.answer(call);
    }
    if (path.startsWith(WebServiceFiles::filesPath()))
        return files.answer(call);
    if (path == "/events/_batch/" || path == "/events/_batch")
        return serveEvents(call);
    if (path == "/ids/" && call.method == "POST")
        return serveIdConversion(call);
    if (path == "/service_status/" && call.method == "GET")
        return WebServiceAnswer::json(200, QVariantList());
    if (!WebServiceLibrary::servesPath(path))
        return WebServiceAnswer::text(404, QByteArray());

    const WebServiceAnswer answer = library.answer(call);
    if (call.method == "DELETE" && answer.status == 204
        && (path.startsWith(WebServiceLibrary::documentsPath())
            || path.startsWith(WebServiceLibrary::trashPath()))) {
        const QString id = QString::fromUtf8(path).section(QLatin1Char('/'), 2, 2);
        for (const RemoteAnnotation &record : annotations.annotations.serverAnnotations()) {
            if (record.documentRemoteId == id)
                annotations.removeOnServer(record.annotation->uuid());
        }
        files.removeFilesOf(id);
    }
    return answer;
}
