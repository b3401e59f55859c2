/*
 * Builds highlights and copies them. The constructor hands everything but the region to
 * Annotation, so create() and clone() set the region on the finished object.
 */
#include "PdfHighlight.h"

#include <QHash>

PdfHighlight::PdfHighlight(const QString &fileHash, const QString &author,
                           const QDateTime &creationTime, Annotation::LinkStatus linkStatus,
                           const QString &uuid, const QColor &color)
    : Annotation(uuid, fileHash, author, creationTime, linkStatus, HighlightType, color)
{ }

PdfHighlight::Pointer PdfHighlight::create(const QList<PdfRect> &region, const QString &fileHash,
                                           const QString &author, const QDateTime &creationTime,
                                           Annotation::LinkStatus linkStatus, const QString &uuid,
                                           const QColor &color)
{
    Pointer highlight(new PdfHighlight(fileHash, author, creationTime, linkStatus, uuid, color));
    highlight->setRegion(region);
    return highlight;
}

PdfHighlight::Pointer PdfHighlight::create()
{
    return Pointer(new PdfHighlight(QString(), QString(), QDateTime::currentDateTimeUtc(), Unlinked,
                                    QString(), defaultColorValue(YellowColor)));
}

Annotation::Pointer PdfHighlight::clone(Annotation::CloneFlags flags, const QString &uuid) const
{
    QString newUuid;
    QString author;
    // Fills the uuid and author from the flags, so it has to run before the constructor call that
    // uses them.
    getCloneAttributes(flags, &newUuid, &author, uuid);
    Pointer copy(new PdfHighlight(fileHash(), author, creationTime(), linkStatus(), newUuid,
                                  color(true)));
    copy->setRegion(region());
    copy->setProfileUuid(profileUuid());
    // The local pointer still holds its reference while the base pointer takes one, so the object
    // outlives this function.
    return Annotation::Pointer(copy.data());
}

// A null pointer hashes like an empty uuid. Pointers compare by address, so two objects with one
// uuid hash alike but stay separate keys.
uint qHash(const PdfHighlight::Pointer &highlight)
{
    return qHash(highlight ? highlight->uuid() : QString(), 0);
}

#include "moc_PdfHighlight.cpp"
