#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>

#include "remote/ApiError.h"
#include "remote/RemoteAnnotation.h"
#include "shared/utils/Option.h"

// What an annotation server offers an annotation sync: changed and removed
// annotations since the stored tokens, and creating, removing and updating
// annotations, each answered by one signal.
class OpenApiAnnotations : public QObject
{
    Q_OBJECT

public:
    enum AnnotationsOperation { Fetch = 0, Remove = 1, Create = 2, Update = 3, FetchRemoved = 4 };
    Q_ENUM(AnnotationsOperation)

    // One annotation's outcome; the error is unset when it succeeded.
    struct AnnotationOperationResult
    {
        RemoteAnnotation annotation;
        Option<ApiError> error;
    };

    explicit OpenApiAnnotations(QObject *parent = nullptr);

    // Stores the tokens of the last fetch of changed, or of removed, annotations.
    virtual void saveGetTokens() = 0;
    virtual void saveDeletedTokens() = 0;

public slots:
    virtual void getAnnotationsFromGroups(const QStringList &groupUuids) = 0;
    virtual void getRemovedOnServer(const QStringList &groupUuids) = 0;
    virtual void create(const QList<RemoteAnnotation> &annotations) = 0;
    virtual void remove(const QList<RemoteAnnotation> &annotations) = 0;
    virtual void update(const QList<RemoteAnnotation> &annotations) = 0;

signals:
    void getFailed(OpenApiAnnotations::AnnotationsOperation operation, ApiError error);
    void gotRemovedOnServer(QStringList uuids);
    void operationFinished(OpenApiAnnotations::AnnotationsOperation operation,
                           QList<OpenApiAnnotations::AnnotationOperationResult> result);
    void progressChanged(int processed, int total);
};

Q_DECLARE_METATYPE(OpenApiAnnotations::AnnotationOperationResult)
