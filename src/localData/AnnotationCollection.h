#pragma once

#include "localData/Annotation.h"
#include "localData/AnnotationObserver.h"

#include <QObject>
#include <QSet>

// A set of annotations (by object identity) that observes its members and
// turns their changes into signals for views.
class AnnotationCollection : public QObject, public AnnotationObserver
{
    Q_OBJECT

public:
    explicit AnnotationCollection(QObject *parent = nullptr);
    // Unregisters from the remaining members, without signals.
    ~AnnotationCollection() override;

    virtual QString sourceName(const Annotation::Pointer &annotation) const;
    virtual QString sourceId(const Annotation::Pointer &annotation) const;
    virtual int sourceType(const Annotation::Pointer &annotation) const;

    void annotationModified(const QString &uuid, Annotation::ChangeDetails changeDetails) override;
    // Takes out the first member with that uuid only.
    void annotationRemoved(const QString &uuid) override;

    QSet<Annotation::Pointer> allAnnotations() const { return m_annotations; }
    Annotation::Pointer findById(const QString &uuid) const;
    bool contains(const Annotation::Pointer &annotation) const
    {
        return m_annotations.contains(annotation);
    }

public slots:
    // Both signal even when the set does not change.
    void addAnnotation(Annotation::Pointer annotation);
    void removeAnnotation(Annotation::Pointer annotation);
    void clear();

signals:
    void annotationAdded(Annotation::Pointer annotation);
    void annotationRemoved(Annotation::Pointer annotation);
    void annotationModified(Annotation::Pointer annotation,
                            Annotation::ChangeDetails changeDetails);

private:
    QSet<Annotation::Pointer> m_annotations;
};
