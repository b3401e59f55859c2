#include "data/AnnotationService.h"

#include <QtDebug>

#include "shared/log/ApplicationLog.h"

AnnotationService::AnnotationService(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Document::Pointer>("Document::Pointer");
}

AnnotationService::~AnnotationService()
{
    for (const Annotation::Pointer &annotation : qAsConst(m_annotations))
        annotation->removeObserver(this);
}

Annotation::Pointer AnnotationService::fetch(const QString &uuid) const
{
    return m_annotations.value(uuid);
}

QSet<Annotation::Pointer> AnnotationService::fetch(const QSet<QString> &uuids) const
{
    QSet<Annotation::Pointer> found;
    for (const QString &uuid : uuids) {
        const Annotation::Pointer annotation = m_annotations.value(uuid);
        if (annotation)
            found.insert(annotation);
    }
    return found;
}

QSet<Annotation::Pointer> AnnotationService::annotationsForDocument(int documentId) const
{
    QSet<QString> uuids;
    for (auto it = m_documentIds.cbegin(); it != m_documentIds.cend(); ++it) {
        if (it.value() == documentId)
            uuids.insert(it.key());
    }
    return fetch(uuids);
}

QSet<Annotation::Pointer>
AnnotationService::annotationsForDocument(const Document::Pointer &document) const
{
    if (!document || document->id() == 0)
        return {};
    return annotationsForDocument(int(document->id()));
}

QSet<Annotation::Pointer> AnnotationService::annotationsForFile(const QString &fileHash) const
{
    QSet<Annotation::Pointer> found;
    for (const Annotation::Pointer &annotation : m_annotations) {
        if (annotation->fileHash() == fileHash)
            found.insert(annotation);
    }
    return found;
}

void AnnotationService::addAnnotation(const Document::Pointer &document,
                                      const Annotation::Pointer &annotation)
{
    if (m_annotations.contains(annotation->uuid())) {
        qWarning() << "Tried to add an annotation which is already in the store";
        return;
    }
    if (!document->isSaved()) {
        LOG << "ASSERT: (document->isSaved())";
        return;
    }
    if (annotation->fileHash().isEmpty()) {
        qWarning() << "Tried to add an annotation without a fileHash";
        return;
    }
    annotation->addObserver(this);
    m_annotations.insert(annotation->uuid(), annotation);
    m_documentIds.insert(annotation->uuid(), int(document->id()));
    m_documents.insert(int(document->id()), document);
    emit annotationAdded(annotation, document);
}

void AnnotationService::removeLocalData(const QString &uuid)
{
    const Annotation::Pointer annotation = m_annotations.take(uuid);
    if (!annotation)
        return;
    annotation->removeObserver(this);
    m_documentIds.remove(uuid);
}

int AnnotationService::documentId(const Annotation::Pointer &annotation) const
{
    return annotation ? m_documentIds.value(annotation->uuid()) : 0;
}

Document::Pointer AnnotationService::document(const Annotation::Pointer &annotation) const
{
    return m_documents.value(documentId(annotation));
}

void AnnotationService::annotationModified(const QString &uuid, Annotation::ChangeDetails)
{
    const Annotation::Pointer annotation = m_annotations.value(uuid);
    if (annotation)
        emit annotationModified(annotation);
}

void AnnotationService::annotationRemoved(const QString &uuid)
{
    const Annotation::Pointer annotation = m_annotations.value(uuid);
    if (!annotation)
        return;
    emit annotationRemoved(annotation);
    // Without a sync engine nothing waits for the server: it goes at once.
    removeLocalData(uuid);
}
