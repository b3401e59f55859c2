#include "remote/FakeOpenApiAnnotations.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QThread>

#include "localData/PdfPoint.h"
#include "network/NetworkError.h"

QList<OpenApiAnnotations::AnnotationOperationResult>
convertToAnnotationOperationResult(const QList<RemoteAnnotation> &annotations)
{
    QList<OpenApiAnnotations::AnnotationOperationResult> results;
    for (const RemoteAnnotation &annotation : annotations)
        results.append({annotation, Option<ApiError>()});
    return results;
}

FakeOpenApiAnnotations::FakeOpenApiAnnotations(QObject *parent)
    : OpenApiAnnotations(parent)
{ }

void FakeOpenApiAnnotations::updateModifiedTimeStamp(RemoteAnnotation *annotation) const
{
    // Each new revision is strictly later than the one before.
    QThread::msleep(1);
    annotation->revision = quint64(QDateTime::currentMSecsSinceEpoch());
}

Annotation::Pointer FakeOpenApiAnnotations::storedCopy(const Annotation::Pointer &annotation,
                                                       Annotation::CloneFlags flags)
{
    const Annotation::Pointer copy = annotation->clone(flags, QString());
    copy->setColor(annotation->color(false));
    return copy;
}

RemoteAnnotation FakeOpenApiAnnotations::createOnServer(const QString &documentId,
                                                        const Annotation::Pointer &annotation)
{
    RemoteAnnotation record;
    record.documentRemoteId = documentId;
    record.annotation = annotation;
    return createOnServer(record);
}

RemoteAnnotation FakeOpenApiAnnotations::createOnServer(const RemoteAnnotation &annotation)
{
    RemoteAnnotation copy;
    copy.documentRemoteId = annotation.documentRemoteId;
    copy.groupUuid = annotation.groupUuid;
    if (!annotation.annotation)
        return copy;
    copy.sentUuid = annotation.annotation->uuid();
    updateModifiedTimeStamp(&copy);
    copy.annotation = storedCopy(annotation.annotation, Annotation::KeepAuthor);
    m_serverAnnotations.insert(copy.annotation->uuid(), copy);
    return copy;
}

void FakeOpenApiAnnotations::putOnServer(const RemoteAnnotation &annotation)
{
    if (annotation.annotation)
        m_serverAnnotations.insert(annotation.annotation->uuid(), annotation);
}

void FakeOpenApiAnnotations::updateNote(const QString &uuid, const QString &text)
{
    const auto it = m_serverAnnotations.find(uuid);
    if (it == m_serverAnnotations.end() || !it->annotation)
        return;
    it->annotation->setNote(text);
    updateModifiedTimeStamp(&*it);
}

void FakeOpenApiAnnotations::updateNote(const QString &uuid, const PdfPoint &position)
{
    const auto it = m_serverAnnotations.find(uuid);
    if (it == m_serverAnnotations.end() || !it->annotation
        || it->annotation->type() != Annotation::NoteType)
        return;
    it->annotation->setPosition(position);
    updateModifiedTimeStamp(&*it);
}

void FakeOpenApiAnnotations::removeOnServer(const QString &uuid)
{
    m_serverAnnotations.remove(uuid);
    m_removedOnServer.append(uuid);
}

void FakeOpenApiAnnotations::removeOnServerByDocumentId(const QString &documentId)
{
    for (auto it = m_serverAnnotations.begin(); it != m_serverAnnotations.end();) {
        if (it->documentRemoteId == documentId) {
            m_removedOnServer.append(it.key());
            it = m_serverAnnotations.erase(it);
        } else {
            ++it;
        }
    }
}

void FakeOpenApiAnnotations::changeDocumentId(const QString &from, const QString &to)
{
    for (RemoteAnnotation &annotation : m_serverAnnotations) {
        if (annotation.documentRemoteId == from)
            annotation.documentRemoteId = to;
    }
}

RemoteAnnotation FakeOpenApiAnnotations::getServerAnnotation(const QString &uuid) const
{
    return m_serverAnnotations.value(uuid);
}

QString FakeOpenApiAnnotations::updatedUuid(const QString &uuid) const
{
    for (auto it = m_serverAnnotations.constBegin(); it != m_serverAnnotations.constEnd(); ++it) {
        if (it->sentUuid == uuid)
            return it.key();
    }
    return uuid;
}

void FakeOpenApiAnnotations::addPreupdateCallback(const PreupdateCallback &callback)
{
    m_preupdateCallbacks.append(callback);
}

bool FakeOpenApiAnnotations::checkRightsEmitError(
        const OpenApiAnnotations::AnnotationsOperation &operation,
        const QList<RemoteAnnotation> &annotations)
{
    QList<AnnotationOperationResult> results;
    bool readOnly = false;
    for (const RemoteAnnotation &annotation : annotations) {
        AnnotationOperationResult result {annotation, Option<ApiError>()};
        if (annotation.annotation && annotation.annotation->isReadOnly()) {
            result.error = ApiError(ApiError::ServerError, QString());
            readOnly = true;
        }
        results.append(result);
    }
    if (!readOnly)
        return true;
    emit operationFinished(operation, results);
    return false;
}

void FakeOpenApiAnnotations::getAnnotationsFromGroups(const QStringList &)
{
    QList<RemoteAnnotation> copies;
    for (const RemoteAnnotation &stored : qAsConst(m_serverAnnotations)) {
        RemoteAnnotation copy = stored;
        // The receiver must not reach the server's own objects.
        if (stored.annotation)
            copy.annotation = storedCopy(
                    stored.annotation,
                    Annotation::CloneFlags(Annotation::KeepUuid | Annotation::KeepAuthor));
        copies.append(copy);
    }
    emit operationFinished(Fetch, convertToAnnotationOperationResult(copies));
}

void FakeOpenApiAnnotations::getRemovedOnServer(const QStringList &)
{
    const QStringList removed = m_removedOnServer;
    m_removedOnServer.clear();
    emit gotRemovedOnServer(removed);
}

void FakeOpenApiAnnotations::create(const QList<RemoteAnnotation> &annotations)
{
    QList<AnnotationOperationResult> conflicts;
    for (const RemoteAnnotation &annotation : annotations) {
        const QString uuid = annotation.annotation ? annotation.annotation->uuid() : QString();
        if (m_serverAnnotations.contains(uuid) || m_reservedUuids.contains(uuid))
            conflicts.append({annotation, Option<ApiError>(ApiError())});
    }
    if (!conflicts.isEmpty()) {
        emit operationFinished(Create, conflicts);
        return;
    }
    if (!checkRightsEmitError(Create, annotations))
        return;
    QList<RemoteAnnotation> copies;
    for (const RemoteAnnotation &annotation : annotations)
        copies.append(createOnServer(annotation));
    emit operationFinished(Create, convertToAnnotationOperationResult(copies));
}

void FakeOpenApiAnnotations::update(const QList<RemoteAnnotation> &annotations)
{
    for (const PreupdateCallback &callback : qAsConst(m_preupdateCallbacks)) {
        for (const RemoteAnnotation &annotation : annotations) {
            if (annotation.annotation)
                callback(annotation.annotation->uuid());
        }
    }
    if (!checkRightsEmitError(Update, annotations))
        return;

    QList<AnnotationOperationResult> results;
    for (const RemoteAnnotation &annotation : annotations) {
        const QString uuid = annotation.annotation ? annotation.annotation->uuid() : QString();
        const auto stored = m_serverAnnotations.find(uuid);
        if (stored == m_serverAnnotations.end() || !annotation.annotation) {
            results.append({annotation,
                            ApiError(NetworkError(404, QNetworkReply::ContentNotFoundError),
                                     ApiError::UnknownError, QString())});
        } else if (annotation.revision < stored->revision) {
            results.append({annotation,
                            ApiError(NetworkError(409, QNetworkReply::UnknownContentError),
                                     ApiError::UnknownError, QString())});
        } else {
            stored->annotation = storedCopy(
                    annotation.annotation,
                    Annotation::CloneFlags(Annotation::KeepUuid | Annotation::KeepAuthor));
            updateModifiedTimeStamp(&*stored);
            results.append({*stored, Option<ApiError>()});
        }
    }
    emit operationFinished(Update, results);
}

void FakeOpenApiAnnotations::remove(const QList<RemoteAnnotation> &annotations)
{
    if (!checkRightsEmitError(Remove, annotations))
        return;
    for (const RemoteAnnotation &annotation : annotations) {
        if (annotation.annotation)
            m_serverAnnotations.remove(annotation.annotation->uuid());
    }
    emit operationFinished(Remove, convertToAnnotationOperationResult(annotations));
}

#include "moc_FakeOpenApiAnnotations.cpp"
