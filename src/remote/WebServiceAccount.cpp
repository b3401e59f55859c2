#include "remote/WebServiceAccount.h"

#include "libCorvanta/JsonUtils.h"
#include "remote/FakeOApiRequestIds.h"

WebServiceAccount::WebServiceAccount(const QString &contentFolder)
    : files(contentFolder)
{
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

WebServiceAccount::~WebServiceAccount() = default;

void WebServiceAccount::setJournal(WebServiceJournal *journal)
{
    m_journal = journal;
    library.setJournal(journal);
    annotations.setJournal(journal);
    files.setJournal(journal);
}

void WebServiceAccount::restore(const QString &kind, const QString &id, const QVariant &value)
{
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

WebServiceAnswer WebServiceAccount::serveEvents(const WebServiceCall &call)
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
    if (m_journal)
        m_journal->write(QStringLiteral("events"), QStringLiteral("count"), m_eventCount);
    return WebServiceAnswer::text(204, QByteArray());
}

WebServiceAnswer WebServiceAccount::serveIdConversion(const WebServiceCall &call)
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

WebServiceAnswer WebServiceAccount::answer(const WebServiceCall &call)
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

    WebServiceAnswer answer = library.answer(call);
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
