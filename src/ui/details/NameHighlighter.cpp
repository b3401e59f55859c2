/*
 * Walks each text block item by item and sets what follows an item's last comma in italics.
 */
#include "ui/details/NameHighlighter.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

NameHighlighter::NameHighlighter(const QString &separator, QTextEdit *editor)
    : QSyntaxHighlighter(editor)
    , m_separator(separator)
{ }

void NameHighlighter::highlightBlock(const QString &text)
{
    const QRegularExpression items(QRegularExpression::escape(m_separator) + QStringLiteral("|$"));
    QTextCharFormat italic;
    italic.setFontItalic(true);
    const QTextCharFormat plain;
    int start = 0;
    while (start <= text.length()) {
        const QRegularExpressionMatch match = items.match(text, start);
        const int end = match.hasMatch() ? match.capturedStart() : text.length();
        // An end of 0 would give position -1, which Qt takes as the last character. In "Doe, Jane;
        // Roe" split at ";", the first item ends at 9 with its comma at 3, so 0 to 3 are plain and
        // 4 to 8 italic. For " Roe" the comma found lies before start, so no format is set.
        const int comma = end > 0 ? text.lastIndexOf(QLatin1Char(','), end - 1) : -1;
        if (comma < 0)
            setFormat(start, end - start, plain);
        else if (comma >= start) {
            setFormat(start, comma - start + 1, plain);
            setFormat(comma + 1, end - comma - 1, italic);
        }
        if (end >= text.length())
            break;
        start = end + 1;
    }
}

#include "moc_NameHighlighter.cpp"
