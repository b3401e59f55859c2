/*
 * Reads tokens relative to a position that starts before the first one.
 */
#include "TokenWindow.h"

TokenWindow::TokenWindow(const QVector<Token> &tokens, int minimumOffset, int maximumOffset)
    : m_tokens(tokens)
    , m_minimumOffset(minimumOffset)
    , m_maximumOffset(maximumOffset)
{ }

Token TokenWindow::peek(int offset) const
{
    const int index = m_position + offset;
    // At position -1, peek(1) gives the first token.
    if (index < 0 || index >= m_tokens.count())
        return Token();
    return m_tokens.at(index);
}
