#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include "localData/Annotation.h"
#include "localData/AnnotationObserver.h"
#include "localData/EntityAnnotation.h"

// One PDF annotation as a page sees it: its texts, times, colour, place and
// entity data, a writable region, and a signal on every change.
class JSAnnotation : public QObject, public AnnotationObserver
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(QString authorName READ authorName)
    Q_PROPERTY(QString comment READ comment)
    Q_PROPERTY(int pageNumber READ pageNumber)
    Q_PROPERTY(QDateTime creationTime READ creationTime)
    Q_PROPERTY(QDateTime modifiedTime READ modifiedTime)
    Q_PROPERTY(bool hasHighlight READ hasHighlight)
    Q_PROPERTY(QString color READ color)
    Q_PROPERTY(bool isReadOnly READ isReadOnly)
    Q_PROPERTY(QVariantList region READ region WRITE setRegion)
    Q_PROPERTY(QString entityUri READ entityUri)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(QString contentXml READ contentXml)
    Q_PROPERTY(QString entityType READ entityType)
    Q_PROPERTY(QString classLabel READ classLabel)
    Q_PROPERTY(QString description READ description)

public:
    JSAnnotation(Annotation::Pointer annotation, QObject *parent = nullptr);
    ~JSAnnotation() override;

    Annotation::Pointer annotation() const { return m_annotation; }
    // Null for an annotation that is no entity annotation.
    EntityAnnotation::Pointer entity() const;

    QString uuid() const;
    // "You" for the user's own annotations, which carry no author.
    QString authorName() const;
    QString comment() const;
    int pageNumber() const;
    QDateTime creationTime() const;
    QDateTime modifiedTime() const;
    bool hasHighlight() const;
    QString color() const;
    bool isReadOnly() const;
    // Five numbers per rectangle: page, left, top, right, bottom.
    QVariantList region() const;
    // Complete groups of five only; fewer than five values empty it.
    void setRegion(const QVariantList &region);
    QString entityUri() const;
    QString label() const;
    QString contentXml() const;
    QString entityType() const;
    QString classLabel() const;
    QString description() const;

    Q_INVOKABLE int boundingBoxHeightForWidth(int width) const;

    void annotationModified(const QString &uuid, Annotation::ChangeDetails changeDetails) override;

signals:
    void annotationChanged();

private:
    Annotation::Pointer m_annotation;
};
