#pragma once

#include <QString>
#include <QVector>

#include "new-metadata-extraction/Token.h"

// One text line as an inclusive range of indexes into a shared token
// sequence; features are keyed by those absolute indexes.
class TokenLine
{
public:
    TokenLine() = default;
    TokenLine(const QVector<Token> &tokens, int first, int last);

    int count() const { return m_last - m_first + 1; }
    const Token &at(int i) const { return m_tokens.at(m_first + i); }
    int firstToken() const { return m_first; }
    int lastToken() const { return m_last; }
    const QVector<Token> &tokens() const { return m_tokens; }

    // The tokens from pos to pos + n (n + 1 of them), cut at the line's end;
    // the default line for a pos outside the line.
    TokenLine mid(int pos, int n) const;

private:
    QVector<Token> m_tokens;
    qint32 m_first = -1;
    qint32 m_last = -1;
};

// The texts of the line's tokens joined by one space.
QString tokenLineToString(const TokenLine &line);
