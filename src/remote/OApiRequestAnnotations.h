/*
 * Declares one slot per operation, each answered by a result or a failure signal of the same name.
 * Both getAnnotations() overloads share one call type and one pair of signals, so a listener
 * cannot tell from the signal which was used. The private overrides receive the answers and choose
 * the signal by call type.
 */
#pragma once

#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationUpdate.h"
#include "openapi/OApiAnnotationsListResult.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "annotations" resource: pages of the annotations of the
// library or of a group, and the creation, change and removal of one.
class OApiRequestAnnotations : public OpenApiRequest
{
    Q_OBJECT

public:
    // The value travels with the call as user data and comes back with its answer.
    enum CallType { UpdateAnnotation, GetAnnotations, DeleteAnnotation, CreateAnnotation };
    // Gives the enum the meta-type by which oapiCallTypeOf() recognises it inside a QVariant.
    Q_ENUM(CallType)

    explicit OApiRequestAnnotations(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void updateAnnotation(const OApiAnnotationUpdate &annotation,
                                  const QString &annotationId);
    virtual void getAnnotations(const QString &groupId, int limit, const Option<QString> &marker,
                                const Option<QString> &deletedSince,
                                const Option<QString> &modifiedSince, Option<bool> includeTrashed);
    virtual void getAnnotations(const QString &groupId, int limit);
    virtual void deleteAnnotation(const QString &annotationId);
    virtual void createAnnotation(const OApiAnnotationResult &annotations);

signals:
    void updateAnnotationResult(const OApiAnnotationResult &result);
    void updateAnnotationFailed(const ApiError &apiError);
    // The reply headers come along with the page; the other result signals leave them out.
    void getAnnotationsResult(const OApiAnnotationsListResult &result,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void getAnnotationsFailed(const ApiError &apiError);
    // Carries no record, since a successful removal has no body to read.
    void deleteAnnotationResult();
    void deleteAnnotationFailed(const ApiError &apiError);
    void createAnnotationResult(const OApiAnnotationResult &result);
    void createAnnotationFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
