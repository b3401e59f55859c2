#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An exception that carries a message, kept as UTF-8 so what() can hand it out.
class ExceptionBase : public std::exception
{
public:
    explicit ExceptionBase(const QString &message = QString());
    ~ExceptionBase() override;

    void setError(const QString &message);
    QString error() const;
    const char *what() const noexcept override;

private:
    QByteArray m_message;
};
