#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace DrawUtils {

// Draws the part of an image given by source, in logical pixels of the image
// (its pixel ratio applied), with its top-left corner at target.
void drawImage(QPainter *painter, const QPoint &target, const QImage &image, const QRect &source);

} // namespace DrawUtils
