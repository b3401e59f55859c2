#pragma once

#include <QMetaType>
#include <QRectF>

// Names one page image: page, scale, rotation, render hints, page region and
// device pixel ratio. The id the generator gives it takes no part in
// equality or hashing.
class PdfRenderRequest
{
public:
    enum RenderHint { Antialiasing = 1, SmoothImages = 2 };

    int requestId = 0;
    // Counted from 1.
    int pageNumber = 0;
    // Image pixels per point, before the device pixel ratio.
    double scale = 0;
    // Clockwise, added to the page's own rotation: 0, 90, 180 or 270.
    int rotation = 0;
    int renderHints = Antialiasing | SmoothImages;
    // In PDF user space (y upwards); a null rectangle means the whole crop box.
    QRectF region;
    double devicePixelRatio = 0;

    bool operator==(const PdfRenderRequest &other) const;
    bool operator!=(const PdfRenderRequest &other) const { return !(*this == other); }
};

uint qHash(const PdfRenderRequest &request);

Q_DECLARE_METATYPE(PdfRenderRequest)
