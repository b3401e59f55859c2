#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPair>
#include <QVector>

// A reply whose status, headers and body the program fills in itself: the
// offline answer and the replies of local resource fetchers.
class NetworkReplyBase : public QNetworkReply
{
    Q_OBJECT

public:
    using HeaderList = QVector<QPair<QByteArray, QByteArray>>;

    NetworkReplyBase(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                     QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void abort() override;

    bool isRunning() const { return !m_hasFinished; }
    // The URL's port, else the scheme's default (0 for schemes without one).
    int port() const;

public slots:
    void setContentSize(int size);
    void setStatus(int status);
    void addData(const QByteArray &data);
    void addHeader(const QByteArray &field, const QByteArray &value);
    void addHeaders(const NetworkReplyBase::HeaderList &headers);
    void setError(QNetworkReply::NetworkError error, const QString &errorString);
    void finish();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_buffer;
    int m_readPosition = 0;
    bool m_hasFinished = false;
    qint64 m_bytesReceived = 0;
};

Q_DECLARE_METATYPE(NetworkReplyBase::HeaderList)

// The reply error Qt's own stack reports for an HTTP status.
QNetworkReply::NetworkError networkErrorFromHttpStatus(int status);
