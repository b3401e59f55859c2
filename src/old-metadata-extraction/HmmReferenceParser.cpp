#include "HmmReferenceParser.h"

#include <QRegExp>

namespace {

struct HmmTokenPattern
{
    QRegExp pattern;
    Hmm::TokenCode code;
};

// Tried in this order; only a match at the current position counts, so each
// pattern is anchored there as a whole.
QVector<HmmTokenPattern> hmmTokenPatterns()
{
    const auto anchored = [](const QString &pattern, Qt::CaseSensitivity sensitivity) {
        return QRegExp(QStringLiteral("^(?:%1)").arg(pattern), sensitivity);
    };
    const QString dashes = QStringLiteral("[") + QChar(0x0096) + QStringLiteral("\\-]");
    return {
            {anchored(QStringLiteral("proc\\w*|press\\w*|journal|in|conference"),
                      Qt::CaseInsensitive),
             21},
            {anchored(QStringLiteral("(19|20)\\d\\d"), Qt::CaseSensitive), 8},
            {anchored(QStringLiteral("\\d+"), Qt::CaseSensitive), 9},
            {anchored(QStringLiteral("\\d\\-?\\w{1,4}"), Qt::CaseSensitive), 10},
            {anchored(QStringLiteral("and|&"), Qt::CaseInsensitive), 7},
            {anchored(QStringLiteral("[\\w\\.]+@(\\w+\\.)*\\w+"), Qt::CaseSensitive), 20},
            {anchored(QStringLiteral("\\w+(-\\w+)?"), Qt::CaseSensitive), 2},
            {anchored(QStringLiteral("\\\""), Qt::CaseSensitive), 4},
            {anchored(QStringLiteral("'`"), Qt::CaseSensitive), 5},
            {anchored(dashes, Qt::CaseSensitive), 11},
            {anchored(QStringLiteral("\\."), Qt::CaseSensitive), 12},
            {anchored(QStringLiteral("\\,"), Qt::CaseSensitive), 13},
            {anchored(QStringLiteral("\\;"), Qt::CaseSensitive), 14},
            {anchored(QStringLiteral("\\:"), Qt::CaseSensitive), 15},
            {anchored(QStringLiteral("[\\{\\[\\(]"), Qt::CaseSensitive), 16},
            {anchored(QStringLiteral("[\\}\\]\\)]"), Qt::CaseSensitive), 17},
            {anchored(QStringLiteral("\\/\\\\"), Qt::CaseSensitive), 19},
    };
}

bool hmmStartsWithUpperCase(const QString &text)
{
    const QChar first = text.at(0);
    if (first.unicode() < 0x80)
        return first >= QLatin1Char('A') && first <= QLatin1Char('Z');
    return first.category() == QChar::Letter_Uppercase;
}

// Words (class 2) split into all-capital words, capitalised words and
// initials by their letters' case.
Hmm::TokenCode refineHmmWordCode(const QString &word)
{
    if (word.size() >= 3 && word.toUpper() == word)
        return 1;
    if (hmmStartsWithUpperCase(word))
        return word.size() <= 2 ? 6 : 3;
    return 2;
}

} // namespace

QVector<Hmm::Token> HmmReferenceParser::GetTokens(const QString &text)
{
    static const QVector<HmmTokenPattern> patterns = hmmTokenPatterns();
    QVector<Hmm::Token> tokens;
    int position = 0;
    while (position < text.size()) {
        Hmm::TokenCode code = 0;
        int length = 1;
        for (const HmmTokenPattern &candidate : patterns) {
            QRegExp pattern = candidate.pattern;
            if (pattern.indexIn(text, position, QRegExp::CaretAtOffset) == position) {
                code = candidate.code;
                length = pattern.matchedLength();
                break;
            }
        }
        const QString piece = text.mid(position, length);
        position += length;
        if (code == 2)
            code = refineHmmWordCode(piece);
        if (code != 0)
            tokens.append({code, piece});
        else if (!tokens.isEmpty())
            tokens.last().text += piece;
    }
    return tokens;
}
