/*
 * Merges two source collections into this one by adding their annotations here and following later
 * additions. Both setters go through replaceCollection(), which takes the old source's annotations
 * out before the new one's come in. The shared pointers keep each source alive while it is
 * connected.
 */
#include "ViewerAnnotationCollection.h"

ViewerAnnotationCollection::ViewerAnnotationCollection(QObject *parent)
    : AnnotationCollection(parent)
{ }

void ViewerAnnotationCollection::setUserAnnotations(
        const QSharedPointer<AnnotationCollection> &collection)
{
    replaceCollection(&m_userAnnotations, collection);
}

void ViewerAnnotationCollection::setEntityAnnotations(
        const QSharedPointer<AnnotationCollection> &collection)
{
    replaceCollection(&m_entityAnnotations, collection);
}

// The user's collection is asked first, so its name wins for an annotation that both sources hold.
QString ViewerAnnotationCollection::sourceName(const Annotation::Pointer &annotation) const
{
    if (m_userAnnotations && m_userAnnotations->contains(annotation))
        return m_userAnnotations->sourceName(annotation);
    if (m_entityAnnotations && m_entityAnnotations->contains(annotation))
        return m_entityAnnotations->sourceName(annotation);
    return QString();
}

void ViewerAnnotationCollection::replaceCollection(
        QSharedPointer<AnnotationCollection> *slot,
        const QSharedPointer<AnnotationCollection> &collection)
{
    // This must precede the assignment, since the slot may hold the last reference to the old
    // collection.
    if (*slot)
        removeCollection(slot->data());
    *slot = collection;
    if (collection)
        addCollection(collection.data());
}

void ViewerAnnotationCollection::addCollection(AnnotationCollection *collection)
{
    // The cast picks the overload of annotationAdded that carries a single annotation.
    connect(collection,
            static_cast<void (AnnotationCollection::*)(Annotation::Pointer)>(
                    &AnnotationCollection::annotationAdded),
            this, &ViewerAnnotationCollection::addAnnotation);
    const QSet<Annotation::Pointer> annotations = collection->allAnnotations();
    for (const Annotation::Pointer &annotation : annotations)
        addAnnotation(annotation);
}

void ViewerAnnotationCollection::removeCollection(AnnotationCollection *collection)
{
    // Cutting the connections first keeps the old source from adding anything during or after the
    // removal.
    disconnect(collection, nullptr, this, nullptr);
    const QSet<Annotation::Pointer> annotations = collection->allAnnotations();
    for (const Annotation::Pointer &annotation : annotations)
        removeAnnotation(annotation);
}

#include "moc_ViewerAnnotationCollection.cpp"
