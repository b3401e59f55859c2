#include "remote/ApiError.h"

#include <QMetaEnum>

namespace {

// Once per process, on the GUI thread where every web request runs.
void registerApiErrorStringer()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QMetaType::registerConverter<ApiError, QString>(&ApiError::toString);
}

} // namespace

ApiError::ApiError()
{
    init(0, NetworkError(), UnknownError, QString());
}

ApiError::ApiError(Error type, const QString &message)
{
    init(0, NetworkError(), type, message);
}

ApiError::ApiError(const NetworkError &networkError, Error type, const QString &message)
{
    init(0, networkError, type, message);
}

void ApiError::init(int requestId, const NetworkError &networkError, Error type,
                    const QString &message)
{
    m_requestId = requestId;
    m_networkError = networkError;
    m_errorType = type;
    m_errorMessage = message;
    registerApiErrorStringer();
}

void ApiError::setNetworkError(const NetworkError &networkError)
{
    m_networkError = networkError;
    const auto headers = networkError.headers();
    for (const auto &header : headers) {
        if (header.first.toLower() == "x-corvanta-traceid")
            m_traceId = header.second.isNull() ? QString() : QString::fromUtf8(header.second);
    }
}

Option<int> ApiError::httpStatus() const
{
    if (m_networkError.httpStatus() == 0)
        return Option<int>();
    return Option<int>(m_networkError.httpStatus());
}

QString ApiError::toString() const
{
    if (!m_errorMessage.isEmpty())
        return m_errorMessage;
    if (!m_networkError.isError())
        return QString();
    if (m_networkError.isConnectionError())
        return m_networkError.errorString();
    return QStringLiteral("%1 (status %2)")
            .arg(m_networkError.errorString())
            .arg(m_networkError.httpStatus());
}

QString ApiError::errorTypeName(Error type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Error>().valueToKey(type));
}

#include "moc_ApiError.cpp"
