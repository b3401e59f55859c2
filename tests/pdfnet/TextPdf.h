#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QVector>

#include "localData/PdfPoint.h"

// Letter pages of text set by QPdfWriter at 72 dpi, so painter units are
// points; tells where a character of a line lies in PDF user space.
class TextPdf
{
public:
    struct Line
    {
        int page;
        double x;
        // From the page's top, y down.
        double baseline;
        QString text;
    };

    TextPdf()
    {
        m_font.setFamily(QStringLiteral("DejaVu Sans"));
        m_font.setPixelSize(12);
    }

    int addLine(int page, double x, double baseline, const QString &text)
    {
        m_lines.append({page, x, baseline, text});
        return m_lines.size() - 1;
    }
    const Line &line(int index) const { return m_lines.at(index); }

    bool write(const QString &path, int pageCount) const
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setFont(m_font);
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            for (const Line &line : m_lines) {
                if (line.page == page)
                    painter.drawText(QPointF(line.x, line.baseline), line.text);
            }
        }
        return painter.end();
    }

    // The middle of a character, a little above the baseline.
    PdfPoint characterPoint(int lineIndex, int character) const
    {
        const Line &l = m_lines.at(lineIndex);
        const QFontMetricsF metrics(m_font);
        const double x = l.x + metrics.horizontalAdvance(l.text.left(character))
                + metrics.horizontalAdvance(l.text.at(character)) / 2;
        return PdfPoint(quint16(l.page), QPointF(x, 792 - (l.baseline - 4)));
    }
    // The x of a character's left or right edge in user space.
    double characterEdge(int lineIndex, int character, bool right) const
    {
        const Line &l = m_lines.at(lineIndex);
        const QFontMetricsF metrics(m_font);
        return l.x + metrics.horizontalAdvance(l.text.left(character + (right ? 1 : 0)));
    }
    // User-space y of a point a little above a line's baseline.
    double lineY(int lineIndex) const { return 792 - (m_lines.at(lineIndex).baseline - 4); }

private:
    QFont m_font;
    QVector<Line> m_lines;
};
