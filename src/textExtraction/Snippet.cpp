/*
 * Cuts one excerpt out of a text and writes it as HTML with the matches in bold. The match that
 * starts the longest run of close matches is the anchor; the window goes a few words back from it
 * and a few words on, then grows at its end until it is long enough. Positions and lengths are
 * UTF-16 units throughout. No state is kept between calls, and the matches must arrive sorted by
 * start.
 */
#include "Snippet.h"

namespace {

const int snippetContextWords = 5;
const int snippetMinimumLength = 79;

} // namespace

bool Snippet::isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80) {
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    }
    return c.isLetterOrNumber();
}

Snippet::Match Snippet::chooseSnippetAnchor(const QVector<Match> &matches)
{
    // The score is the length a chain of matches covers when the gaps are at most 3 units: 0-5 and
    // 6-10 form a chain and score 10. Equal scores keep the earlier match. Without matches the
    // anchor is position 0 with length 0, so the excerpt is the start of the text.
    Match anchor;
    int bestScore = 0;
    for (int i = 0; i < matches.size(); ++i) {
        int chainEnd = matches.at(i).start + matches.at(i).length;
        for (int j = i + 1; j < matches.size() && matches.at(j).start - chainEnd <= 3; ++j)
            chainEnd = qMax(chainEnd, matches.at(j).start + matches.at(j).length);
        const int score = chainEnd - matches.at(i).start;
        if (score > bestScore) {
            bestScore = score;
            anchor = matches.at(i);
        }
    }
    return anchor;
}

int Snippet::goBackNWords(const QString &text, int position, int n)
{
    if (text.isEmpty())
        return 0;
    int i = qMin(position, text.size() - 1);
    bool inWord = isWordCharacter(text.at(i));
    int entered = 0;
    int wordStart = i;
    for (; i >= 0; --i) {
        const bool word = isWordCharacter(text.at(i));
        // Going backwards, a word is entered at its last letter, so its start is certain only when
        // the word before it is met. In "one two three" from position 8 with n = 1, reaching the
        // "e" of "one" returns 4.
        if (word && !inWord) {
            if (entered == n)
                return wordStart;
            ++entered;
        }
        if (word)
            wordStart = i;
        inWord = word;
    }
    return 0;
}

int Snippet::goForwardsNWords(const QString &text, int position, int n)
{
    if (position >= text.size())
        return position;
    int i = qMax(position, 0);
    bool inWord = isWordCharacter(text.at(i));
    int entered = 0;
    int lastWordEnd = i;
    for (; i < text.size(); ++i) {
        const bool word = isWordCharacter(text.at(i));
        if (word && !inWord) {
            if (entered == n)
                return lastWordEnd;
            ++entered;
        }
        if (word)
            lastWordEnd = i + 1;
        inWord = word;
    }
    return text.size();
}

QString Snippet::createSnippet(const QString &text, const QVector<Match> &matches)
{
    const Match anchor = chooseSnippetAnchor(matches);
    const int start = goBackNWords(text, anchor.start, snippetContextWords);
    int end = goForwardsNWords(text, anchor.start + anchor.length, snippetContextWords);
    // The end is a word end here, so each call takes in one more word or reaches the text's end,
    // and the loop finishes.
    while (end - start <= snippetMinimumLength && end < text.size())
        end = goForwardsNWords(text, end, 1);

    // The kept window; after a cut head the character that follows the last
    // kept word stays too.
    const bool headCut = start > 0;
    const bool tailCut = end < text.size();
    const int keptEnd = tailCut ? (headCut ? end + 1 : end) : text.size();

    // The text is escaped piece by piece, so the marks go around whole
    // escaped matches and no character of the text reads as markup.
    QString result;
    if (headCut)
        result += QChar(0x2026);
    int written = start;
    int previousEnd = -1;
    for (int i = 0; i < matches.size(); ++i) {
        const Match &match = matches.at(i);
        const int matchEnd = match.start + match.length;
        // Overlapping and touching matches are marked once.
        const bool skipped = i > 0 && match.start <= previousEnd;
        previousEnd = qMax(previousEnd, matchEnd);
        if (skipped)
            continue;
        // A match before the window gives an empty range; one across its start is marked only
        // where it is inside.
        const int from = qMax(match.start, written);
        const int to = qMin(matchEnd, keptEnd);
        if (from >= to)
            continue;
        result += text.mid(written, from - written).toHtmlEscaped();
        result += QLatin1String("<b>") + text.mid(from, to - from).toHtmlEscaped()
                + QLatin1String("</b>");
        written = to;
    }
    result += text.mid(written, keptEnd - written).toHtmlEscaped();
    if (tailCut)
        result += QChar(0x2026);
    return result;
}
