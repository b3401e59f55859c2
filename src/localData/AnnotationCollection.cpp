/*
 * Holds a set of annotations and passes their changes on as signals. Adding a member registers the
 * collection as its observer, and each way out of the set unregisters it. Annotations report by
 * uuid, which is compared with the members one by one. The set changes before the added or removed
 * signal goes out, so receivers see the new membership.
 */
#include "AnnotationCollection.h"

AnnotationCollection::AnnotationCollection(QObject *parent)
    : QObject(parent)
{ }

AnnotationCollection::~AnnotationCollection()
{
    // Members are shared and may outlive the collection; they would otherwise keep a pointer to a
    // destroyed observer.
    for (const Annotation::Pointer &annotation : qAsConst(m_annotations))
        annotation->removeObserver(this);
}

QString AnnotationCollection::sourceName(const Annotation::Pointer &annotation) const
{
    Q_UNUSED(annotation)
    return QString();
}

QString AnnotationCollection::sourceId(const Annotation::Pointer &annotation) const
{
    Q_UNUSED(annotation)
    return QString();
}

int AnnotationCollection::sourceType(const Annotation::Pointer &annotation) const
{
    Q_UNUSED(annotation)
    return 0;
}

void AnnotationCollection::annotationModified(const QString &uuid,
                                              Annotation::ChangeDetails changeDetails)
{
    // Looping over a copy lets a receiver add or remove members meanwhile.
    const QSet<Annotation::Pointer> members = m_annotations;
    for (const Annotation::Pointer &annotation : members) {
        if (annotation->uuid() == uuid)
            emit annotationModified(annotation, changeDetails);
    }
}

void AnnotationCollection::annotationRemoved(const QString &uuid)
{
    // This reference keeps the annotation alive for the signal after the set has let go of it.
    const Annotation::Pointer annotation = findById(uuid);
    if (!annotation)
        return;
    m_annotations.remove(annotation);
    annotation->removeObserver(this);
    emit annotationRemoved(annotation);
}

Annotation::Pointer AnnotationCollection::findById(const QString &uuid) const
{
    for (const Annotation::Pointer &annotation : m_annotations) {
        if (annotation->uuid() == uuid)
            return annotation;
    }
    return Annotation::Pointer();
}

void AnnotationCollection::addAnnotation(Annotation::Pointer annotation)
{
    m_annotations.insert(annotation);
    annotation->addObserver(this);
    emit annotationAdded(annotation);
}

void AnnotationCollection::removeAnnotation(Annotation::Pointer annotation)
{
    m_annotations.remove(annotation);
    annotation->removeObserver(this);
    emit annotationRemoved(annotation);
}

void AnnotationCollection::clear()
{
    // Starts from begin() each round because a receiver may change the set; a member added
    // meanwhile is removed too.
    while (!m_annotations.isEmpty()) {
        const Annotation::Pointer annotation = *m_annotations.begin();
        m_annotations.erase(m_annotations.begin());
        annotation->removeObserver(this);
        emit annotationRemoved(annotation);
    }
}

#include "moc_AnnotationCollection.cpp"
