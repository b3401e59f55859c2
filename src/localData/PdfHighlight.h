#pragma once

#include "localData/Annotation.h"

// A coloured highlight over one or more rectangles of a page.
class PdfHighlight : public Annotation
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<PdfHighlight> Pointer;

    PdfHighlight(const QString &fileHash, const QString &author, const QDateTime &creationTime,
                 Annotation::LinkStatus linkStatus, const QString &uuid, const QColor &color);

    static Pointer create(const QList<PdfRect> &region, const QString &fileHash,
                          const QString &author, const QDateTime &creationTime,
                          Annotation::LinkStatus linkStatus, const QString &uuid,
                          const QColor &color);
    // An unlinked yellow highlight with a new uuid and no region.
    static Pointer create();

    // Takes the displayed colour, not the stored one, and no note text.
    Annotation::Pointer clone(Annotation::CloneFlags flags, const QString &uuid) const override;
};

uint qHash(const PdfHighlight::Pointer &highlight);

Q_DECLARE_METATYPE(PdfHighlight::Pointer)
