#include "data/NotificationTemplateMap.h"

#include <QObject>

NotificationTemplateMap::NotificationTemplateMap()
{
    m_templates.insert(
            RemoteEnums::NoConnectionToCreateGroupsMessage,
            NotificationTemplate(QObject::tr("Please connect to the Internet to create Groups."),
                                 QString()));
}

void NotificationTemplateMap::insert(RemoteEnums::RemoteMessageId id,
                                     const NotificationTemplate &notificationTemplate)
{
    m_templates.insert(id, notificationTemplate);
}

NotificationTemplateMap::NotificationTemplate
NotificationTemplateMap::value(RemoteEnums::RemoteMessageId id) const
{
    return m_templates.value(id);
}

bool NotificationTemplateMap::contains(RemoteEnums::RemoteMessageId id) const
{
    return m_templates.contains(id);
}
