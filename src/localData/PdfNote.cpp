/*
 * Builds sticky notes, moves them and copies them. The constructor passes the common attributes to
 * Annotation; text, modification time and position are set afterwards through the base class. The
 * setters for one coordinate read the whole position, change one part and write it back through
 * setPosition().
 */
#include "PdfNote.h"

PdfNote::PdfNote(const QString &fileHash, const QString &author, const QDateTime &creationTime,
                 const QString &uuid, const QColor &color, Annotation::LinkStatus linkStatus)
    : Annotation(uuid, fileHash, author, creationTime, linkStatus, NoteType, color)
{ }

PdfNote::Pointer PdfNote::create(const PdfPoint &position, const QString &fileHash,
                                 const QString &author, const QDateTime &creationTime,
                                 const QDateTime &modificationTime, const QString &uuid,
                                 const QString &note, const QColor &color,
                                 Annotation::LinkStatus linkStatus)
{
    Pointer created(new PdfNote(fileHash, author, creationTime, uuid, color, linkStatus));
    created->setNote(note);
    created->setModificationTime(modificationTime);
    created->setPosition(position);
    return created;
}

PdfNote::Pointer PdfNote::create()
{
    return Pointer(new PdfNote(QString(), QString(), QDateTime::currentDateTimeUtc(), QString(),
                               defaultColorValue(YellowColor), Unlinked));
}

void PdfNote::setX(double x)
{
    // A note at (10, 20) on page 3 goes to (15, 20) on page 3 with setX(15); page and y come from
    // the old position.
    PdfPoint point = position();
    setPosition(PdfPoint(point.pageNumber(), QPointF(x, point.point().y())));
}

void PdfNote::setY(double y)
{
    PdfPoint point = position();
    setPosition(PdfPoint(point.pageNumber(), QPointF(point.point().x(), y)));
}

void PdfNote::setPageNumber(quint16 page)
{
    // Works on a copy, so nothing changes until setPosition(). Page 0 is not refused here and
    // makes the point invalid.
    PdfPoint point = position();
    point.setPageNumber(page);
    setPosition(point);
}

Annotation::Pointer PdfNote::clone(Annotation::CloneFlags flags, const QString &uuid) const
{
    QString newUuid;
    QString author;
    // Has to come first, as the constructor below takes the uuid and author it fills in.
    getCloneAttributes(flags, &newUuid, &author, uuid);
    Pointer copy(
            new PdfNote(fileHash(), author, creationTime(), newUuid, color(true), linkStatus()));
    // The constructor takes none of these four, so a new attribute of that kind has to be copied
    // here as well.
    copy->setNote(note());
    copy->setModificationTime(modificationTime());
    copy->setPosition(position());
    copy->setProfileUuid(profileUuid());
    return Annotation::Pointer(copy.data());
}

#include "moc_PdfNote.cpp"
