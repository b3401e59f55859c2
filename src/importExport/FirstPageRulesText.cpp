/*
 * Reduces a text to comparable characters and tests single strings for telltale endings or
 * patterns.
 */
#include "importExport/FirstPageRulesText.h"

#include <QRegularExpression>

namespace FirstPageRulesText {

QString firstPageLetters(const QString &text)
{
    QString letters;
    for (const QChar c : text) {
        // Digits stay too: "Part 2: Soft-ware" becomes "part2software", while punctuation alone
        // gives an empty string.
        if (c.isLetterOrNumber())
            letters += c.toLower();
    }
    return letters;
}

bool firstPageBrokenAtHyphen(const QString &text)
{
    // The size check comes first so that a lone "-" never reads index -1.
    return text.size() > 1 && text.endsWith(QLatin1Char('-'))
            && text.at(text.size() - 2).isLetter();
}

bool firstPageIsPlaceholder(const QString &text)
{
    // Case matters: "XXX" and "12XX" match, "XX" and "xxx" do not.
    static const QRegularExpression pattern(
            QStringLiteral("\\b(X{3,}|\\d+X{2,}|Y{4}|VV|Month YYYY)\\b"));
    return pattern.match(text).hasMatch();
}

bool firstPageIsConferencePlaceholder(const QString &text)
{
    static const QRegularExpression pattern(
            QStringLiteral("\\b(conference|woodstock)\\s*['\\x{2019}]\\s*\\d\\d\\b"),
            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

} // namespace FirstPageRulesText
