#pragma once

#include "network/NetworkReply.h"
#include "shared/utils/Option.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTime>

// Records, while enabled, every request an access manager starts and what
// came back, in memory, and turns a record into readable text (credentials
// hidden). Only replies of the logger's own thread are recorded.
class NetworkLogger : public QObject
{
    Q_OBJECT

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Entry
    {
        QString operation;
        QTime startTime;
        QTime endTime;
        QNetworkRequest request;
        QString errorString; // set only when the reply ended without HTTP status
        Option<int> status; // unset while the request runs
        Option<HeaderList> responseHeaders;
        Option<QByteArray> requestBody;
        Option<QByteArray> responseBody;
        NetworkReply::Pointer reply; // released once finished
    };

    explicit NetworkLogger(QObject *parent = nullptr);

    // Set to true on a request whose body is the user's own data (an
    // uploaded file): the log gives its length only.
    static constexpr QNetworkRequest::Attribute BodyByLengthOnlyAttribute
            = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 2);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    int entryCount() const { return m_entries.count(); }
    Entry entryAt(int index) const { return m_entries.at(index); }

    static QString requestToString(const Entry &entry, const QString &indent);
    static QString responseToString(const Entry &entry, const QString &indent);
    static HeaderList requestHeaders(const Entry &entry);

public slots:
    void track(NetworkReply::Pointer reply);
    void clear();

signals:
    void requestStarted(int index);
    void requestFinished(int index);
    void cleared();

private slots:
    void replyFinished();

private:
    QList<Entry> m_entries;
    bool m_enabled = false;
};

QString statusText(const NetworkLogger::Entry &entry);
QString headerList(const QString &prefix, const NetworkLogger::HeaderList &headers);
QString formatResponseBody(const QByteArray &contentType, const QByteArray &body);
