#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QHttpConnection;

// One request as the connection parses it; the body follows through data()
// and end() marks the complete message.
class QHttpRequest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HeaderHash headers READ headers)
    Q_PROPERTY(QString remoteAddress READ remoteAddress)
    Q_PROPERTY(quint16 remotePort READ remotePort)
    Q_PROPERTY(QString method READ method)
    Q_PROPERTY(QUrl url READ url)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(QString httpVersion READ httpVersion)

public:
    using HeaderHash = QHash<QString, QString>;

    explicit QHttpRequest(QHttpConnection *connection);
    ~QHttpRequest() override;

    // Requests alive in the process, for leak checks.
    static int liveCount();

    HeaderHash headers() const { return m_headers; }
    QString header(const QString &lowercaseName) const { return m_headers.value(lowercaseName); }
    QString remoteAddress() const { return m_remoteAddress; }
    quint16 remotePort() const { return m_remotePort; }
    QString method() const { return m_method; }
    QUrl url() const { return m_url; }
    QString path() const { return m_url.path(); }
    QString httpVersion() const { return m_version; }

signals:
    void data(const QByteArray &data);
    void end();

private:
    friend class QHttpConnection;

    QHttpConnection *m_connection;
    HeaderHash m_headers;
    QString m_method;
    QUrl m_url;
    QString m_version;
    QString m_remoteAddress;
    quint16 m_remotePort = 0;
    bool m_complete = false; // the whole message was read
    bool m_answered = false; // its response was written
    // Its share of the bodies all connections may hold together.
    qint64 m_heldBodyBytes = 0;
};
