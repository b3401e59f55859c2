/*
 * Registers the operation and the result-list types with Qt's meta-type system by name, so that
 * queued signal connections can copy them.
 */
#include "remote/OpenApiAnnotations.h"

OpenApiAnnotations::OpenApiAnnotations(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<OpenApiAnnotations::AnnotationsOperation>(
            "OpenApiAnnotations::AnnotationsOperation");
    qRegisterMetaType<QList<OpenApiAnnotations::AnnotationOperationResult>>(
            "QList<OpenApiAnnotations::AnnotationOperationResult>");
}

#include "moc_OpenApiAnnotations.cpp"
