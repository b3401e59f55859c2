/*
 * Supplies fixed colours and fonts, builds border declarations for style sheets and paints the
 * notification background. Border flags are tested one by one, so any combination works, and the
 * painted lines use the same border colour that callers can get from color().
 */
#include "ui/AppStyle.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include "ui/widgets/SavedPainterState.h"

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
        // A copy of the application font: family and style follow the application, only the size
        // is fixed.
        QFont result = QApplication::font();
        result.setPointSize(11);
        return result;
    }
    }
    return QFont();
}

QString AppStyle::borderStyleSheet(Borders borders, const QColor &colour)
{
    // name() gives the #rrggbb form, so transparency is lost. BorderColor becomes "1px solid
    // #bfbfbf".
    const QString side = QStringLiteral("1px solid %1").arg(colour.name());
    QString css;
    // The order is fixed whatever the flags: top and left give ";border-top:...;border-left:...".
    // No flags give an empty string.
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

void AppStyle::paintNotificationBackground(QPainter *painter, const QSize &size, Borders borders,
                                           Notification::Color colour)
{
    SavedPainterState saved(painter);
    // Runs from top to bottom over the full height; the stops at 0 and 1 are its ends.
    QLinearGradient gradient(0, 0, 0, size.height());
    // Any colour other than Blue gets the yellow gradient.
    if (colour == Notification::Blue) {
        gradient.setColorAt(0, QColor(76, 171, 221));
        gradient.setColorAt(1, QColor(0, 136, 207));
    } else {
        gradient.setColorAt(0, QColor(255, 243, 181));
        gradient.setColorAt(1, QColor(252, 234, 154));
    }
    // Filled before the lines are drawn, as it would cover them.
    painter->fillRect(QRect(QPoint(0, 0), size), gradient);
    painter->setPen(color(BorderColor));
    if (borders & TopBorder)
        painter->drawLine(0, 0, size.width(), 0);
    // The last pixel row is height - 1: for a height of 40 the line lies at y = 39, while 40 would
    // be outside the area.
    if (borders & BottomBorder)
        painter->drawLine(0, size.height() - 1, size.width(), size.height() - 1);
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
