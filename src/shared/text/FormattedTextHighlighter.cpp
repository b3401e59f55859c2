/*
 * Compiles the phrases into one case-insensitive pattern ahead of time, then runs it over a text's
 * plain characters and merges the current format over each match. Format and phrases are
 * independent, so they can be set in either order before highlighting.
 */
#include "FormattedTextHighlighter.h"

#include <QBrush>
#include <QColor>

#include "shared/text/FormattedText.h"

FormattedTextHighlighter::FormattedTextHighlighter()
{
    setHighlightFormat(BackgroundHighlight);
}

void FormattedTextHighlighter::setHighlightFormat(HighlightMethod method)
{
    // Built from an empty format, so nothing of the previous method survives a switch.
    QTextCharFormat format;
    switch (method) {
    case BackgroundHighlight:
        format.setBackground(QBrush(QColor(Qt::yellow).lighter(150), Qt::SolidPattern));
        format.setForeground(QBrush(Qt::black, Qt::SolidPattern));
        break;
    case BoldHighlight:
        format.setFontWeight(75);
        break;
    }
    m_highlightFormat = format;
}

void FormattedTextHighlighter::setHighlightFormat(const QTextCharFormat &format)
{
    m_highlightFormat = format;
}

void FormattedTextHighlighter::setHighlightedPhrases(const QStringList &phrases)
{
    m_phrases = phrases;
    QStringList escaped;
    escaped.reserve(phrases.size());
    for (const QString &phrase : phrases)
        escaped.append(QRegExp::escape(phrase));
    // Escaping keeps group 2 the phrase even if one contains parentheses: "c++" and "qt" give
    // (\W|^)(c\+\+|qt).
    m_pattern = QRegExp(QStringLiteral("(\\W|^)(%1)").arg(escaped.join(QLatin1Char('|'))),
                        Qt::CaseInsensitive, QRegExp::RegExp);
}

QStringList FormattedTextHighlighter::highlightedPhrases() const
{
    return m_phrases;
}

int FormattedTextHighlighter::highlight(FormattedText &text) const
{
    // Before any phrases are set the pattern is empty and has no phrase group.
    if (m_pattern.captureCount() < 2)
        return 0;
    const QString plain = text.text();
    int matches = 0;
    int from = 0;
    int index = -1;
    while ((index = m_pattern.indexIn(plain, from, QRegExp::CaretAtOffset)) != -1) {
        // pos(2) is -1 when the phrase matched is empty; the phrase starts
        // right after the boundary character, if any.
        const int position = index + m_pattern.cap(1).length();
        // For "foo" in "see Foo", index is 3 and the blank adds 1, so the range is 4, length 3.
        text.mergeFormat(position, m_pattern.cap(2).length(), m_highlightFormat);
        ++matches;
        // Strictly increases, so even an empty match cannot repeat forever.
        from = position + 1;
    }
    return matches;
}
