#pragma once

#include "network/NetworkReply.h"
#include "shared/utils/Option.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QSharedData>
#include <QVariant>
#include <QVector>

// One call of the web API: method, path, per-call attributes and, once
// sent, its reply. Reference-counted through CallDetails::Pointer so that the
// pending-call list, queued signals and retries can hold it.
class CallDetails : public QObject, public QSharedData
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<CallDetails>;

    // Headers to put on a request: by Qt's enumerator or by name (Latin-1).
    // A raw header of the same name as a known one is written last and wins.
    struct HttpHeaders
    {
        QHash<QNetworkRequest::KnownHeaders, QVariant> knownHeaders;
        QHash<QByteArray, QByteArray> rawHeaders;

        void insert(const QString &name, const QString &value);
        void insert(const QNetworkRequest::KnownHeaders &header, const QVariant &value);
        void writeHeadersTo(QNetworkRequest &request) const;
    };

    struct Attributes
    {
        Attributes() = default;
        Attributes(unsigned int status, const QVariant &userData);

        // Statuses that count as success; only 200 when empty.
        QVector<unsigned int> expectedStatuses;
        QVariant userData; // handed back unchanged with the result
        QHash<QString, QVariant> parameters;
        HttpHeaders headers;
        // The answer's body goes to the result as received, as bytes, even
        // when the server labels it JSON (downloads of files and data).
        bool rawResult = false;
        // When set, a JSON answer's body is read by this function straight
        // into the result, with no JSON document or variants built: for the
        // readers of large pages. It sets parsed false for a body that is no
        // JSON.
        QVariant (*jsonReader)(const QByteArray &json, bool *parsed) = nullptr;
        // When set, the answer's body is written to this file as it arrives
        // and the result is the file's path; a body above bodyLimit bytes
        // (none when negative) fails the call.
        QString bodyFile;
        qint64 bodyLimit = -1;
        // This call's own time and size limits, where the usual ones
        // (NetworkReply::requestLimits) do not fit it.
        Option<NetworkReply::RequestLimits> limits;
    };

    CallDetails() = default;
    static Pointer create();

    QString method; // "get", "delete", "post", "put" or "patch"
    QString path; // relative to the web API's base URL
    Attributes attributes;
    QObject *originatingObject = nullptr; // not owned
    NetworkReply::Pointer reply;
};

Q_DECLARE_METATYPE(CallDetails::Attributes)
Q_DECLARE_METATYPE(CallDetails::Pointer)
