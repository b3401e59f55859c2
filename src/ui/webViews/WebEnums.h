#pragma once

#include <QObject>

// Values shared by the web-backed panels and the collection header.
class WebEnums
{
    Q_GADGET

public:
    // Why the collection header's settings area is open.
    enum GroupSettingsAction {
        NoGroupSettingsAction = 0,
        EditGroupSettings = 1,
        RemoveGroup = 2,
        CreateGroup = 3
    };
    Q_ENUM(GroupSettingsAction)
};
