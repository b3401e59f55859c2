#pragma once

#include "common/ApiTestEnvironment.h"

#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationUpdate.h"
#include "remote/FakeOpenApiAnnotations.h"
#include "remote/OpenApiConversionUtils.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

// The web API's annotation routes over the test server, their state kept in
// a FakeOpenApiAnnotations: listings of what changed or was removed since a
// token (paged by marker, each dated by a "Date" header), creation under a
// server uuid, changes and removals. `documentGroups` names the group of each
// server document (the personal library when absent); a group in
// `failingGroups` has its listings refused with 400. When `documentHeld` is
// set, a creation on a document it denies is refused with 404, as the
// service refuses one on a document it does not have (any more).
class AnnotationWebService
{
public:
    explicit AnnotationWebService(ApiTestEnvironment &environment)
        : m_environment(environment)
    {
        environment.server.setHandler(
                [this](const TestHttpServer::Request &request) { return answer(request); });
    }

    // An annotation the server holds under the given uuid (made by this or
    // another client), with a fresh revision; the record as stored.
    RemoteAnnotation putOnServer(const QString &documentId, const Annotation::Pointer &annotation)
    {
        RemoteAnnotation record;
        record.documentRemoteId = documentId;
        record.groupUuid = documentGroups.value(documentId);
        record.annotation = FakeOpenApiAnnotations::storedCopy(
                annotation, Annotation::CloneFlags(Annotation::KeepUuid | Annotation::KeepAuthor));
        annotations.updateModifiedTimeStamp(&record);
        annotations.putOnServer(record);
        return record;
    }

    void removeOnServer(const QString &uuid)
    {
        m_removals.append({uuid, annotations.getServerAnnotation(uuid).groupUuid, now()});
        annotations.removeOnServer(uuid);
    }

    // Another client's edit of a stored note.
    void changeNoteOnServer(const QString &uuid, const QString &text)
    {
        annotations.updateNote(uuid, text);
    }

    // The annotation calls the client made with the method ("GET", ...).
    QList<TestHttpServer::Request> requests(const QByteArray &method) const
    {
        QList<TestHttpServer::Request> found;
        for (const TestHttpServer::Request &request : m_environment.server.requests()) {
            if (request.method == method && request.path().startsWith("/annotations/"))
                found.append(request);
        }
        return found;
    }

    static QUrlQuery query(const TestHttpServer::Request &request)
    {
        const int start = request.target.indexOf('?');
        return QUrlQuery(start < 0 ? QString()
                                   : QUrl::fromPercentEncoding(request.target.mid(start + 1)));
    }

    FakeOpenApiAnnotations annotations;
    QHash<QString, QString> documentGroups;
    QSet<QString> failingGroups;
    std::function<bool(const QString &documentId)> documentHeld;

private:
    struct Removal
    {
        QString uuid;
        QString groupUuid;
        quint64 at;
    };

    static quint64 now() { return quint64(QDateTime::currentMSecsSinceEpoch()); }

    static OApiAnnotationResult toOApi(const RemoteAnnotation &record)
    {
        return OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(record);
    }

    static QVariantMap toJson(const RemoteAnnotation &record)
    {
        OApiAnnotationResult result = toOApi(record);
        result.setLastModified(QDateTime::fromMSecsSinceEpoch(qint64(record.revision), Qt::UTC)
                                       .toString(Qt::ISODateWithMs));
        return OApiAnnotationResult::toQVariant(result, false);
    }

    static QByteArray httpDate()
    {
        return QLocale::c()
                       .toString(QDateTime::currentDateTimeUtc(),
                                 QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                       .toLatin1()
                + " GMT";
    }

    static quint64 sinceMs(const QString &token)
    {
        const QDateTime since = QDateTime::fromString(token, Qt::ISODateWithMs);
        return since.isValid() ? quint64(since.toMSecsSinceEpoch()) : 0;
    }

    static TestHttpServer::Response status(int code)
    {
        return ApiTestEnvironment::json(
                code, QVariantMap {{QStringLiteral("message"), QStringLiteral("refused")}});
    }

    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        const QByteArray path = request.path();
        if (!path.startsWith("/annotations/"))
            return TestHttpServer::text(404, "not here");
        const QString id = QString::fromUtf8(path.mid(int(qstrlen("/annotations/")))).remove('/');
        if (request.method == "GET" && id.isEmpty())
            return list(request);
        if (request.method == "POST" && id.isEmpty())
            return create(request);
        if (request.method == "PATCH")
            return update(id, request);
        if (request.method == "DELETE") {
            if (!annotations.existsOnServer(id))
                return status(404);
            removeOnServer(id);
            return TestHttpServer::text(204, QByteArray());
        }
        return status(405);
    }

    TestHttpServer::Response list(const TestHttpServer::Request &request)
    {
        const QUrlQuery query = AnnotationWebService::query(request);
        const QString group = query.queryItemValue(QStringLiteral("group_id"));
        if (failingGroups.contains(group))
            return status(400);
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        const QString marker = query.queryItemValue(QStringLiteral("marker"));
        const bool deleted = query.hasQueryItem(QStringLiteral("deleted_since"));
        const quint64 since = sinceMs(query.queryItemValue(
                deleted ? QStringLiteral("deleted_since") : QStringLiteral("modified_since")));
        const QByteArray date = httpDate();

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
        TestHttpServer::Response response = ApiTestEnvironment::json(200, page);
        response.header("Date", date);
        return response;
    }

    TestHttpServer::Response create(const TestHttpServer::Request &request)
    {
        bool ok = false;
        QString error;
        const OApiAnnotationResult body
                = OApiAnnotationResult::fromQVariant(JsonUtils::parse(request.body), &ok, error);
        if (!ok)
            return status(400);
        RemoteAnnotation record
                = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(body);
        if (!record.annotation)
            return status(400);
        if (documentHeld && !documentHeld(record.documentRemoteId))
            return ApiTestEnvironment::json(
                    404,
                    QVariantMap {{QStringLiteral("message"), QStringLiteral("no such document")}});
        record.groupUuid = documentGroups.value(record.documentRemoteId);
        return ApiTestEnvironment::json(201, toJson(annotations.createOnServer(record)));
    }

    TestHttpServer::Response update(const QString &id, const TestHttpServer::Request &request)
    {
        bool ok = false;
        QString error;
        const OApiAnnotationUpdate body
                = OApiAnnotationUpdate::fromQVariant(JsonUtils::parse(request.body), &ok, error);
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
        // Colour and place change as sent; the positions read as a listing
        // of the annotation's type would give them.
        if (body.colorHasValue())
            changed.annotation->setColor(
                    OpenApiConversionUtils::convertApiColorToColor(body.color()));
        if (!body.positions().isEmpty()) {
            OApiAnnotationResult shape = toOApi(changed);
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
        return ApiTestEnvironment::json(200, toJson(outcome.value().annotation));
    }

    ApiTestEnvironment &m_environment;
    QList<Removal> m_removals;
};
