/*
 * Builds gradients, blurred images and drop shadows for painting. Both image functions unpack
 * pixels into integer arrays, one per channel, blur them with the same box passes and pack the
 * result into a premultiplied image. A blur handles all four channels, while a shadow needs only
 * alpha, as its colour is uniform and is applied afterwards.
 */
#include "StyleUtils.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace Corvanta {
namespace StyleUtils {

QLinearGradient verticalGradient(qreal position1, const QColor &color1, qreal position2,
                                 const QColor &color2, qreal position3, const QColor &color3,
                                 qreal position4, const QColor &color4, qreal position5,
                                 const QColor &color5)
{
    QLinearGradient gradient(0, 0, 0, 1);
    // The line from 0 to 1 is measured in the painted shape's bounding box, so one gradient fits
    // every height.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    const QGradientStops stops {{position1, color1},
                                {position2, color2},
                                {position3, color3},
                                {position4, color4},
                                {position5, color5}};
    for (const QGradientStop &stop : stops) {
        // An invalid colour leaves its stop out, so a caller can use fewer than five.
        if (stop.second.isValid())
            gradient.setColorAt(stop.first, stop.second);
    }
    return gradient;
}

// One pass of a running-sum box blur over a line of alpha values.
static void styleUtilsBoxBlurLine(const int *source, int *target, int count, int stride, int radius)
{
    const int window = 2 * radius + 1;
    int sum = 0;
    // The first sum covers the window around position 0. Places outside the line count as 0 but
    // the divisor stays the same, so edges fade: 90 90 90 with radius 1 gives 60 90 60.
    for (int i = -radius; i <= radius; ++i) {
        if (i >= 0 && i < count)
            sum += source[i * stride];
    }
    for (int i = 0; i < count; ++i) {
        target[i * stride] = sum / window;
        // Moving the window costs one subtraction and one addition whatever the radius. The
        // leaving value is read after its own target was written, so source and target must not be
        // the same memory.
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        if (leaving >= 0)
            sum -= source[leaving * stride];
        if (entering < count)
            sum += source[entering * stride];
    }
}

// Box passes across the rows, then down the columns, of one channel.
static void styleUtilsBlurChannel(QVector<int> &channel, QVector<int> &buffer, int width,
                                  int height, int boxRadius, int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        // Rows go from channel to buffer and columns back again, so each pass ends with its result
        // in channel. For columns the stride is the image width.
        for (int y = 0; y < height; ++y)
            styleUtilsBoxBlurLine(channel.constData() + y * width, buffer.data() + y * width,
                                  width, 1, boxRadius);
        for (int x = 0; x < width; ++x)
            styleUtilsBoxBlurLine(buffer.constData() + x, channel.data() + x, height, width,
                                  boxRadius);
    }
}

QImage blurImage(const QImage &image, double radius, BlurMode mode)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = result.width();
    const int height = result.height();
    const int passes = mode == GaussianBlur ? 3 : 1;
    // The radius is split over the passes: 9 makes three passes of 3 in Gaussian mode, or one of 9
    // otherwise. A Gaussian radius below 1.5 rounds to 0 and returns the converted image
    // unblurred.
    const int boxRadius = std::max(0, int(std::lround(radius / passes)));
    if (width == 0 || height == 0 || boxRadius == 0)
        return result;

    // Premultiplied channels blur without dark fringes at transparent edges.
    QVector<int> channels[4];
    for (QVector<int> &channel : channels)
        channel.resize(width * height);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int at = y * width + x;
            channels[0][at] = qRed(line[x]);
            channels[1][at] = qGreen(line[x]);
            channels[2][at] = qBlue(line[x]);
            channels[3][at] = qAlpha(line[x]);
        }
    }
    QVector<int> buffer(width * height);
    for (QVector<int> &channel : channels)
        styleUtilsBlurChannel(channel, buffer, width, height, boxRadius, passes);
    for (int y = 0; y < height; ++y) {
        // The result may still share its pixels with the caller's image; the non-const scanLine
        // detaches it before the first write.
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int at = y * width + x;
            const int alpha = channels[3][at];
            // In a premultiplied pixel no colour may exceed alpha, so each is capped.
            line[x] = qRgba(qMin(channels[0][at], alpha), qMin(channels[1][at], alpha),
                            qMin(channels[2][at], alpha), alpha);
        }
    }
    return result;
}

QImage shadowImage(const QImage &image, double radius, const QColor &color)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    // With the same ratio the shadow is drawn as large as the image. The radius counts raw pixels
    // and is not scaled by it.
    shadow.setDevicePixelRatio(image.devicePixelRatio());
    shadow.fill(Qt::transparent);
    if (width == 0 || height == 0)
        return shadow;

    QVector<int> alpha(width * height);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        // Formats without transparency convert to alpha 255, so their shadow is a full rectangle.
        for (int x = 0; x < width; ++x)
            alpha[y * width + x] = qAlpha(line[x]);
    }
    // Three box blurs of a third of the radius come close to a Gaussian one.
    const int boxRadius = std::max(0, int(std::lround(radius / 3.0)));
    if (boxRadius > 0) {
        QVector<int> buffer(alpha.size());
        styleUtilsBlurChannel(alpha, buffer, width, height, boxRadius, 3);
    }

    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The colour's own alpha scales the blurred one: 128 with a colour alpha of 100 gives
            // 50.
            const int a = alpha[y * width + x] * color.alpha() / 255;
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    return shadow;
}

} // namespace StyleUtils
} // namespace Corvanta
