#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Paints one line of text, optionally with a light emboss shadow one pixel
// below it, in the painter's pen.
class CocoaTextPainter
{
public:
    void setFont(const QFont &font) { m_font = font; }
    QFont font() const { return m_font; }
    void setEmbossShadow(bool emboss = true) { m_embossShadow = emboss; }
    bool embossShadow() const { return m_embossShadow; }

    void drawText(QPainter *painter, const QRect &rect, int alignment, const QString &text) const;

private:
    QFont m_font;
    bool m_embossShadow = false;
};
