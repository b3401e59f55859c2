#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// One request to a stand-in of the web service, as read off the wire, and
// its answer. The stand-ins work on these alone, so the same logic serves
// the tests' in-process server and the local service program.
struct WebServiceCall
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QByteArray path() const;
    // A query item, fully decoded; null when absent.
    QString query(const QString &key) const;
    bool hasQuery(const QString &key) const;
};

struct WebServiceAnswer
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    WebServiceAnswer &header(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
        return *this;
    }

    static WebServiceAnswer json(int status, const QVariant &body,
                                 const QByteArray &contentType = "application/json");
    static WebServiceAnswer text(int status, const QByteArray &body,
                                 const QByteArray &contentType = "text/plain");
};

// Receives every change a stand-in makes to its state, so that a host can
// keep it: a null value removes the entry.
class WebServiceJournal
{
public:
    virtual ~WebServiceJournal() = default;
    virtual void write(const QString &kind, const QString &id, const QVariant &value) = 0;
};
