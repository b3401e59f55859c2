/*
 * Turns the lines of a bibliography into one string per reference in three passes. Short texts are
 * dropped and dashes made plain, then the remaining lines get flag bits for how they start, how
 * they end and whether they are short. Last, the lines are added to a running reference, which is
 * closed when the flags of a line and of its successor score high enough. The order matters: the
 * marking looks for plain hyphens, and its length test needs the longest line of the whole
 * section.
 */
#include "ReferenceBlocker.h"

#include <algorithm>

#include "old-metadata-extraction/StringUtils.h"

namespace {

bool blockerLowerCaseLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c >= QLatin1Char('a') && c <= QLatin1Char('z');
    return c.category() == QChar::Letter_Lowercase;
}

bool blockerDecimalDigit(QChar c)
{
    if (c.unicode() < 0x80)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // A superscript two (U+00B2) belongs to another category, so a line that ends in one does not
    // count as ending in a digit.
    return c.category() == QChar::Number_DecimalDigit;
}

} // namespace

QVector<QString> ReferenceBlocker::BlockReferences(const QVector<OldClient::Line> &lines)
{
    const std::vector<QString> texts = FilterLines(lines);
    if (texts.empty())
        return {};
    const std::vector<QString> references = JoinLines(MarkupLines(texts));
    return QVector<QString>(references.begin(), references.end());
}

std::vector<QString> FilterLines(const QVector<OldClient::Line> &lines)
{
    std::vector<QString> texts;
    for (const OldClient::Line &line : lines) {
        // A text of three characters or fewer, such as a bare page number "217", is dropped before
        // the marking, so the lines around it become neighbours when the score looks ahead.
        const QString text = line.GetText();
        if (text.size() > 3)
            texts.push_back(StringUtils::ConvertSpecialSymbols(text));
    }
    return texts;
}

QVector<QRegExp> GenerateAuthorRegExps()
{
    const QString surname = QStringLiteral(
            "((([A-Z]|Mc[A-Z])(\\')?([a-z]|\\x2013[A-Z]|\\-[A-Z]|\\x2D[A-Z])*[a-z])|"
            "(([A-Z]|Mc[A-Z])(\\')?([A-Z]|\\x2013[A-Z]|\\-[A-Z]|\\x2D[A-Z])*[A-Z]))");
    const QStringList initials {QStringLiteral("([A-Z]\\.(\\s?[A-Z]\\.){,1})"),
                                QStringLiteral("([A-Z](\\s?[A-Z]){,1})"),
                                QStringLiteral("([A-Z]\\.((\\x2013|\\-)?[A-Z]\\.){,1})"),
                                QStringLiteral("([A-Z]((\\x2013|\\-)?[A-Z]){,1})")};
    const QString tail = QStringLiteral(
            "(\\s*(,|\\&|and|und|et al\\.?|\\x26|\\(|AND|UND|ET AL\\.?)\\s*){1,2}\\s*");
    // The lookahead wants a non-letter behind the name, so the "J" of "Smith, John" is not taken
    // for an initial. The separator is optional and does not decide whether a name is found.
    const QString end = QStringLiteral(")(?=[^A-Za-z])(") + tail + QStringLiteral(")?");

    QVector<QRegExp> patterns;
    // Each form of the initials is tried in three orders: "J. Smith", "Smith, J." and "Smith J.".
    for (const QString &initial : initials) {
        patterns.append(
                QRegExp(QLatin1Char('(') + initial + QStringLiteral("\\s") + surname + end));
        patterns.append(
                QRegExp(QLatin1Char('(') + surname + QStringLiteral(",\\s?") + initial + end));
        patterns.append(
                QRegExp(QLatin1Char('(') + surname + QStringLiteral("\\s") + initial + end));
    }
    return patterns;
}

bool TextStartsWithAuthors(const QString &text, const QVector<QRegExp> &patterns)
{
    // A run of three em dashes, the usual sign for a repeated author, arrives here as hyphens
    // because FilterLines has converted it.
    if (text.startsWith(QLatin1String("---")))
        return true;
    for (const QRegExp &pattern : patterns) {
        // An offset of up to 3 leaves room for "1. " before the name, but not for "12. ".
        const int index = pattern.indexIn(text);
        if (index >= 0 && index <= 3)
            return true;
    }
    return false;
}

std::vector<TextProcessing::PropertedLine> MarkupLines(const std::vector<QString> &lines)
{
    const QVector<QRegExp> patterns = GenerateAuthorRegExps();
    int longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, int(line.size()));
    // With a longest line of 85 characters the threshold is 59, so a line of 58 is short and one
    // of 59 is not.
    const int threshold = int(0.7 * longest);

    std::vector<TextProcessing::PropertedLine> marked;
    marked.reserve(lines.size());
    for (const QString &line : lines) {
        int flags = 0;
        if (line.size() < threshold)
            flags |= ReferenceBlocker::ShortLine;
        if (!line.isEmpty()) {
            if (blockerLowerCaseLetter(line.at(0)))
                flags |= ReferenceBlocker::StartsLowerCase;
            const QChar last = line.at(line.size() - 1);
            if (last == QLatin1Char('.'))
                flags |= ReferenceBlocker::EndsWithPeriod;
            // Looks past a final period, so "2004." sets both the period and the digit flag, which
            // alone brings the score in JoinLines to 2.0.
            const int digitAt = last == QLatin1Char('.') ? line.size() - 2 : line.size() - 1;
            if (digitAt >= 0 && blockerDecimalDigit(line.at(digitAt)))
                flags |= ReferenceBlocker::EndsWithDigit;
            if (last == QLatin1Char(',') || last == QLatin1Char(';') || last == QLatin1Char('-'))
                flags |= ReferenceBlocker::EndsWithJoiner;
        }
        if (TextStartsWithAuthors(line, patterns))
            flags |= ReferenceBlocker::StartsWithAuthors;
        if (StringUtils::TextStartsWithNumber(line))
            flags |= ReferenceBlocker::StartsWithNumber;
        marked.push_back({line, flags});
    }
    return marked;
}

void ConcatLineToReference(TextProcessing::Reference &reference, const QString &line)
{
    bool removed = false;
    QString text = StringUtils::RemoveHyphen(line, removed);
    // A word broken at the line end joins without the hyphen.
    if (!removed)
        text += QLatin1Char(' ');
    reference.text += StringUtils::ConvertSpecialSymbols(text);
    ++reference.lineCount;
}

std::vector<QString> JoinLines(const std::vector<TextProcessing::PropertedLine> &lines)
{
    std::vector<QString> references;
    TextProcessing::Reference reference;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int flags = lines.at(i).flags;
        ConcatLineToReference(reference, lines.at(i).text);
        // The last line has no successor, so only its own length and ending can close the
        // reference.
        const int next = i + 1 < lines.size() ? lines.at(i + 1).flags : 0;
        // A next line that starts with authors weighs 0.9: together with one
        // sign of an ending here it is not enough, a reference number is.
        const double score = ((next & ReferenceBlocker::StartsWithNumber) ? 1.0 : 0.0)
                + ((next & ReferenceBlocker::StartsWithAuthors) ? 0.9 : 0.0)
                + ((flags & ReferenceBlocker::ShortLine) ? 1.0 : 0.0)
                + ((flags & ReferenceBlocker::EndsWithPeriod) ? 1.0 : 0.0)
                + ((flags & ReferenceBlocker::EndsWithDigit) ? 1.0 : 0.0);
        // These two tests overrule the score: after a comma, semicolon or hyphen, or before a
        // lower-case start, the reference goes on however short the line is.
        if (!(flags & ReferenceBlocker::EndsWithJoiner)
            && !(next & ReferenceBlocker::StartsLowerCase) && score >= 2.0) {
            references.push_back(StringUtils::RemoveLeadingNumbers(reference.text));
            reference = TextProcessing::Reference();
        }
    }
    return references;
}
