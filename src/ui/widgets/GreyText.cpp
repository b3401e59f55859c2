/*
 * Paints a hint on a single baseline, worked out from the style's line-edit contents rectangle and
 * the widget's font.
 */
#include "ui/widgets/GreyText.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/widgets/SavedPainterState.h"

void GreyText::drawGreyText(QPainter *painter, QWidget *widget, const QString &text,
                            int leftTextEdge, const QPoint &offset, ItalicMode italicMode,
                            FocusMode focusMode)
{
    if (focusMode == HideWhenFocused && widget->hasFocus())
        return;

    // A copy, so the widget's own font keeps its style.
    QFont font = widget->font();
    if (italicMode == Upright || italicMode == UprightToo)
        font.setItalic(false);

    SavedPainterState savedState(painter);
    painter->setFont(font);
    painter->setPen(Qt::gray);

    QStyleOptionFrame option;
    option.initFrom(widget);
    const QRect contents
            = widget->style()->subElementRect(QStyle::SE_LineEditContents, &option, widget);
    const QFontMetrics metrics(font);
    // For contents from 2 to 31, ascent 12 and height 15, a line edit gets 2 + 12 + (29 - 15 + 2)
    // / 2 - 1 = 21; another widget gets 2 + 12 + 2 = 16, near the top.
    int baseline;
    if (qobject_cast<QLineEdit *>(widget)) {
        // Centred the way QLineEdit centres its own text line.
        baseline = contents.top() + metrics.ascent()
                + (contents.bottom() - contents.top() - metrics.height() + 2) / 2 - 1;
    } else {
        baseline = contents.top() + metrics.ascent() + 2;
    }
    painter->drawText(QPoint(offset.x() + leftTextEdge + 2, baseline + offset.y()), text);
}
