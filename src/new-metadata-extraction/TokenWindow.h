#pragma once

#include <QVector>

#include "new-metadata-extraction/Token.h"

// A cursor over a token sequence that can look ahead and behind; reads past
// either end give a default token. Call next() before the first current().
class TokenWindow
{
public:
    TokenWindow(const QVector<Token> &tokens, int minimumOffset, int maximumOffset);

    int minimumOffset() const { return m_minimumOffset; }
    int maximumOffset() const { return m_maximumOffset; }

    void next() { ++m_position; }
    bool hasNext() const { return !m_tokens.isEmpty() && m_position < m_tokens.count(); }
    Token current() const { return peek(0); }
    Token peek(int offset) const;

private:
    QVector<Token> m_tokens;
    int m_minimumOffset;
    int m_maximumOffset;
    int m_position = -1;
};
