/*
 * Scales the logical source rectangle to image pixels before drawing.
 */
#include "DrawUtils.h"

#include <QPainter>

namespace DrawUtils {

void drawImage(QPainter *painter, const QPoint &target, const QImage &image, const QRect &source)
{
    if (image.isNull() || source.isEmpty())
        return;
    const double ratio = image.devicePixelRatio();
    // At a ratio of 2, the source (10, 0, 16, 16) reads pixels (20, 0, 32, 32) and still covers 16
    // by 16 units.
    const QRectF sourcePixels(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                              source.height() * ratio);
    painter->drawImage(QRectF(target, source.size()), image, sourcePixels);
}

} // namespace DrawUtils
