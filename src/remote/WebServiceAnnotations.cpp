#include "remote/WebServiceAnnotations.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QObject>

#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationUpdate.h"
#include "remote/OpenApiConversionUtils.h"

namespace WebServiceAnnotationsDetail {

quint64 now()
{
    return quint64(QDateTime::currentMSecsSinceEpoch());
}

QByteArray httpDateNow()
{
    return QLocale::c()
                   .toString(QDateTime::currentDateTimeUtc(),
                             QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                   .toLatin1()
            + " GMT";
}

quint64 sinceMs(const QString &token)
{
    const QDateTime since = QDateTime::fromString(token, Qt::ISODateWithMs);
    return since.isValid() ? quint64(since.toMSecsSinceEpoch()) : 0;
}

} // namespace WebServiceAnnotationsDetail

WebServiceAnnotations::WebServiceAnnotations() = default;

WebServiceAnnotations::~WebServiceAnnotations() = default;

RemoteAnnotation WebServiceAnnotations::putOnServer(const QString &documentId,
                                                    const Annotation::Pointer &annotation)
{
    RemoteAnnotation record;
    record.documentRemoteId = documentId;
    record.groupUuid = documentGroups.value(documentId);
    record.annotation = FakeOpenApiAnnotations::storedCopy(
            annotation, Annotation::CloneFlags(Annotation::KeepUuid | Annotation::KeepAuthor));
    annotations.updateModifiedTimeStamp(&record);
    annotations.putOnServer(record);
    noteAnnotation(record.annotation->uuid());
    return record;
}

void WebServiceAnnotations::removeOnServer(const QString &uuid)
{
    const Removal removal {uuid, annotations.getServerAnnotation(uuid).groupUuid,
                           WebServiceAnnotationsDetail::now()};
    m_removals.append(removal);
    annotations.removeOnServer(uuid);
    if (m_journal)
        m_journal->write(QStringLiteral("annotation"), uuid, QVariant());
    if (m_journal)
        m_journal->write(QStringLiteral("annotation_removal"), uuid,
                         QVariantMap {{QStringLiteral("group"), removal.groupUuid},
                                      {QStringLiteral("at"), removal.at}});
}

void WebServiceAnnotations::changeNoteOnServer(const QString &uuid, const QString &text)
{
    annotations.updateNote(uuid, text);
    noteAnnotation(uuid);
}

void WebServiceAnnotations::noteAnnotation(const QString &uuid)
{
    if (!m_journal || !annotations.existsOnServer(uuid))
        return;
    const RemoteAnnotation record = annotations.getServerAnnotation(uuid);
    m_journal->write(QStringLiteral("annotation"), uuid,
                     QVariantMap {{QStringLiteral("record"), toJson(record)},
                                  {QStringLiteral("group"), record.groupUuid},
                                  {QStringLiteral("revision"), record.revision}});
}

void WebServiceAnnotations::restore(const QString &kind, const QString &id, const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (kind == QLatin1String("annotation_removal")) {
        m_removals.append({id, map.value(QStringLiteral("group")).toString(),
                           map.value(QStringLiteral("at")).toULongLong()});
        return;
    }
    if (kind != QLatin1String("annotation"))
        return;
    bool ok = false;
    QString error;
    const OApiAnnotationResult result
            = OApiAnnotationResult::fromQVariant(map.value(QStringLiteral("record")), &ok, error);
    if (!ok)
        return;
    RemoteAnnotation record
            = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(result);
    if (!record.annotation)
        return;
    record.groupUuid = map.value(QStringLiteral("group")).toString();
    record.revision = map.value(QStringLiteral("revision")).toULongLong();
    annotations.putOnServer(record);
}

QVariantMap WebServiceAnnotations::toJson(const RemoteAnnotation &record)
{
    OApiAnnotationResult result
            = OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(record);
    result.setLastModified(QDateTime::fromMSecsSinceEpoch(qint64(record.revision), Qt::UTC)
                                   .toString(Qt::ISODateWithMs));
    return OApiAnnotationResult::toQVariant(result, false);
}

WebServiceAnswer WebServiceAnnotations::status(int code)
{
    return WebServiceAnswer::json(
            code, QVariantMap {{QStringLiteral("message"), QStringLiteral("refused")}});
}

WebServiceAnswer WebServiceAnnotations::answer(const WebServiceCall &call)
{
    const QByteArray path = call.path();
    if (!path.startsWith(annotationsPath()))
        return WebServiceAnswer::text(404, "not here");
    const QString id = QString::fromUtf8(path.mid(annotationsPath().size())).remove('/');
    if (call.method == "GET" && id.isEmpty())
        return list(call);
    if (call.method == "POST" && id.isEmpty())
        return create(call);
    if (call.method == "PATCH")
        return update(id, call);
    if (call.method == "DELETE") {
        if (!annotations.existsOnServer(id))
            return status(404);
        removeOnServer(id);
        return WebServiceAnswer::text(204, QByteArray());
    }
    return status(405);
}

WebServiceAnswer WebServiceAnnotations::list(const WebServiceCall &call)
{
    const QString group = call.query(QStringLiteral("group_id"));
    if (failingGroups.contains(group))
        return status(400);
    const int limit = call.query(QStringLiteral("limit")).toInt();
    const QString marker = call.query(QStringLiteral("marker"));
    const bool deleted = call.hasQuery(QStringLiteral("deleted_since"));
    const quint64 since = WebServiceAnnotationsDetail::sinceMs(call.query(
            deleted ? QStringLiteral("deleted_since") : QStringLiteral("modified_since")));
    const QByteArray date = WebServiceAnnotationsDetail::httpDateNow();

    QMap<QString, QVariantMap> matching; // by id: the marker order
    if (deleted) {
        for (const Removal &removal : qAsConst(m_removals)) {
            if (removal.groupUuid == group && removal.at >= since)
                matching.insert(
                        removal.uuid,
                        QVariantMap {{QStringLiteral("id"), removal.uuid},
                                     {QStringLiteral("type"), QStringLiteral("sticky_note")}});
        }
    } else {
        for (const RemoteAnnotation &record : annotations.serverAnnotations()) {
            if (record.groupUuid == group && record.revision >= since)
                matching.insert(record.annotation->uuid(), toJson(record));
        }
    }
    QVariantList page;
    auto it = marker.isEmpty() ? matching.begin() : matching.upperBound(marker);
    for (; it != matching.end() && page.size() < limit; ++it)
        page.append(it.value());
    WebServiceAnswer response = WebServiceAnswer::json(200, page);
    response.header("Date", date);
    return response;
}

WebServiceAnswer WebServiceAnnotations::create(const WebServiceCall &call)
{
    bool ok = false;
    QString error;
    const OApiAnnotationResult body
            = OApiAnnotationResult::fromQVariant(JsonUtils::parse(call.body), &ok, error);
    if (!ok)
        return status(400);
    RemoteAnnotation record
            = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(body);
    if (!record.annotation)
        return status(400);
    if (documentHeld && !documentHeld(record.documentRemoteId))
        return WebServiceAnswer::json(
                404, QVariantMap {{QStringLiteral("message"), QStringLiteral("no such document")}});
    record.groupUuid = documentGroups.value(record.documentRemoteId);
    const RemoteAnnotation created = annotations.createOnServer(record);
    noteAnnotation(created.annotation->uuid());
    return WebServiceAnswer::json(201, toJson(created));
}

WebServiceAnswer WebServiceAnnotations::update(const QString &id, const WebServiceCall &call)
{
    bool ok = false;
    QString error;
    const OApiAnnotationUpdate body
            = OApiAnnotationUpdate::fromQVariant(JsonUtils::parse(call.body), &ok, error);
    if (!ok)
        return status(400);
    if (!annotations.existsOnServer(id))
        return status(404);
    // The body carries no revision: the stored one, so the fake takes it.
    RemoteAnnotation changed = annotations.getServerAnnotation(id);
    changed.annotation = FakeOpenApiAnnotations::storedCopy(
            changed.annotation,
            Annotation::CloneFlags(Annotation::KeepUuid | Annotation::KeepAuthor));
    changed.annotation->setNote(body.text());
    // Colour and place change as sent; the positions read as a listing of
    // the annotation's type would give them.
    if (body.colorHasValue())
        changed.annotation->setColor(OpenApiConversionUtils::convertApiColorToColor(body.color()));
    if (!body.positions().isEmpty()) {
        OApiAnnotationResult shape
                = OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(changed);
        shape.setPositions(body.positions());
        changed.annotation->setRegion(
                OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(shape)
                        .annotation->region());
    }
    Option<OpenApiAnnotations::AnnotationOperationResult> outcome;
    QObject receiver;
    QObject::connect(&annotations, &OpenApiAnnotations::operationFinished, &receiver,
                     [&](OpenApiAnnotations::AnnotationsOperation,
                         const QList<OpenApiAnnotations::AnnotationOperationResult> &results) {
                         if (!results.isEmpty())
                             outcome = results.first();
                     });
    annotations.update({changed});
    if (!outcome.hasValue())
        return status(500);
    if (outcome.value().error.hasValue()) {
        const Option<int> code = outcome.value().error.value().httpStatus();
        return status(code.hasValue() ? code.value() : 500);
    }
    noteAnnotation(id);
    return WebServiceAnswer::json(200, toJson(outcome.value().annotation));
}
