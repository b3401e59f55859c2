#pragma once

#include "libCorvanta/CaseInsensitiveString.h"
#include "network/CallDetails.h"
#include "network/NetworkReply.h"
#include "remote/ApiError.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QSharedData>
#include <QUrl>
#include <QVariant>

// The base of every REST request object: records calls and sends them in the
// next pass of the event loop, keeps track of the replies that are out, and
// turns each finished reply into a result (parsed JSON or the raw body, with
// the reply's headers) or an ApiError. Subclasses say where a path lives, how
// a request is built and what a reply means.
class ApiRequest : public QObject, public QSharedData
{
    Q_OBJECT

public:
    // Header names compared without regard to case; values as QByteArray.
    using ReplyHeaders = QHash<Corvanta::CaseInsensitiveString, QVariant>;
    using FormItems = QList<QPair<QString, QString>>;

    explicit ApiRequest(QNetworkAccessManager *manager = nullptr);
    ~ApiRequest() override;

    // Records the call; it is sent in a later pass of the event loop.
    virtual void call(const QString &method, const QString &path,
                      const CallDetails::Attributes &attributes);
    virtual QUrl createRequestUrl(const QString &path) const = 0;
    virtual void processCallResult(const QUrl &url, const QVariant &result,
                                   const ApiRequest::ReplyHeaders &replyHeaders,
                                   const QVariant &userData)
            = 0;
    virtual void processCallFailed(const QUrl &url, const ApiError &apiError,
                                   const QVariant &userData)
            = 0;
    virtual QNetworkRequest createRequest(const QUrl &url, const QString &method,
                                          const QHash<QString, QVariant> &parameters)
            = 0;

    // The first call this object ever recorded; null before any.
    CallDetails::Pointer originalCallDetails() const { return m_firstCall; }

    // Drops named parameters without a text value (empty texts, lists, maps);
    // the raw body under the empty name always stays.
    static QHash<QString, QVariant>
    filterOutEmptyParameters(const QHash<QString, QVariant> &parameters);
    static bool isJson(const QString &contentType);
    // Ids, uuids and SHA-1 hashes in a path replaced by tags, for profiling.
    static QString anonymizeIdsInPath(const QString &path);
    // The https URL marked rel="next" in a Link header; empty when none.
    static QUrl extractNextFromLinkHeader(const QString &linkHeader);
    static ApiRequest::ReplyHeaders headersFromReply(const NetworkReply::Pointer &reply);
    static CallDetails::Attributes attributesFromNetworkReply(const NetworkReply::Pointer &reply);
    static CallDetails::Attributes attributesFromQNetworkReply(QNetworkReply *reply);
    // An application/x-www-form-urlencoded body: names and values as UTF-8,
    // every byte but the unreserved ones percent-encoded, so that "&", "=",
    // "+" and spaces in a value arrive as they were.
    static QByteArray encodeForm(const FormItems &items);

signals:
    void retried(int count);
    void callSignal(CallDetails::Pointer params);
    void callResult(QUrl url, QVariant result, ApiRequest::ReplyHeaders replyHeaders,
                    QVariant userData);
    void callFailed(QUrl url, ApiError apiError, QVariant userData);
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);
    void finished();
    void canceled();

protected slots:
    virtual void onCall(CallDetails::Pointer callDetails);
    void retryLastCall();
    virtual void replyFinished() = 0;
    void replyDestroyed(QObject *obj);

protected:
    // While a call's result or failure is delivered: the lock held for
    // writing and the call's originating object the current one.
    class DeliveryScope
    {
    public:
        DeliveryScope(ApiRequest *request, QObject *originatingObject);
        ~DeliveryScope();
        DeliveryScope(const DeliveryScope &) = delete;
        DeliveryScope &operator=(const DeliveryScope &) = delete;

    private:
        ApiRequest *m_request;
        QObject *m_previous;
    };

    void replyStarted(const NetworkReply::Pointer &reply);
    CallDetails::Pointer replyFinishedCleanup(const NetworkReply::Pointer &reply);
    void handleReply(const NetworkReply::Pointer &reply, const QUrl &url, unsigned int status,
                     const QByteArray &data);
    void parseReply(const NetworkReply::Pointer &reply, const QUrl &url, const QByteArray &data,
                    const ApiRequest::ReplyHeaders &headers,
                    const CallDetails::Attributes &attributes);
    void handleCallResult(const QUrl &url, const QVariant &result,
                          const ApiRequest::ReplyHeaders &replyHeaders, const QVariant &userData);
    void handleCallFailed(const QUrl &url, const ApiError &apiError, const QVariant &userData);
    void disconnectConnectionsToNetworkReply(int requestId);

    // The running call whose reply this is; null when none.
    CallDetails::Pointer runningCallFor(const QObject *reply) const;

    // Guards m_originatingObject (recursive: a listener may record calls
    // while a reply of this object is delivered).
    mutable QReadWriteLock m_lock {QReadWriteLock::Recursive};
    QObject *m_originatingObject = nullptr;
    QList<CallDetails::Pointer> m_pendingCalls;
    int m_refreshRetryCount = 0;
    int m_timeoutRetryCount = 0;
    bool m_canceled = false;
    QNetworkAccessManager *m_manager;
    QList<CallDetails::Pointer> m_runningCalls;
    QHash<int, QList<QMetaObject::Connection>> m_replyConnections;
    QHash<const QObject *, int> m_replyRequestIds; // to cut them when a reply is destroyed
    CallDetails::Pointer m_firstCall;
};

Q_DECLARE_METATYPE(ApiRequest::ReplyHeaders)
