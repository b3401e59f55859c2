#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include "remote/RemoteEnums.h"

class QPixmap;
struct Resource;

// The prepared messages a library shows for server states, by message id.
class NotificationTemplateMap
{
public:
    struct NotificationTemplate
    {
        NotificationTemplate() = default;
        NotificationTemplate(const QString &text, const QString &iconName)
            : m_text(text)
            , m_iconName(iconName)
        { }

        QString m_text; // may hold links
        QString m_iconName;
        QColor m_color; // invalid when not given
        bool m_dismissWhenSync = false;
    };

    NotificationTemplateMap();

    void insert(RemoteEnums::RemoteMessageId id, const NotificationTemplate &notificationTemplate);
    // An empty template when there is none for the id.
    NotificationTemplate value(RemoteEnums::RemoteMessageId id) const;
    bool contains(RemoteEnums::RemoteMessageId id) const;

    // The icon of the message resource with that id; null when there is none.
    static QPixmap icon(const QString &name);
    // One table for the whole process, set when the synced library opens.
    static void setMessagesResources(const QHash<QString, Resource> &resources);

private:
    QHash<RemoteEnums::RemoteMessageId, NotificationTemplate> m_templates;
};
