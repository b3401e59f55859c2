#pragma once

#include "network/NetworkError.h"
#include "shared/utils/Option.h"

#include <QMetaType>
#include <QString>

// The error value of every failed web API request: what the transport
// reported, a kind from a fixed vocabulary, a technical message, a message
// for the user and the server's trace id. A plain value, queued across
// threads; a QVariant holding one converts to its toString() text.
class ApiError
{
    Q_GADGET

public:
    enum Error {
        UnknownError = -1,
        CommandFailed = 0,
        AuthFailed = 1,
        ResourceNotFound = 2,
        ClientResourceNotFound = 3,
        ClientFileContentChanged = 4,
        OverQuota = 5,
        ServerError = 6,
        CLIENTPARSEFAILED = 7,
        ConflictError = 8,
        FileSizeLimitExceeded = 9,
        ServiceUnavailable = 10,
        ReferencedResourceNotFound = 11,
    };
    Q_ENUM(Error)

    ApiError();
    ApiError(Error type, const QString &message);
    ApiError(const NetworkError &networkError, Error type, const QString &message);
    virtual ~ApiError() = default;

    ApiError(const ApiError &) = default;
    ApiError &operator=(const ApiError &) = default;

    NetworkError networkError() const { return m_networkError; }
    // Also takes the trace id from a header named "x-corvanta-traceid" in any
    // letter case (the last one wins); without one the trace id stays.
    void setNetworkError(const NetworkError &networkError);

    int requestId() const { return m_requestId; }
    void setRequestId(int requestId) { m_requestId = requestId; }
    Error errorType() const { return m_errorType; }
    void setErrorType(Error type) { m_errorType = type; }
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message) { m_errorMessage = message; }
    QString traceId() const { return m_traceId; }
    void setTraceId(const QString &traceId) { m_traceId = traceId; }
    QString friendlyMessage() const { return m_friendlyMessage; }
    void setFriendlyMessage(const QString &message) { m_friendlyMessage = message; }

    // Unset when the network error carries no HTTP status.
    Option<int> httpStatus() const;

    // The message when there is one, else what the network error says.
    QString toString() const;

    // The kind's enumerator name, for logs ("AuthFailed").
    static QString errorTypeName(Error type);

private:
    void init(int requestId, const NetworkError &networkError, Error type, const QString &message);

    NetworkError m_networkError;
    int m_requestId = 0;
    Error m_errorType = UnknownError;
    QString m_errorMessage;
    QString m_traceId;
    QString m_friendlyMessage;
};

Q_DECLARE_METATYPE(ApiError)
