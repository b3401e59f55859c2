/*
 * Keeps message templates by id in each map object, while the icons live in one table shared by
 * the process. The constructor supplies one template, and insert() adds others or replaces them.
 */
#include "data/NotificationTemplateMap.h"

#include <QObject>
#include <QPixmap>

#include "data/Resource.h"

namespace {

// Built empty on first use, so icon() gives a null pixmap until setMessagesResources() has run.
QHash<QString, Resource> &messagesResources()
{
    static QHash<QString, Resource> resources;
    return resources;
}

} // namespace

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

QPixmap NotificationTemplateMap::icon(const QString &name)
{
    return messagesResources().value(name).m_icon;
}

void NotificationTemplateMap::setMessagesResources(const QHash<QString, Resource> &resources)
{
    // Replaces the whole table rather than merging: an icon missing from the new one is no longer
    // found.
    messagesResources() = resources;
}
