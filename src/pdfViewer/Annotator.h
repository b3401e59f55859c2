#pragma once

#include <QList>
#include <QString>

#include "localData/Annotation.h"
#include "localData/PdfPoint.h"
#include "localData/PdfRect.h"

// How the viewer widget and its tools ask for annotations to be made or
// removed, without knowing where they are stored or how edits are undone.
class Annotator
{
public:
    virtual ~Annotator() = default;

    // Whether the shown document may receive annotations at all.
    virtual bool canAnnotateDocument() const = 0;
    // Both return the stored annotation, which may be another object with
    // another uuid than any record made on the way: keep only what they return.
    virtual Annotation::Pointer createHighlight(const QList<PdfRect> &region) = 0;
    virtual Annotation::Pointer createNote(const PdfPoint &position, const QString &text) = 0;
    // An annotation no longer linked to the store is ignored.
    virtual void removeAnnotation(const Annotation::Pointer &annotation) = 0;
};
