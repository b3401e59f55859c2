#pragma once

#include <QRegularExpression>
#include <QStringList>

#include "data/CorvantaWebProfile.h"
#include "remote/ApiError.h"
#include "shared/eventloop/MetaObjectConnectionList.h"
#include "ui/groups/GroupBaseWidget.h"

namespace Ui {
class GroupCreateWidget;
}

// Creates a private group on the web service in two steps: naming the group,
// then inviting people to it by e-mail address.
class GroupCreateWidget : public GroupBaseWidget
{
    Q_OBJECT

public:
    GroupCreateWidget(EventLog *log, QWidget *parent = nullptr);
    ~GroupCreateWidget() override;

    void setDefaults();
    static bool isValidGroupName(const QString &name);
    // The pieces of the address field between ";", trimmed, empty ones dropped.
    static QStringList splitAddresses(const QString &text);
    // Whether an entry holds an e-mail address somewhere in it.
    static bool holdsAddress(const QString &entry);

private slots:
    void onCancelButtonClicked();
    void onCreateButtonClicked();
    void onGroupNameChanged(const QString &text);
    void onGroupCreateSuccess(const RemoteGroup &remoteGroup);
    void onGroupCreateFailure(const ApiError &error);
    void onGroupInviteSuccess();
    void onGroupInviteFailure(const ApiError &error);
    void onGotSelfProfile(const CorvantaWebProfile::Pointer &profile);
    void onGotSelfProfileFailed(const ApiError &error);
    void onSkipButtonClicked();
    void onInvitePeopleClicked();
    void onInvitePeopleChanged(const QString &text);

private:
    static const QRegularExpression regExpEmailFilter;

    Ui::GroupCreateWidget *m_ui;
    MetaObjectConnectionList m_createConnections;
    MetaObjectConnectionList m_inviteConnections;
};
