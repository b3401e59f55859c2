/*
 * Cuts lines and joins their texts; a cut keeps the absolute token indexes, so features still
 * match.
 */
#include "TokenLine.h"

#include <QStringList>

#include <algorithm>

TokenLine::TokenLine(const QVector<Token> &tokens, int first, int last)
    : m_tokens(tokens)
    , m_first(first)
    , m_last(last)
{ }

TokenLine TokenLine::mid(int pos, int n) const
{
    if (pos < 0 || pos > m_last - m_first)
        return TokenLine();
    // In a line over tokens 10 to 14, mid(3, 5) is cut to 13 to 14.
    return TokenLine(m_tokens, m_first + pos, m_first + pos + std::min(n, m_last - m_first - pos));
}

QString tokenLineToString(const TokenLine &line)
{
    QStringList texts;
    texts.reserve(line.count());
    for (int i = 0; i < line.count(); ++i)
        texts << line.at(i).text;
    return texts.join(QLatin1Char(' '));
}
