/*
 * Stateless helpers that leave their input alone and return a new text or a number. A search
 * without a result shows in the return value, as 0 for a year or a null text for a part, while
 * RemoveHyphen reports through its flag. SplitAuthors hands its work to a Matcher made for the one
 * call.
 */
#include "StringUtils.h"

#include <QRegExp>

#include "old-metadata-extraction/Matcher.h"

namespace StringUtils {

const QString SpecialSymbols = QStringLiteral("().,: ");

QString ConvertSpecialSymbols(const QString &text)
{
    QString result = text;
    result.replace(QChar(0x201C), QLatin1Char('"'));
    result.replace(QChar(0x201D), QLatin1Char('"'));
    result.replace(QChar(0x2013), QLatin1Char('-'));
    result.replace(QChar(0x2014), QLatin1Char('-'));
    return result;
}

bool TextStartsWithNumber(const QString &text)
{
    // At most three digits are allowed, so a line that starts with the year "2004." is not taken
    // for a numbered one.
    QRegExp number(QStringLiteral("^(\\d{1,3}\\.|\\[\\d{1,3}\\])"));
    return number.indexIn(text) == 0;
}

QString RemoveLeadingNumbers(const QString &text)
{
    QString result = text.trimmed();
    int start = 0;
    while (start < result.size()) {
        const QChar c = result.at(start);
        if (c != QLatin1Char('.') && c != QLatin1Char(' ') && c != QLatin1Char('[')
            && c != QLatin1Char(']') && !c.isDigit())
            break;
        ++start;
    }
    return result.mid(start);
}

QString RemoveHyphen(const QString &text, bool &removed)
{
    removed = false;
    // The size test guards the look at the character before the hyphen. After a digit the hyphen
    // stays, as in a page range broken at "123-".
    if (text.size() >= 2 && text.endsWith(QLatin1Char('-'))
        && !text.at(text.size() - 2).isDigit()) {
        removed = true;
        return text.left(text.size() - 1);
    }
    return text;
}

QStringList SplitAuthors(const QString &text)
{
    return Matcher().Parse(text);
}

int ExtractYear(const QString &text)
{
    QRegExp year(QStringLiteral("(19|20)\\d\\d"));
    const int index = year.indexIn(text);
    return index < 0 ? 0 : text.mid(index, 4).toInt();
}

QString RemoveSymbols(const QString &text, const QString &symbols)
{
    QString result = text;
    for (const QChar symbol : symbols)
        result.remove(symbol, Qt::CaseInsensitive);
    return result;
}

QString RemoveLeadingSymbol(const QString &text, QChar symbol)
{
    // The symbol is looked for before the trimming, so one that follows a leading blank stays.
    return (text.startsWith(symbol) ? text.mid(1) : text).trimmed();
}

QString RemoveTrailingSymbol(const QString &text, QChar symbol)
{
    return (text.endsWith(symbol) ? text.left(text.size() - 1) : text).trimmed();
}

QString GetPartUntilSymbol(const QString &text, QChar symbol)
{
    const int index = text.indexOf(symbol);
    return index < 0 ? QString() : text.left(index);
}

QString GetPartAfterSymbol(const QString &text, QChar symbol)
{
    const int index = text.indexOf(symbol);
    return index < 0 ? QString() : text.mid(index + 1);
}

} // namespace StringUtils
