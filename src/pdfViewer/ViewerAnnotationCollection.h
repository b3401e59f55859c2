#pragma once

#include <QSharedPointer>

#include "localData/AnnotationCollection.h"

// The annotations a viewer draws and hit-tests: the user's annotations of the
// shown file merged with the entity annotations. Only additions to a source
// are followed; an annotation leaves when it is unlinked or its source is
// replaced.
class ViewerAnnotationCollection : public AnnotationCollection
{
    Q_OBJECT

public:
    explicit ViewerAnnotationCollection(QObject *parent = nullptr);

    void setUserAnnotations(const QSharedPointer<AnnotationCollection> &collection);
    void setEntityAnnotations(const QSharedPointer<AnnotationCollection> &collection);

    // The name its source gives it; empty when neither source holds it.
    QString sourceName(const Annotation::Pointer &annotation) const override;

private:
    void replaceCollection(QSharedPointer<AnnotationCollection> *slot,
                           const QSharedPointer<AnnotationCollection> &collection);
    void addCollection(AnnotationCollection *collection);
    void removeCollection(AnnotationCollection *collection);

    QSharedPointer<AnnotationCollection> m_userAnnotations;
    QSharedPointer<AnnotationCollection> m_entityAnnotations;
};
