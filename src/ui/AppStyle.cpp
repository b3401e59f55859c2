#include "AppStyle.h"

#include <QApplication>
#include <QPainter>

QColor AppStyle::color(Color color)
{
    switch (color) {
    case BorderColor:
        return QColor(191, 191, 191);
    case DarkTextColor:
        return QColor(34, 34, 34);
    case LinkColor:
        return QColor(15, 98, 153);
    }
    return QColor();
}

QFont AppStyle::font(Font font)
{
    switch (font) {
    case DefaultFont:
    case PaneFont: {
        QFont result = QApplication::font();
        result.setPointSize(11);
        return result;
    }
    }
    return QFont();
}

QString AppStyle::borderStyleSheet(Borders borders, const QColor &colour)
{
    const QString side = QStringLiteral("1px solid %1").arg(colour.name());
    QString css;
    if (borders & TopBorder)
        appendCssAttr(css, QStringLiteral("border-top"), side);
    if (borders & BottomBorder)
        appendCssAttr(css, QStringLiteral("border-bottom"), side);
    if (borders & LeftBorder)
        appendCssAttr(css, QStringLiteral("border-left"), side);
    if (borders & RightBorder)
        appendCssAttr(css, QStringLiteral("border-right"), side);
    return css;
}

void AppStyle::enableHighQualityRenderingForPainter(QPainter &painter)
{
    // Qt 5.15 ignores HighQualityAntialiasing: plain antialiasing is its best.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void appendCssAttr(QString &css, const QString &name, const QString &value)
{
    css += QStringLiteral(";%1:%2").arg(name, value);
}
