#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>

class QFont;
class QPainter;
class SafeTextDocument;

// Short texts with a little formatting (bold titles, search hits, links in a
// row) for cells and rows: plain characters plus format ranges, read from
// plain text or simple HTML, measured, elided to a box and painted line by
// line. A plain value type used only on the GUI thread.
class FormattedText
{
public:
    FormattedText();

    // Reads plain text, then one-letter-tag HTML, and falls back to the full
    // HTML reader only when neither finishes.
    static FormattedText fromHtml(const QString &text);

    void parsePlainText(const QString &text, bool &done);
    void parseSimpleHtml(const QString &text, bool &done);

    void setText(const QString &text);
    QString text() const;

    void setFormatRanges(const QVector<QTextLayout::FormatRange> &ranges);
    QVector<QTextLayout::FormatRange> formatRanges() const;

    void setTextOption(const QTextOption &option);
    QTextOption textOption() const;

    void setIndentation(qreal firstLine, qreal otherLines);
    qreal indentationForLine(int line) const;

    void setMaxLines(int count);
    int maxLines() const;

    void mergeFormat(const QTextCharFormat &format);
    void mergeFormat(int start, int length, const QTextCharFormat &format);

    qreal maximumWidth() const;
    qreal heightForWidth(qreal width, const QFont &font) const;
    QRectF boundingRect(qreal width, int start, int length, const QFont &font) const;
    FormattedText elidedText(const QFont &font, const QSizeF &box, Qt::TextElideMode mode) const;
    void draw(QPainter *painter, const QRectF &box, bool clip) const;
    qreal maxFontHeight(const QFont &font) const;

private:
    void reset();
    void doLayout(QTextLayout &layout, qreal width, qreal *height, bool endLayout) const;
    void computeElidedText(const QFont &font, Qt::TextElideMode mode, qreal availableWidth,
                           qreal totalNaturalWidth, const QTextLayout &layout);
    static qreal widthToChar(const QTextLayout &layout, int position);

    // One document reused by every fallback reading instead of one per text.
    static SafeTextDocument *m_htmlParserDocument;

    QString m_text;
    QVector<QTextLayout::FormatRange> m_formatRanges;
    QTextOption m_textOption;
    qreal m_firstLineIndentation = 0;
    qreal m_otherLinesIndentation = 0;
    int m_maxLines = 2147483647;
};

// True when the text cannot hold a tag: empty, no angle brackets, or
// unbalanced ones (as in "a < b").
bool isPlainText(const QString &text);
