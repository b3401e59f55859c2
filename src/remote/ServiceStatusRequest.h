#pragma once

#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <QUrl>

#include <functional>

#include "openapi/OApiServiceStatusList.h"
#include "remote/ApiError.h"

class SyncNotification;

// Reads the web service's status document (announced maintenance windows and
// outages) and turns every message whose time window is open now into a
// notification. One request per checkStatus(); the owner deletes the object
// after finished().
class ServiceStatusRequest : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // An empty URL stands for the default status document.
    explicit ServiceStatusRequest(const QUrl &statusUrl = QUrl());

    static QUrl defaultStatusUrl();
    QUrl statusUrl() const { return m_statusUrl; }
    // The source of "now" (UTC); the system clock unless set.
    void setClock(const Clock &clock) { m_clock = clock; }

    // The rich text shown for one message: the server's text escaped, and a
    // "Learn more" link only for an https link.
    static QString messageText(const QString &plainText, const QString &link);

public slots:
    void checkStatus();

signals:
    void serviceStatusUpdate(QSharedPointer<SyncNotification> notification);
    void statusCheckComplete();
    void statusCheckFailed(ApiError error);
    void finished();

private slots:
    void statusListReceived(const OApiServiceStatusList &list);
    void statusListFailed(const ApiError &error);

private:
    QUrl m_statusUrl;
    Clock m_clock;
};
