/*
 * Builds a notification with an empty icon and a translated text; for a database named Papers it
 * reads: Loading database for 'Papers'.
 */
#include "ui/notifications/LoadDataStoreNotification.h"

#include <QCoreApplication>

LoadDataStoreNotification::LoadDataStoreNotification(const QString &name)
    : Notification(
            QIcon(),
            QCoreApplication::translate("Notification", "Loading database for '%1'").arg(name),
            false)
{ }

LoadDataStoreNotification::~LoadDataStoreNotification() = default;

#include "moc_LoadDataStoreNotification.cpp"
