#include "ui/webViews/JSAnnotationCollection.h"

#include "localData/AnnotationCollection.h"
#include "ui/webViews/JSAnnotation.h"
#include "ui/webViews/WebKitBridgeUtils.h"

JSAnnotationCollection::JSAnnotationCollection(const QString &name,
                                               QSharedPointer<AnnotationCollection> collection,
                                               QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_collection(collection)
{
    if (!m_collection)
        return;
    connect(m_collection.data(), &AnnotationCollection::annotationAdded, this,
            &JSAnnotationCollection::annotationAdded);
    connect(m_collection.data(),
            QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationRemoved), this,
            &JSAnnotationCollection::annotationRemoved);
    const QSet<Annotation::Pointer> held = m_collection->allAnnotations();
    for (const Annotation::Pointer &annotation : held)
        annotationAdded(annotation);
}

QVariantList JSAnnotationCollection::annotations() const
{
    return WebKitBridgeUtils::toObjectList(m_annotations);
}

JSAnnotation *JSAnnotationCollection::proxyForAnnotation(Annotation::Pointer annotation) const
{
    for (JSAnnotation *object : m_annotations) {
        if (object->annotation() == annotation)
            return object;
    }
    return nullptr;
}

void JSAnnotationCollection::annotationAdded(Annotation::Pointer annotation)
{
    auto *object = new JSAnnotation(annotation, this);
    m_annotations.append(object);
    emit noteAdded(object);
}

void JSAnnotationCollection::annotationRemoved(Annotation::Pointer annotation)
{
    JSAnnotation *object = proxyForAnnotation(annotation);
    if (!object)
        return;
    m_annotations.removeOne(object);
    emit noteRemoved(object);
    object->deleteLater();
}

#include "moc_JSAnnotationCollection.cpp"
