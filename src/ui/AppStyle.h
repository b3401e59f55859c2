#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QString>

#include "data/Notification.h"

class QPainter;

// The application's named colours and fonts, thin-border style sheets and the
// painter settings the program's own painting shares. Stateless.
class AppStyle
{
public:
    enum Color { BorderColor = 0, DarkTextColor = 1, LinkColor = 2 };
    enum Font { DefaultFont = 0, PaneFont = 1 };
    enum Border { LeftBorder = 2, TopBorder = 4, RightBorder = 8, BottomBorder = 16 };
    Q_DECLARE_FLAGS(Borders, Border)

    // An invalid colour for a value outside the enumeration.
    static QColor color(Color color);
    // A default font for a value outside the enumeration.
    static QFont font(Font font);
    // Declarations without a selector, for setStyleSheet on the widget itself.
    static QString borderStyleSheet(Borders borders, const QColor &colour);
    // The notification background over (0, 0, size), with lines on the top
    // and bottom borders asked for (left and right are left to style sheets).
    static void paintNotificationBackground(QPainter *painter, const QSize &size, Borders borders,
                                            Notification::Color colour);
    static void enableHighQualityRenderingForPainter(QPainter &painter);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppStyle::Borders)

// Appends ";name:value", so a text built this way starts with a semicolon.
void appendCssAttr(QString &css, const QString &name, const QString &value);
