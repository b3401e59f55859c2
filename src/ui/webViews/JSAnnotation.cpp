#include "ui/webViews/JSAnnotation.h"

#include <QColor>
#include <QMetaEnum>
#include <QMetaType>

#include <cmath>

#include "localData/PdfRect.h"

JSAnnotation::JSAnnotation(Annotation::Pointer annotation, QObject *parent)
    : QObject(parent)
    , m_annotation(annotation)
{
    qRegisterMetaType<JSAnnotation *>("JSAnnotation*");
    if (m_annotation)
        m_annotation->addObserver(this);
}

JSAnnotation::~JSAnnotation()
{
    if (m_annotation)
        m_annotation->removeObserver(this);
}

EntityAnnotation::Pointer JSAnnotation::entity() const
{
    return EntityAnnotation::Pointer(qobject_cast<EntityAnnotation *>(m_annotation.data()));
}

QString JSAnnotation::uuid() const
{
    return m_annotation ? m_annotation->uuid() : QString();
}

QString JSAnnotation::authorName() const
{
    const QString author = m_annotation ? m_annotation->author() : QString();
    return author.isEmpty() ? tr("You") : author;
}

QString JSAnnotation::comment() const
{
    return m_annotation ? m_annotation->note() : QString();
}

int JSAnnotation::pageNumber() const
{
    if (!m_annotation || m_annotation->region().isEmpty())
        return 0;
    return m_annotation->region().first().pageNumber();
}

QDateTime JSAnnotation::creationTime() const
{
    return m_annotation ? m_annotation->creationTime() : QDateTime();
}

QDateTime JSAnnotation::modifiedTime() const
{
    return m_annotation ? m_annotation->modificationTime() : QDateTime();
}

bool JSAnnotation::hasHighlight() const
{
    if (!m_annotation)
        return false;
    for (const PdfRect &rect : m_annotation->region()) {
        const QRectF area = rect.rect().normalized();
        if (area.width() > 1 && area.height() > 1)
            return true;
    }
    return false;
}

QString JSAnnotation::color() const
{
    return m_annotation ? m_annotation->color(true).name() : QString();
}

bool JSAnnotation::isReadOnly() const
{
    return m_annotation && m_annotation->isReadOnly();
}

QVariantList JSAnnotation::region() const
{
    QVariantList values;
    if (!m_annotation)
        return values;
    for (const PdfRect &rect : m_annotation->region()) {
        const QRectF area = rect.rect();
        values << int(rect.pageNumber()) << area.left() << area.top() << area.left() + area.width()
               << area.top() + area.height();
    }
    return values;
}

void JSAnnotation::setRegion(const QVariantList &region)
{
    if (!m_annotation)
        return;
    QList<PdfRect> rects;
    for (int i = 0; i + 5 <= region.size(); i += 5) {
        const auto page = quint16(region.at(i).toInt());
        const QPointF first(region.at(i + 1).toDouble(), region.at(i + 2).toDouble());
        const QPointF second(region.at(i + 3).toDouble(), region.at(i + 4).toDouble());
        rects.append(PdfRect(page, first, second));
    }
    m_annotation->setRegion(rects);
}

QString JSAnnotation::entityUri() const
{
    const EntityAnnotation::Pointer entity = this->entity();
    return entity ? entity->entityUri() : QString();
}

QString JSAnnotation::label() const
{
    const EntityAnnotation::Pointer entity = this->entity();
    return entity ? entity->label() : QString();
}

QString JSAnnotation::contentXml() const
{
    const EntityAnnotation::Pointer entity = this->entity();
    return entity ? entity->contentXml() : QString();
}

QString JSAnnotation::entityType() const
{
    const EntityAnnotation::Pointer entity = this->entity();
    if (!entity)
        return QString();
    return QString::fromLatin1(
            QMetaEnum::fromType<EntityAnnotation::EntityType>().valueToKey(entity->entityType()));
}

QString JSAnnotation::classLabel() const
{
    const EntityAnnotation::Pointer entity = this->entity();
    return entity ? entity->classLabel() : QString();
}

QString JSAnnotation::description() const
{
    const EntityAnnotation::Pointer entity = this->entity();
    return entity ? entity->description() : QString();
}

int JSAnnotation::boundingBoxHeightForWidth(int width) const
{
    if (!m_annotation)
        return 0;
    const QRectF box = PdfRect::boundingRect(m_annotation->region()).rect();
    // Nothing to scale by for an empty region or one without width.
    if (box.width() == 0)
        return 0;
    return int(std::floor(width * std::abs(box.height() / box.width()) + 0.5));
}

void JSAnnotation::annotationModified(const QString &, Annotation::ChangeDetails)
{
    emit annotationChanged();
}

#include "moc_JSAnnotation.cpp"
