/*
 * Draws the shadow first, so that the text covers it, and gives the painter back with the caller's
 * own font and pen.
 */
#include "CocoaTextPainter.h"

#include <QPainter>

void CocoaTextPainter::drawText(QPainter *painter, const QRect &rect, int alignment,
                                const QString &text) const
{
    painter->save();
    painter->setFont(m_font);
    // Line breaks in the text are treated as spaces.
    const int flags = alignment | Qt::TextSingleLine;
    if (m_embossShadow) {
        const QPen pen = painter->pen();
        painter->setPen(QColor(255, 255, 255, 150));
        painter->drawText(rect.translated(0, 1), flags, text);
        painter->setPen(pen);
    }
    painter->drawText(rect, flags, text);
    painter->restore();
}
