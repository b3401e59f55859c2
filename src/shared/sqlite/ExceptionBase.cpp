#include "ExceptionBase.h"

#include "libCorvanta/StringUtils.h"

ExceptionBase::ExceptionBase(const QString &message)
    : m_message(message.toUtf8())
{
}

ExceptionBase::~ExceptionBase() = default;

void ExceptionBase::setError(const QString &message)
{
    m_message = message.toUtf8();
}

QString ExceptionBase::error() const
{
    return StringUtils::fromUtf8(m_message);
}

const char *ExceptionBase::what() const noexcept
{
    return m_message.constData();
}
