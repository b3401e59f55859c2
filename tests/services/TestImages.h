#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>

// A small one-colour picture as PNG bytes, the way a photo server sends it.
inline QByteArray pngOf(const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour of a picture's first pixel: which photo a pixmap holds.
inline QRgb colourOf(const QPixmap &pixmap)
{
    return pixmap.toImage().pixel(0, 0);
}
