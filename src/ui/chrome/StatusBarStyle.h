#pragma once

#include "libCorvanta/ProxyStyle.h"

// Draws status bar items without frames; everything else as its base style.
class StatusBarStyle : public Corvanta::ProxyStyle
{
    Q_OBJECT

public:
    // A fresh style of the widget's kind is the base: a proxy owns its base,
    // and the application's own style must not go with the status bar.
    explicit StatusBarStyle(QWidget *statusBar);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
