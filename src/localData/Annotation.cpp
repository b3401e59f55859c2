#include "Annotation.h"

#include <cmath>

#include <QVector>

#include "libCorvanta/Uuid.h"
#include "localData/AnnotationObserver.h"
#include "services/profile/IProfileService.h"
#include "shared/settings/Settings.h"

Annotation::Annotation(const QString &uuid, const QString &fileHash, const QString &author,
                       const QDateTime &creationTime, LinkStatus linkStatus, Type type,
                       const QColor &color)
    : m_uuid(uuid)
    , m_author(author)
    , m_fileHash(fileHash)
    , m_creationTime(creationTime)
    , m_type(type)
    , m_unlinked(linkStatus == Unlinked)
    , m_color(color.isValid() ? color : defaultColorValue(YellowColor))
{
    qRegisterMetaType<Annotation::Pointer>("Annotation::Pointer");
    qRegisterMetaType<Annotation::ChangeDetails>("Annotation::ChangeDetails");
    if (m_creationTime.isNull())
        m_creationTime = QDateTime::currentDateTimeUtc();
    if (m_uuid.isNull())
        m_uuid = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
}

Annotation::~Annotation() = default;

bool Annotation::isValid() const
{
    return !m_uuid.isNull() && !m_region.isEmpty();
}

bool Annotation::isReadOnly() const
{
    if (m_profileUuid.isEmpty())
        return false;
    const IProfileService::Pointer profiles = IProfileService::instance();
    const QString selfUuid = profiles ? profiles->selfUuid() : QString();
    return !selfUuid.isEmpty() && m_profileUuid != selfUuid;
}

void Annotation::setAuthor(const QString &author)
{
    if (author == m_author)
        return;
    m_author = author;
    notifyModified(AuthorChanged);
}

void Annotation::setCreationTime(const QDateTime &time)
{
    if (time == m_creationTime)
        return;
    m_creationTime = time;
    notifyModified(TimeChanged);
}

void Annotation::setNote(const QString &note)
{
    const QString stored = note.left(MaxNoteLength);
    if (stored == m_note)
        return;
    m_note = stored;
    notifyModified(NoteChanged);
}

void Annotation::setModificationTime(const QDateTime &time)
{
    if (time == m_modificationTime)
        return;
    m_modificationTime = time;
    notifyModified(TimeChanged);
}

void Annotation::setRegion(const QList<PdfRect> &region)
{
    m_region = region;
    notifyModified(RegionChanged);
}

PdfPoint Annotation::position() const
{
    return m_region.isEmpty() ? PdfPoint() : m_region.first().topLeftPoint();
}

void Annotation::setPosition(PdfPoint point)
{
    setRegion({PdfRect(point.pageNumber(), point.point(), point.point())});
}

QColor Annotation::color(bool adjusted) const
{
    if (!adjusted)
        return m_color;
    // Cheap: settings reads are cached, and paint code calls this per mark.
    const bool colored = Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool();
    return colored ? convertToLighterColor(m_color) : defaultColorValue(YellowColor);
}

void Annotation::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    notifyModified(ColorChanged);
}

void Annotation::save(ChangeDetails details)
{
    notifyModified(details);
}

void Annotation::unlink()
{
    if (m_unlinked)
        return;
    // Alive for the whole pass, even when an observer drops the last other
    // reference.
    const Pointer self(this);
    emit annotationRemoved(self);
    const QSet<AnnotationObserver *> observers = m_observers;
    for (AnnotationObserver *observer : observers) {
        if (m_observers.contains(observer))
            observer->annotationRemoved(m_uuid);
    }
    // Only now: observers still see a linked annotation while they are told.
    m_unlinked = true;
}

void Annotation::addObserver(AnnotationObserver *observer)
{
    if (m_observers.contains(observer))
        return;
    m_observers.insert(observer);
    observer->annotationObserved();
}

void Annotation::removeObserver(AnnotationObserver *observer)
{
    if (!m_observers.remove(observer))
        return;
    observer->annotationUnobserved();
}

QColor Annotation::defaultColorValue(const DefaultColor &color)
{
    // Built once; C++ makes the first initialisation thread-safe, and the
    // annotated export reads colours from pool threads.
    static const QVector<QColor> palette = [] {
        QVector<QColor> colors;
        for (const char *name : {"#fff5ad", "#dcffb0", "#bae2ff", "#d3c2ff", "#ffc4fb", "#ffb5b6",
                                 "#ffdeb4", "#dbdbdb"}) {
            QColor value;
            value.setNamedColor(QLatin1String(name));
            colors.append(value);
        }
        return colors;
    }();
    return color >= 0 && color < palette.size() ? palette.at(color) : QColor();
}

QColor Annotation::defaultColor()
{
    return defaultColorValue(YellowColor);
}

QColor Annotation::convertToLighterColor(const QColor &color)
{
    if (color.red() == 0 && color.green() == 0 && color.blue() == 0)
        return defaultColorValue(YellowColor);
    const int lightnessPercent = int(color.lightness() / 255.0 * 100);
    if (lightnessPercent >= 75)
        return color;
    QColor lighter = color;
    lighter.setHsl(color.hslHue(), color.hslSaturation(), 191, 255);
    return lighter;
}

namespace {

// A total order on coordinates: a NaN after every number.
int compareAnnotationCoordinate(qreal a, qreal b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return int(aNan) - int(bNan);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reading order of two top-left corners: page, then higher on the page, then
// further left.
int compareAnnotationCorners(const PdfPoint &a, const PdfPoint &b)
{
    if (a.pageNumber() != b.pageNumber())
        return a.pageNumber() < b.pageNumber() ? -1 : 1;
    if (const int y = compareAnnotationCoordinate(b.point().y(), a.point().y()))
        return y;
    return compareAnnotationCoordinate(a.point().x(), b.point().x());
}

// The first top-left corner of a region in reading order; false when the
// region is empty.
bool firstAnnotationCorner(const QList<PdfRect> &region, PdfPoint *corner)
{
    bool found = false;
    for (const PdfRect &rect : region) {
        const PdfPoint point = rect.topLeftPoint();
        if (!found || compareAnnotationCorners(point, *corner) < 0)
            *corner = point;
        found = true;
    }
    return found;
}

} // namespace

// Ordered by where each region begins, so that sorting sees a strict weak
// order: an annotation whose every rectangle comes before all of another's
// still comes first, and interleaved regions, empty regions (first) and
// coordinates that are not numbers (last) get a consistent place.
bool Annotation::positionLessThan(const Pointer &a, const Pointer &b)
{
    PdfPoint cornerA;
    PdfPoint cornerB;
    const bool hasA = firstAnnotationCorner(a->region(), &cornerA);
    const bool hasB = firstAnnotationCorner(b->region(), &cornerB);
    if (!hasA || !hasB)
        return !hasA && hasB;
    return compareAnnotationCorners(cornerA, cornerB) < 0;
}

void Annotation::getCloneAttributes(CloneFlags flags, QString *uuid, QString *author,
                                    const QString &newUuid) const
{
    if (flags.testFlag(KeepUuid))
        *uuid = m_uuid;
    if (flags.testFlag(KeepAuthor))
        *author = m_author;
    if (!newUuid.isEmpty())
        *uuid = newUuid;
}

void Annotation::cloneFrom(const Annotation *other)
{
    setNote(other->note());
    setModificationTime(other->modificationTime());
    setRegion(other->region());
}

void Annotation::notifyModified(ChangeDetails details)
{
    const Pointer self(this);
    emit annotationModified(self);
    const QSet<AnnotationObserver *> observers = m_observers;
    for (AnnotationObserver *observer : observers) {
        // One removed (and perhaps destroyed) during the pass is not called.
        if (m_observers.contains(observer))
            observer->annotationModified(m_uuid, details);
    }
}

#include "moc_Annotation.cpp"
