#pragma once

#include "ui/webViews/JSGeneral.h"

#include <QSharedPointer>

class SettingStore;

// The object the account service's re-authentication page calls to hand
// over the account's new refresh token. It answers only while its view
// shows a page of the account's own web host.
class JSQJMigration : public JSGeneral
{
    Q_OBJECT

public:
    JSQJMigration(const QSharedPointer<SettingStore> &store, QObject *parent = nullptr);

public slots:
    void setRefreshToken(const QString &token);
    void clearAccessToken();

private:
    bool callerIsAccountPage() const;

    QSharedPointer<SettingStore> m_settingStore;
};
