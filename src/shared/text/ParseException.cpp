/*
 * Builds each error's message once, at construction, and keeps its pieces as fields beside it.
 */
#include "ParseException.h"

ParseException::ParseException(const QChar *cursor, const QChar *end, const QString &got,
                               const QString &expected)
    : ExceptionBase(QString())
    , m_expected(expected)
    , m_got(got)
    , m_remaining(cursor, static_cast<int>(end - cursor))
    , m_errorType(UnexpectedInput)
{
    // Set here because m_remaining is initialised after the base; the single arg() call leaves a
    // "%2" inside the searched text as it is.
    setError(QStringLiteral("Got:\t'%1'\nExpected:\t'%2'\nRemaining:\t'%3'")
                     .arg(got, expected, m_remaining));
}

ParseException::ParseException(ErrorType errorType, const QString &token)
    : ExceptionBase(QString())
    , m_errorType(errorType)
    , m_tokenError(token)
{
    setError(QStringLiteral("Token: '%1' is too short").arg(token));
}
