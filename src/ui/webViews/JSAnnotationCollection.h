#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>

#include "localData/Annotation.h"

class AnnotationCollection;
class JSAnnotation;

// The annotations of a collection as a page sees them: one object per
// annotation, following the collection's additions and removals.
class JSAnnotationCollection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariantList annotations READ annotations)

public:
    JSAnnotationCollection(const QString &name, QSharedPointer<AnnotationCollection> collection,
                           QObject *parent = nullptr);

    QString name() const { return m_name; }
    QVariantList annotations() const;
    QSharedPointer<AnnotationCollection> collection() const { return m_collection; }
    // The first object of the annotation, or null.
    JSAnnotation *proxyForAnnotation(Annotation::Pointer annotation) const;

signals:
    void noteAdded(QObject *annotation);
    void noteRemoved(QObject *annotation);

private slots:
    void annotationAdded(Annotation::Pointer annotation);
    void annotationRemoved(Annotation::Pointer annotation);

private:
    QString m_name;
    QSharedPointer<AnnotationCollection> m_collection;
    QList<JSAnnotation *> m_annotations;
};
