#pragma once

#include "libCorvanta/ProxyStyle.h"

// The collections tree's style: rows that hold the selected document are
// shaded until they are selected themselves.
class FiltersViewStyle : public Corvanta::ProxyStyle
{
    Q_OBJECT

public:
    FiltersViewStyle(QStyle *base, QObject *parent);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
