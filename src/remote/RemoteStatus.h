#pragma once

#include <QString>

#include "remote/RemoteEnums.h"

// One status entry the server sends for a group: its kind and the message
// to show for it with the name of the message's icon.
class RemoteStatus
{
public:
    RemoteStatus() = default;
    RemoteStatus(RemoteEnums::RemoteStatus status, const QString &message, const QString &iconName)
        : m_status(status)
        , m_message(message)
        , m_iconName(iconName)
    { }

    RemoteEnums::RemoteStatus status() const { return m_status; }
    QString message() const { return m_message; }
    QString iconName() const { return m_iconName; }

private:
    RemoteEnums::RemoteStatus m_status = RemoteEnums::UnknownStatus;
    QString m_message;
    QString m_iconName;
};
