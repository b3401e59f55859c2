#pragma once

#include <QString>

#include "shared/sqlite/ExceptionBase.h"

// A search text the parser cannot read, or a term a parser subclass rejects.
class ParseException : public ExceptionBase
{
public:
    enum ErrorType { NoError = 0, UnexpectedInput = 1, TokenTooShort = 2 };

    // A syntax error; remaining is the text from cursor to end.
    ParseException(const QChar *cursor, const QChar *end, const QString &got,
                   const QString &expected);
    // A rejected term.
    ParseException(ErrorType errorType, const QString &token);

    const QString &expected() const { return m_expected; }
    const QString &got() const { return m_got; }
    const QString &remaining() const { return m_remaining; }
    ErrorType errorType() const { return m_errorType; }
    const QString &tokenError() const { return m_tokenError; }

private:
    QString m_expected;
    QString m_got;
    QString m_remaining;
    ErrorType m_errorType;
    QString m_tokenError;
};
