#pragma once

#include <QString>

// A group's identity on the web service. So far the markers of identifiers
// the server has not given yet.
class RemoteGroup
{
public:
    static const QString UnsetGroupUuid;
    static const QString UnsetUserUuid;
};
