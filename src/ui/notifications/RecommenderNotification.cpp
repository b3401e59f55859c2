/*
 * Sets up a notification with an empty icon and its close action labelled.
 */
#include "ui/notifications/RecommenderNotification.h"

RecommenderNotification::RecommenderNotification(const QString &text)
    : Notification(QIcon(), text, false)
{
    setCloseActionText(tr("Close"));
}

#include "moc_RecommenderNotification.cpp"
