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
