#include "StringUtils.h"

#include <QRegExp>

namespace StringUtils {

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
    if (text.size() >= 2 && text.endsWith(QLatin1Char('-'))
        && !text.at(text.size() - 2).isDigit()) {
        removed = true;
        return text.left(text.size() - 1);
    }
    return text;
}

} // namespace StringUtils
