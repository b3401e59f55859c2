#pragma once

#include "network/CallDetails.h"
#include "openapi/OApiCodec.h"
#include "remote/ApiError.h"
#include "shared/utils/Option.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVector>

// The attributes of one call of a web API resource request, filled in the
// order the request classes build them, and the reading of their answers.
class OApiRequestCall
{
public:
    explicit OApiRequestCall(const QVariant &callType);

    OApiRequestCall &header(const QString &name, const QString &value);
    OApiRequestCall &accept(const QString &mediaType);
    OApiRequestCall &contentType(const QString &mediaType);
    OApiRequestCall &parameter(const QString &name, const QString &value);
    OApiRequestCall &parameter(const QString &name, int value);
    // Added only when the option holds a value.
    OApiRequestCall &parameter(const QString &name, const Option<QString> &value);
    OApiRequestCall &parameter(const QString &name, const Option<int> &value);
    OApiRequestCall &parameter(const QString &name, const Option<bool> &value);
    // The variant as JSON text, the raw body of the call.
    OApiRequestCall &jsonBody(const QVariant &value);
    // The bytes unchanged as the raw body of the call.
    OApiRequestCall &rawBody(const QByteArray &bytes);
    OApiRequestCall &expect(unsigned int status);
    // The answer's body as received, never read as JSON.
    OApiRequestCall &rawResult();
    // A JSON answer read straight from its bytes as the record, for large
    // pages; oapiReadRecord hands the record on.
    template<typename Record>
    OApiRequestCall &recordResult();
    // The answer's body written to the file as it arrives, never whole in
    // memory, and refused above the limit; the result is the file's path.
    OApiRequestCall &resultToFile(const QString &path, qint64 sizeLimit);

    const CallDetails::Attributes &attributes() const { return m_attributes; }

    // An id as one path segment: ids come from server records and web pages,
    // and a "/", "?" or "#" in them must not reach another resource.
    static QString pathSegment(const QString &id);
    // Ids joined by single commas, without quoting; empty for no ids.
    static QString csvString(const QVector<QString> &ids);
    static ApiError parseFailure(const char *recordName, const QString &error);

private:
    void setJsonReader(QVariant (*reader)(const QByteArray &json, bool *parsed));

    CallDetails::Attributes m_attributes;
};

// A record read from an answer's bytes, with the reader's verdict.
struct OApiReadRecord
{
    QVariant record;
    bool ok = false;
    QString error;
};

Q_DECLARE_METATYPE(OApiReadRecord)

// The reader recordResult sets: an invalid variant for a body that is no
// JSON, as the request base has always handed those on.
template<typename Record>
QVariant oapiReadJsonText(const QByteArray &json, bool *parsed)
{
    OApiReadRecord read;
    const Record record = OApiCodec::fromJsonText<Record>(json, parsed, &read.ok, read.error);
    if (!*parsed)
        return QVariant();
    read.record = QVariant::fromValue(record);
    return QVariant::fromValue(read);
}

template<typename Record>
OApiRequestCall &OApiRequestCall::recordResult()
{
    setJsonReader(&oapiReadJsonText<Record>);
    return *this;
}

// The call type a call carried: its own enum, else what the variant converts
// to, else 0.
template<typename CallType>
int oapiCallTypeOf(const QVariant &userData)
{
    if (userData.userType() == qMetaTypeId<CallType>())
        return int(userData.value<CallType>());
    bool ok = false;
    const int value = userData.toInt(&ok);
    return ok ? value : 0;
}

// Reads the answer as the record and hands it on, or a parse failure whose
// message starts with the record's name and a dot.
template<typename Record, typename OnResult, typename OnFailed>
void oapiReadRecord(const QVariant &result, const char *recordName, OnResult onResult,
                    OnFailed onFailed)
{
    if (result.userType() == qMetaTypeId<OApiReadRecord>()) {
        const OApiReadRecord read = result.value<OApiReadRecord>();
        if (read.ok)
            onResult(read.record.value<Record>());
        else
            onFailed(OApiRequestCall::parseFailure(recordName, read.error));
        return;
    }
    bool ok = false;
    QString error;
    const Record record = Record::fromQVariant(result, &ok, error);
    if (ok)
        onResult(record);
    else
        onFailed(OApiRequestCall::parseFailure(recordName, error));
}
