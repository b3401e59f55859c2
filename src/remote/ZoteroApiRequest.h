#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QString>

#include "remote/ApiRequest.h"

// The base of every Zotero web API (version 3) request: sends the API key
// and the version header, judges each reply by its version header and
// status, and paces calls as the service asks (Backoff, Retry-After).
class ZoteroApiRequest : public ApiRequest
{
    Q_OBJECT

public:
    // The name and the number are not kept; a null manager means the shared
    // network access.
    ZoteroApiRequest(const QString &name, int version, QNetworkAccessManager *manager);
    ~ZoteroApiRequest() override;

    void setApiKey(const QString &apiKey) { m_apiKey = apiKey; }

    static QByteArray apiKeyHeaderName();
    static int apiVersion();
    static QByteArray apiVersionHeaderName();

    virtual bool isUserRequest() const { return false; }
    virtual QString createQueryPath(const QString &resource);

    void call(const QString &verb, const QString &path,
              const CallDetails::Attributes &attributes) override;
    QUrl createRequestUrl(const QString &path) const override;
    QNetworkRequest createRequest(const QUrl &url, const QString &verb,
                                  const QHash<QString, QVariant> &parameters) override;

    // Times a call may be sent again after a 429 or 503 with Retry-After.
    static constexpr int MaxResends = 3;
    // The longest wait the service may ask for (Backoff, Retry-After); one
    // longer ends the sync instead of stalling it.
    static constexpr qint64 MaxWaitSeconds = 3600;
    // Whole seconds of a Backoff or Retry-After value; -1 when it is no
    // number of seconds.
    static qint64 waitSeconds(const QByteArray &value);
    // What the user reads when the service asks for a longer wait than that.
    static QString waitTooLongMessage(qint64 seconds);

protected:
    // The attributes of one call: its call type as user data, its
    // parameters and headers, and the one status that counts as success
    // (200 when 0).
    static CallDetails::Attributes
    callAttributes(const QVariant &userData, const QHash<QString, QVariant> &parameters,
                   const CallDetails::HttpHeaders &headers = CallDetails::HttpHeaders(),
                   unsigned int acceptedStatus = 0);
    // A GET of the resource under this request's path.
    void getResource(const QString &resource, const QVariant &userData,
                     const QHash<QString, QVariant> &parameters = QHash<QString, QVariant>());

    // A "Zotero-Write-Token" for a call being recorded now; empty for none.
    virtual QByteArray writeTokenForNewCall() { return QByteArray(); }

    // The call type a call's user data holds; 0 when it holds none.
    template<typename CallType>
    static int callTypeOf(const QVariant &userData)
    {
        if (userData.userType() == qMetaTypeId<CallType>())
            return static_cast<int>(userData.value<CallType>());
        bool ok = false;
        const int value = userData.toInt(&ok);
        return ok ? value : 0;
    }

    // Reads an answer as its record and emits the result, or a failure of
    // type 7 whose text starts with the record's class name and a dot.
    template<typename Record, typename Result, typename Failed>
    void deliver(const QVariant &answer, const char *recordName,
                 const ApiRequest::ReplyHeaders &replyHeaders, Result result, Failed failed)
    {
        bool ok = false;
        QString errorMessage;
        const Record record = Record::fromQVariant(answer, &ok, errorMessage);
        if (ok)
            result(record, replyHeaders);
        else
            failed(ApiError(ApiError::CLIENTPARSEFAILED,
                            QLatin1String(recordName) + QLatin1Char('.') + errorMessage));
    }

protected slots:
    void onCall(CallDetails::Pointer callDetails) override;
    void replyFinished() override;

private:
    // Whether the reply asks for the call to be sent again after a wait;
    // schedules that when it does.
    bool resendLater(const NetworkReply::Pointer &reply, const CallDetails::Pointer &call);

    QString m_apiKey;
};
