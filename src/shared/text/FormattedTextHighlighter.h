#pragma once

#include <QRegExp>
#include <QStringList>
#include <QTextCharFormat>

class FormattedText;

// Marks every occurrence of a list of phrases (search words, say) in a
// FormattedText with a highlight format. A phrase must start at the start of
// the text or after a non-word character; its end needs no boundary.
class FormattedTextHighlighter
{
public:
    enum HighlightMethod { BackgroundHighlight = 0, BoldHighlight = 1 };

    FormattedTextHighlighter();

    void setHighlightFormat(HighlightMethod method);
    void setHighlightFormat(const QTextCharFormat &format);

    void setHighlightedPhrases(const QStringList &phrases);
    QStringList highlightedPhrases() const;

    // Adds one range per match; returns the number of matches.
    int highlight(FormattedText &text) const;

private:
    QTextCharFormat m_highlightFormat;
    QStringList m_phrases;
    QRegExp m_pattern;
};
