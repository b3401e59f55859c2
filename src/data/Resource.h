#pragma once

#include <QPixmap>
#include <QString>

#include "remote/RemoteEnums.h"

// A picture the web service hands out for its messages, kept in the
// library's Resources table.
struct Resource
{
    QString m_id;
    RemoteEnums::RemoteResourceType m_type = RemoteEnums::UnknownType;
    QPixmap m_icon;
};
