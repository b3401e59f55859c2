/*
 * Turns the tokens of a line into cleaned person names in three stages. parse() first cuts the
 * line at separators and splits long runs into pairs, then filterCandidates() drops the spans that
 * do not look like people, and tokensToAuthor() joins the accepted tokens of the others. The
 * decisions rest on features found earlier for each token, looked up by the token's index in the
 * feature map and not by its position in the span.
 */
#include "AuthorLineParser.h"

#include "new-metadata-extraction/CharFeatureDetector.h"
#include "new-metadata-extraction/FeatureEnum.h"

namespace {

// A token that merely contains one of the marks counts as a separator as a whole, and its text
// joins no span. The word "and" must be the entire token, so "Anderson" does not cut.
bool authorLineIsSeparator(const QString &text)
{
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(';'))
            || text.contains(QLatin1Char('&'))
            || text.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Strict test, used to count names: initials and words of the van-name list do not count, so they
// cannot complete a pair. Letters followed by digits do, since a footnote number may stick to a
// surname, as in "Smith1".
bool AuthorLineParser::isNamePart(int token, const TokenFeatureMap &f)
{
    return (f.hasFeature(token, FeatureEnum::Char_AllLetters)
            || f.hasFeature(token, FeatureEnum::Char_LettersThenDigits))
            && !f.hasFeature(token, FeatureEnum::Char_SingleInitial)
            && !f.hasFeature(token, FeatureEnum::WordList_Title)
            && !f.hasFeature(token, FeatureEnum::WordList_Title_After)
            && !f.hasFeature(token, FeatureEnum::WordList_VanName);
}

// Wider test, used to choose the tokens of the final name: an initial passes through its
// upper-case letter, and a van-name word passes even in lower case.
bool AuthorLineParser::acceptNamePart(int token, const TokenFeatureMap &f)
{
    return !f.hasFeature(token, FeatureEnum::WordList_Title)
            && !f.hasFeature(token, FeatureEnum::WordList_Title_After)
            && (f.hasFeature(token, FeatureEnum::Char_FirstUpper)
                || f.hasFeature(token, FeatureEnum::WordList_VanName));
}

int AuthorLineParser::countNamePartTokens(const TokenLine &span,
                                          const TokenFeatureMap &tokenFeatures)
{
    int count = 0;
    for (int t = span.firstToken(); t <= span.lastToken(); ++t) {
        if (isNamePart(t, tokenFeatures))
            ++count;
    }
    return count;
}

QStringList AuthorLineParser::parse(const TokenLine &line,
                                    const TokenFeatureMap &tokenFeatures) const
{
    QStringList names;
    const QVector<TokenLine> kept
            = filterCandidates(parseCommaSeparated(line, tokenFeatures), tokenFeatures);
    for (const TokenLine &span : kept) {
        const QString name = tokensToAuthor(span, tokenFeatures);
        // filterCandidates() can be overridden, so a kept span need not yield a name.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QVector<TokenLine> AuthorLineParser::parseCommaSeparated(const TokenLine &line,
                                                         const TokenFeatureMap &tokenFeatures)
{
    QVector<TokenLine> spans;
    int start = 0;
    while (start < line.count()) {
        int separator = start;
        while (separator < line.count() && !authorLineIsSeparator(line.at(separator).text))
            ++separator;
        if (separator < line.count()) {
            // A single token before a separator is an affiliation mark or a
            // lone surname, not a name.
            if (separator - start >= 2)
                spans += parseSpaceSeparated(line.mid(start, separator - 1 - start), tokenFeatures);
            start = separator + 1;
        } else {
            // The last span has no minimum length here; a lone word after the last separator is
            // dropped later, by the two-token rule of filterCandidates().
            spans += parseSpaceSeparated(line.mid(start, line.count() - 1 - start), tokenFeatures);
            break;
        }
    }
    return spans;
}

QVector<TokenLine> AuthorLineParser::parseSpaceSeparated(const TokenLine &span,
                                                         const TokenFeatureMap &tokenFeatures)
{
    // Up to three parts may be one person, such as "Mary Ann Smith".
    if (countNamePartTokens(span, tokenFeatures) <= 3)
        return {span};
    // Long runs without separators are pairs of first name and surname.
    QVector<TokenLine> spans;
    int start = 0;
    int parts = 0;
    for (int i = 0; i < span.count(); ++i) {
        if (isNamePart(span.firstToken() + i, tokenFeatures))
            ++parts;
        // The span closes on its second name part: "Ann B Lee Bob Ray" has four, as the initial is
        // not counted, and gives "Ann B Lee" and "Bob Ray".
        if (parts == 2) {
            spans.append(span.mid(start, i - start));
            start = i + 1;
            parts = 0;
        }
    }
    return spans;
}

QVector<TokenLine> AuthorLineParser::filterCandidates(const QVector<TokenLine> &candidates,
                                                      const TokenFeatureMap &f) const
{
    QVector<TokenLine> kept;
    for (const TokenLine &span : candidates) {
        int accepted = 0;
        bool hasNamePart = false;
        bool rejected = false;
        for (int t = span.firstToken(); t <= span.lastToken(); ++t) {
            if (acceptNamePart(t, f))
                ++accepted;
            hasNamePart = hasNamePart || isNamePart(t, f);
            // A country's name before an initial is a given name ("Chad G
            // Ball").
            const bool givenName = t == span.firstToken() && t < span.lastToken()
                    && f.hasFeature(t + 1, FeatureEnum::Char_SingleInitial);
            // One institution cue or country rejects the whole span, wherever it stands.
            rejected = rejected || f.hasFeature(t, FeatureEnum::WordList_Cue_Insitution)
                    || (f.hasFeature(t, FeatureEnum::WordList_Country) && !givenName);
        }
        // "J Smith" passes with two accepted tokens, one of them a name part; "J K" fails because
        // initials alone are no name part.
        if (accepted >= 2 && hasNamePart && !rejected)
            kept.append(span);
    }
    return kept;
}

QString AuthorLineParser::tokensToAuthor(const TokenLine &span,
                                         const TokenFeatureMap &tokenFeatures)
{
    QString name;
    for (int i = 0; i < span.count(); ++i) {
        if (!acceptNamePart(span.firstToken() + i, tokenFeatures))
            continue;
        // If the first token was skipped, this leaves a leading space, which clean() removes.
        if (i > 0)
            name += QLatin1Char(' ');
        name += span.at(i).text;
    }
    return clean(name);
}

// Changes the caller's string in place and returns a reference to that same string.
QString &AuthorLineParser::clean(QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : qAsConst(text)) {
        // Digits and punctuation other than the hyphen are dropped, which turns "Smith1" into
        // "Smith". Marks must stay for the composition below.
        if (CharFeatureDetector::isLetter(c) || c.isMark() || c.isSpace() || c == QLatin1Char('-'))
            kept.append(c);
    }
    // Composed, a letter and its combining mark compare as the one letter
    // the page's other readers give.
    text = kept.simplified().normalized(QString::NormalizationForm_C);
    return text;
}
