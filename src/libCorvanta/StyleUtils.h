#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>

namespace Corvanta {
namespace StyleUtils {

// A gradient from the top to the bottom of whatever it fills, through up to
// five stops; stops with an invalid colour are skipped.
QLinearGradient verticalGradient(qreal position1, const QColor &color1, qreal position2,
                                 const QColor &color2, qreal position3 = 0,
                                 const QColor &color3 = QColor(), qreal position4 = 0,
                                 const QColor &color4 = QColor(), qreal position5 = 0,
                                 const QColor &color5 = QColor());

enum BlurMode {
    // One box pass: fast, with square edges.
    BoxBlur = 0,
    // Three box passes, close to a Gaussian blur.
    GaussianBlur = 1
};

// A blurred copy of the image, colour and alpha alike, of the same size.
QImage blurImage(const QImage &image, double radius, BlurMode mode);

// A soft shadow of the image's opaque pixels: their alpha blurred by about
// radius pixels, in the given colour, in an image of the same size.
QImage shadowImage(const QImage &image, double radius, const QColor &color);

} // namespace StyleUtils
} // namespace Corvanta
