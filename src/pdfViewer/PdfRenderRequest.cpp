/*
 * Decides when two requests name the same image, so that they can serve as hash keys: equality
 * compares scale and pixel ratio with a tolerance, while the hash takes rounded numbers.
 */
#include "PdfRenderRequest.h"

#include <QtGlobal>

bool PdfRenderRequest::operator==(const PdfRenderRequest &other) const
{
    return pageNumber == other.pageNumber && rotation == other.rotation
            && renderHints == other.renderHints && qFuzzyCompare(scale, other.scale)
            && qFuzzyCompare(devicePixelRatio, other.devicePixelRatio) && region == other.region;
}

uint qHash(const PdfRenderRequest &request)
{
    // The region hashes by its top-left corner alone.
    const auto regionHash = uint(qint64(request.region.x() + request.region.y()));
    // Scales 1.501 and 1.502 both count as 150 here, so unequal requests may share a hash;
    // operator== then tells them apart.
    return uint(request.pageNumber) ^ uint(qRound(request.scale * 100)) ^ uint(request.rotation)
            ^ uint(request.renderHints) ^ regionHash ^ uint(qRound(request.devicePixelRatio * 100));
}
