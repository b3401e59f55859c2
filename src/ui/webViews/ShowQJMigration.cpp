#include "ui/webViews/ShowQJMigration.h"

#include <QIcon>

#include "remote/ApiError.h"
#include "services/profile/IProfileService.h"
#include "shared/settings/SettingStore.h"
#include "data/GenericLinkHandler.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/webViews/QJMigrationDialog.h"
#include "ui/webViews/WebViewQJMigration.h"

ShowQJMigration::ShowQJMigration(NotificationBar *bar, const QSharedPointer<SettingStore> &store,
                                 const QSharedPointer<GenericLinkHandler> &linkHandler)
    : m_notificationBar(bar)
    , m_settingStore(store)
    , m_linkHandler(linkHandler)
{
    qRegisterMetaType<OApiMigratable::Status>("OApiMigratable::Status");
    if (const IProfileService::Pointer profiles = IProfileService::instance()) {
        connect(profiles.data(), &IProfileService::gotMigrationStatus, this,
                &ShowQJMigration::migratableReceived, Qt::QueuedConnection);
        connect(profiles.data(), &IProfileService::gotMigrationFailure, this,
                &ShowQJMigration::oapiCallFailed, Qt::QueuedConnection);
    }
}

ShowQJMigration::~ShowQJMigration()
{
    delete m_dialog;
}

void ShowQJMigration::start()
{
    if (m_settingStore->value(QStringLiteral("CorvantaWeb/QJAccount"), QVariant()).toBool())
        return;
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        profiles->getMigrationStatus();
}

void ShowQJMigration::migratableReceived(const OApiMigratable::Status &status)
{
    switch (status) {
    case OApiMigratable::Optional:
    case OApiMigratable::Required: {
        auto notice = Notification::Pointer::create(QIcon(), QString(), false);
        notice->setText(QStringLiteral("<p style=\"color: white;\">%1</p>")
                                .arg(tr("We are changing the way we authenticate Corvanta "
                                        "accounts. Please enter your password to authenticate "
                                        "your account.")));
        notice->setCloseActionText(tr("Authenticate Account"));
        notice->setBackgroundColor(Notification::Blue);
        connect(notice.data(), &Notification::closed, this, &ShowQJMigration::openMigrationWebpage,
                Qt::QueuedConnection);
        m_notificationBar->addNotification(notice);
        break;
    }
    case OApiMigratable::Migrated:
        m_settingStore->setValue(QStringLiteral("CorvantaWeb/QJAccount"), true);
        break;
    case OApiMigratable::Not:
        break;
    }
}

void ShowQJMigration::oapiCallFailed(const ApiError &error)
{
    // The next start asks again.
    Q_UNUSED(error)
}

void ShowQJMigration::openMigrationWebpage()
{
    QWidget *parent = m_notificationBar ? m_notificationBar->parentWidget() : nullptr;
    // Only the last dialog is kept; an earlier one goes when replaced.
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = new QJMigrationDialog(m_settingStore, parent);
    if (m_linkHandler)
        m_dialog->webView()->addLinkHandler(m_linkHandler.data());
    m_dialog->exec();
}

#include "moc_ShowQJMigration.cpp"
