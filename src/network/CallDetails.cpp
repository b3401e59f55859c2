/*
 * Creates calls behind a counted pointer and gathers their headers in two tables, which
 * writeHeadersTo() copies onto a request.
 */
#include "network/CallDetails.h"

CallDetails::Pointer CallDetails::create()
{
    return Pointer(new CallDetails);
}

// The given status becomes the whole list: with 201, only 201 counts as success and 200 no longer
// does.
CallDetails::Attributes::Attributes(unsigned int status, const QVariant &userData)
    : expectedStatuses({status})
    , userData(userData)
{ }

void CallDetails::HttpHeaders::insert(const QString &name, const QString &value)
{
    // Inserting the same name again replaces its earlier value.
    rawHeaders.insert(name.toLatin1(), value.toLatin1());
}

void CallDetails::HttpHeaders::insert(const QNetworkRequest::KnownHeaders &header,
                                      const QVariant &value)
{
    knownHeaders.insert(header, value);
}

void CallDetails::HttpHeaders::writeHeadersTo(QNetworkRequest &request) const
{
    for (auto it = knownHeaders.constBegin(); it != knownHeaders.constEnd(); ++it)
        request.setHeader(it.key(), it.value());
    for (auto it = rawHeaders.constBegin(); it != rawHeaders.constEnd(); ++it)
        request.setRawHeader(it.key(), it.value());
}

#include "moc_CallDetails.cpp"
