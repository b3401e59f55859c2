#pragma once

#include "localData/Annotation.h"

// A sticky note: text at one point of a page, kept as a region of one
// zero-size rectangle.
class PdfNote : public Annotation
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<PdfNote> Pointer;

    PdfNote(const QString &fileHash, const QString &author, const QDateTime &creationTime,
            const QString &uuid, const QColor &color, Annotation::LinkStatus linkStatus);

    static Pointer create(const PdfPoint &position, const QString &fileHash, const QString &author,
                          const QDateTime &creationTime, const QDateTime &modificationTime,
                          const QString &uuid, const QString &note, const QColor &color,
                          Annotation::LinkStatus linkStatus);
    // An unlinked yellow note with a new uuid, no text and no position.
    static Pointer create();

    // Each moves the note by one coordinate and announces the new region.
    void setX(double x);
    void setY(double y);
    void setPageNumber(quint16 page);

    // Takes the displayed colour, not the stored one.
    Annotation::Pointer clone(Annotation::CloneFlags flags, const QString &uuid) const override;
};

Q_DECLARE_METATYPE(PdfNote::Pointer)
