#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The pixels of a widget, as painted, whose colour reads as red (the colour
// of errors) and as green (good news). Grey, black and white count as
// neither, so anti-aliased text only counts in its own hue.
struct TextInk
{
    int red = 0;
    int green = 0;
};

inline TextInk textInkOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    TextInk ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > colour.green() + 80 && colour.red() > colour.blue() + 80)
                ++ink.red;
            else if (colour.green() > colour.red() + 40 && colour.green() > colour.blue() + 30)
                ++ink.green;
        }
    }
    return ink;
}
