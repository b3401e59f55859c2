/*
 * Builds a chain in which each error owns a heap copy of its cause, so copying or deleting one
 * error does the same to all those nested in it.
 */
#include "Exception.h"

namespace OldClient {

Exception::Exception(int code, const QString &text)
    : m_text(text)
    , m_code(code)
{ }

Exception::Exception(int code, const QString &text, const Exception &nested)
    : m_text(text)
    , m_code(code)
    , m_nested(new Exception(nested))
{ }

Exception::Exception(const Exception &other)
    : m_text(other.m_text)
    , m_code(other.m_code)
    , m_nested(other.m_nested ? new Exception(*other.m_nested) : nullptr)
{ }

Exception &Exception::operator=(const Exception &other)
{
    if (this != &other) {
        // Copied before the old chain is freed, so an allocation that throws leaves this error as
        // it was.
        Exception *nested = other.m_nested ? new Exception(*other.m_nested) : nullptr;
        delete m_nested;
        m_nested = nested;
        m_text = other.m_text;
        m_code = other.m_code;
    }
    return *this;
}

Exception::~Exception()
{
    delete m_nested;
}

QString Exception::GetFullText() const
{
    QString result;
    for (const Exception *error = this; error; error = error->m_nested) {
        if (error != this)
            result += QStringLiteral(". Nested exception: ");
        // The text is put in last, so a "%1" within it stays as it is.
        result += QStringLiteral("[%1] %2").arg(error->m_code).arg(error->m_text);
    }
    return result;
}

} // namespace OldClient
