#include "TextUtil.h"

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
