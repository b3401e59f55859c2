#pragma once

#include "openapi/OApiUserRoleList.h"
#include "remote/ApiError.h"
#include "ui/groups/GroupBaseWidget.h"

namespace Ui {
class GroupRemoveWidget;
}

// Asks the user to confirm that a group leaves their collections and then
// removes it on the server: the owner deletes it, a follower stops
// following it, anyone else leaves it.
class GroupRemoveWidget : public GroupBaseWidget
{
    Q_OBJECT

public:
    GroupRemoveWidget(const RemoteGroup &group, EventLog *log, QWidget *parent = nullptr);
    ~GroupRemoveWidget() override;

    // Shows the confirmation texts for the user's role in the group; only
    // the first member list that arrives is taken.
    void updateMessageOnGroupOwnership(const OApiUserRoleList &members);
    // Drops the connections that wait for the removal's reply.
    void detach();

private slots:
    void onCancelButtonClicked();
    void onRemoveButtonClicked();
    void onGroupRemoveSuccess();
    void onGroupRemoveFailure(const ApiError &error);
    void onTransferButtonClicked();
    void onGotoDeleteButtonClicked();

private:
    Ui::GroupRemoveWidget *m_ui;
    QMetaObject::Connection m_membersConnection;
    QMetaObject::Connection m_removedConnection;
    QMetaObject::Connection m_removeFailedConnection;
};
