/*
 * Adds up the areas of page rectangles, given directly or as the regions of annotations;
 * overlapping parts count more than once and an empty list gives 0.
 */
#pragma once

#include <QList>

#include "localData/Annotation.h"
#include "localData/PdfRect.h"

// Helpers the page view's source files share.
namespace PdfWidgetImplInternal {

inline double pdfWidgetTotalArea(const QList<PdfRect> &rects)
{
    double area = 0;
    for (const PdfRect &rect : rects)
        area += rect.area();
    return area;
}

inline double pdfWidgetTotalArea(const QList<Annotation::Pointer> &annotations)
{
    double area = 0;
    for (const Annotation::Pointer &annotation : annotations)
        area += pdfWidgetTotalArea(annotation->region());
    return area;
}

} // namespace PdfWidgetImplInternal
