/*
 * Turns calls on annotations into HTTP requests and their answers into typed signals. A public
 * method fills an OApiRequestCall, with its call type as user data, and hands the attributes to
 * call(). The answer comes back later through processCallResult() or processCallFailed(), where
 * that call type selects the signal. No state is kept here between the two, so the user data is
 * the only link from an answer to its method.
 */
#include "remote/OApiRequestAnnotations.h"

#include "remote/OApiRequestCall.h"

namespace {
// Sent as Accept by all four calls, and as Content-Type by the three that change something.
const QString annotationMediaType = QStringLiteral("application/vnd.corvanta-annotation.1+json");
}

OApiRequestAnnotations::OApiRequestAnnotations(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("annotations"), 2, manager)
{ }

void OApiRequestAnnotations::updateAnnotation(const OApiAnnotationUpdate &annotation,
                                              const QString &annotationId)
{
    OApiRequestCall request(QVariant::fromValue(UpdateAnnotation));
    request.contentType(annotationMediaType)
            .accept(annotationMediaType)
            .jsonBody(OApiAnnotationUpdate::toQVariant(annotation, true))
            .expect(200);
    // The id is encoded to stay one path segment: "a/b" becomes "a%2Fb".
    call(QStringLiteral("patch"), createQueryPath(OApiRequestCall::pathSegment(annotationId)),
         request.attributes());
}

// The group id and limit are sent even when the id is empty; an option without a value adds no
// parameter. With limit 50 and includeTrashed true, the query carries limit=50 and
// include_trashed=true.
void OApiRequestAnnotations::getAnnotations(const QString &groupId, int limit,
                                            const Option<QString> &marker,
                                            const Option<QString> &deletedSince,
                                            const Option<QString> &modifiedSince,
                                            Option<bool> includeTrashed)
{
    OApiRequestCall request(QVariant::fromValue(GetAnnotations));
    request.accept(annotationMediaType)
            .parameter(QStringLiteral("group_id"), groupId)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker)
            .parameter(QStringLiteral("deleted_since"), deletedSince)
            .parameter(QStringLiteral("modified_since"), modifiedSince)
            .parameter(QStringLiteral("include_trashed"), includeTrashed);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

// Passes empty options, so only group_id and limit go out.
void OApiRequestAnnotations::getAnnotations(const QString &groupId, int limit)
{
    getAnnotations(groupId, limit, {}, {}, {}, {});
}

void OApiRequestAnnotations::deleteAnnotation(const QString &annotationId)
{
    // Both media types, although nothing is sent: the server expects them.
    OApiRequestCall request(QVariant::fromValue(DeleteAnnotation));
    // Status 204 stands for success without a body, which is why the result handler reads no
    // record for this call.
    request.contentType(annotationMediaType).accept(annotationMediaType).expect(204);
    call(QStringLiteral("delete"), createQueryPath(OApiRequestCall::pathSegment(annotationId)),
         request.attributes());
}

// Sends one record of the type that the answer is read as, and expects 201 for a created resource.
void OApiRequestAnnotations::createAnnotation(const OApiAnnotationResult &annotations)
{
    OApiRequestCall request(QVariant::fromValue(CreateAnnotation));
    request.contentType(annotationMediaType)
            .accept(annotationMediaType)
            .jsonBody(OApiAnnotationResult::toQVariant(annotations, false))
            .expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

// An answer that cannot be read as its record leaves through the same failure signal as a failed
// call, so a listener needs only that one.
void OApiRequestAnnotations::processCallResult(const QUrl &, const QVariant &result,
                                               const ApiRequest::ReplyHeaders &replyHeaders,
                                               const QVariant &userData)
{
    // User data that is neither this enum nor convertible to a number counts as 0, which is
    // UpdateAnnotation.
    switch (oapiCallTypeOf<CallType>(userData)) {
    case UpdateAnnotation:
        oapiReadRecord<OApiAnnotationResult>(
                result, "OApiAnnotationResult",
                [this](const OApiAnnotationResult &r) { emit updateAnnotationResult(r); },
                [this](const ApiError &e) { emit updateAnnotationFailed(e); });
        break;
    case GetAnnotations:
        // Capturing the headers by reference works because oapiReadRecord() runs the lambda before
        // it returns.
        oapiReadRecord<OApiAnnotationsListResult>(
                result, "OApiAnnotationsListResult",
                [&](const OApiAnnotationsListResult &r) {
                    emit getAnnotationsResult(r, replyHeaders);
                },
                [this](const ApiError &e) { emit getAnnotationsFailed(e); });
        break;
    case DeleteAnnotation:
        emit deleteAnnotationResult();
        break;
    case CreateAnnotation:
        oapiReadRecord<OApiAnnotationResult>(
                result, "OApiAnnotationResult",
                [this](const OApiAnnotationResult &r) { emit createAnnotationResult(r); },
                [this](const ApiError &e) { emit createAnnotationFailed(e); });
        break;
    // A number outside the enum emits nothing.
    default:
        break;
    }
}

// Mirrors the cases above; a new call type needs an entry in both switches, or its listeners get
// no signal.
void OApiRequestAnnotations::processCallFailed(const QUrl &, const ApiError &apiError,
                                               const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case UpdateAnnotation:
        emit updateAnnotationFailed(apiError);
        break;
    case GetAnnotations:
        emit getAnnotationsFailed(apiError);
        break;
    case DeleteAnnotation:
        emit deleteAnnotationFailed(apiError);
        break;
    case CreateAnnotation:
        emit createAnnotationFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestAnnotations.cpp"
