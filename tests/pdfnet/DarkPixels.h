#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// The bounds of the near-black pixels of a rendered page: where a black mark
// landed.
inline QRect darkPixelBounds(const QImage &image)
{
    QRect dark;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 64)
                dark |= QRect(x, y, 1, 1);
        }
    }
    return dark;
}
