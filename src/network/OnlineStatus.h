#pragma once

#include "network/NetworkReply.h"

#include <QNetworkRequest>
#include <QObject>
#include <QVariant>

// Asks the web service's connectivity check whether it considers this
// client online, for one caller's tag at a time: a newer check replaces
// the one in flight, which then reports nothing.
class OnlineStatus : public QObject
{
    Q_OBJECT

public:
    explicit OnlineStatus(QObject *parent = nullptr);

    // The web service's connectivity check (plain http).
    static QUrl defaultUrl();
    void setUrl(const QUrl &url);
    QUrl url() const { return m_request.url(); }

    void checkConnectivity(const QVariant &userData);

signals:
    void online(QVariant userData);
    void offline(QVariant userData);

private slots:
    void requestFinished();

private:
    QNetworkRequest m_request;
    NetworkReply::Pointer m_reply;
};
