#include "TextUtil.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

QString TextUtil::RemoveSpecialSymbols(const QString &text)
{
    QString result = text.trimmed();
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

bool TextUtil::IsUpper(const QString &text)
{
    return text == text.toUpper();
}

int TextUtil::CountMatches(QRegExp regExp, const QString &text, int limit)
{
    int count = 0;
    int position = 0;
    while (count < limit) {
        const int match = regExp.indexIn(text, position);
        if (match < 0)
            break;
        ++count;
        position = match + qMax(1, regExp.matchedLength());
    }
    return count;
}

bool TextUtil::IsRunningText(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto lower = std::count_if(words.cbegin(), words.cend(),
                                     [](const QString &word) { return word.at(0).isLower(); });
    return words.size() >= 6 && lower * 2 > words.size();
}

bool TextUtil::IsJournalHeadLine(const QString &text)
{
    static const QRegularExpression head(
            QStringLiteral("\\((1[89]|20)\\d\\d\\)\\s*[,.;]?\\s*\\d+\\s*(?:\\(\\d+\\)|[:.]\\s*\\d+)?\\s*[,:]\\s*"
                           "(?:pp\\.?\\s*)?\\d+\\s*[\\x{2013}-]\\s*\\d+"));
    if (head.match(text).hasMatch())
        return true;
    const QVector<QRegularExpression> &heads = JournalNameHeads();
    return std::any_of(heads.cbegin(), heads.cend(), [&text](const QRegularExpression &pattern) {
        return pattern.match(text).hasMatch();
    });
}

bool TextUtil::IsOwnCitationLine(const QString &text)
{
    // An article's number, no page range after it: a cited work gives its
    // pages.
    static const QRegularExpression line(QStringLiteral(
            "^\\s*\\p{Lu}[\\p{L}'\\x{2019}-]+( et al\\.?| and \\p{Lu}[\\p{L}'\\x{2019}-]+)?:? "
            "\\p{Lu}[^,;()]* (\\((1[89]|20)\\d\\d\\)|(1[89]|20)\\d\\d,)"
            "\\s*\\d+:\\p{Lu}?\\d+\\b(?!\\s*[\\x{2013}-])"));
    return line.match(text).hasMatch();
}

const QVector<QRegularExpression> &TextUtil::JournalNameHeads()
{
    static const QString name
            = QStringLiteral("((?:\\p{Lu}[\\p{L}.'\\-]*|of|and|for|the|in|on|&)(?:\\s+(?:\\p{Lu}["
                             "\\p{L}.'\\-]*|of|and|for|the|in|on|&))*?)");
    static const QVector<QRegularExpression> heads {
            QRegularExpression(
                    QStringLiteral("^%1\\s+\\d+\\s*\\(\\d+\\)\\s*:\\s*\\d+\\s*[\\x{2013}-]\\s*\\d+")
                            .arg(name)),
            QRegularExpression(QStringLiteral("^%1\\s+\\d+\\.\\d+\\s*\\(#\\s*\\d+\\)").arg(name))};
    return heads;
}
