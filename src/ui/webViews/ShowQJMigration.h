#pragma once

#include "openapi/OApiMigratable.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

class ApiError;
class GenericLinkHandler;
class NotificationBar;
class QJMigrationDialog;
class SettingStore;

// Offers an account that still signs in the old way the move to the new
// authentication: asks the service, shows a notice, and opens the service's
// re-authentication page when the notice is closed.
class ShowQJMigration : public QObject
{
    Q_OBJECT

public:
    ShowQJMigration(NotificationBar *bar, const QSharedPointer<SettingStore> &store,
                    const QSharedPointer<GenericLinkHandler> &linkHandler);
    ~ShowQJMigration() override;

    // Asks for the status unless the account has been moved.
    void start();
    QJMigrationDialog *dialog() const { return m_dialog; }

private slots:
    void migratableReceived(const OApiMigratable::Status &status);
    void oapiCallFailed(const ApiError &error);
    void openMigrationWebpage();

private:
    NotificationBar *m_notificationBar;
    QSharedPointer<SettingStore> m_settingStore;
    QSharedPointer<GenericLinkHandler> m_linkHandler;
    QPointer<QJMigrationDialog> m_dialog;
};
