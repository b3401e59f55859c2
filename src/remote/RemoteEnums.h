#pragma once

#include <QObject>

// The vocabulary of library objects on the web service; the registered
// enumerations print and parse by their key names.
class RemoteEnums : public QObject
{
    Q_OBJECT

public:
    enum RemoteGroupType { PersonalGroupType = 0, SharedGroupType = 1, ExternalGroupType = 2 };
    Q_ENUM(RemoteGroupType)

    enum RemoteMemberType {
        AdministratorMember = 0,
        NormalMember = 1,
        InvitedMember = 2,
        InvitedNonMember = 3,
        KickedMember = 4
    };
    Q_ENUM(RemoteMemberType)

    enum RemoteStatusType {
        ObjectUnchanged = 0,
        ObjectCreated = 1,
        ObjectModified = 2,
        ObjectRemoved = 3
    };
    Q_ENUM(RemoteStatusType)

    enum RemoteMessageType { TextType = 0, UrlType = 1 };
    Q_ENUM(RemoteMessageType)

    enum RemoteResourceType { ImageType = 0, UnknownType = 1 };
    Q_ENUM(RemoteResourceType)

    enum RemoteStatus {
        NotInitializedStatus = 0,
        FrozenStatus = 1,
        SpaceWarningStatus = 2,
        UnknownStatus = 3
    };
    Q_ENUM(RemoteStatus)

    enum RemoteActions {
        ShowMessage = 0,
        ShowWebpage = 1,
        ShowSignUpForm = 2,
        EnableRecommendations = 3,
        EnableWhatsNew = 4,
        UnknownAction = 5
    };
    Q_ENUM(RemoteActions)

    // Prepared messages that the notification templates are keyed by.
    enum RemoteMessageId { NoConnectionToCreateGroupsMessage = 0 };
};
