#include "ui/groups/GroupRemoveWidget.h"
#include "ui_GroupRemoveWidget.h"

#include "data/Group.h"
#include "services/groups/GroupService.h"
#include "shared/system/DesktopServices.h"
#include "shared/utils/CorvantaUrl.h"

GroupRemoveWidget::GroupRemoveWidget(const RemoteGroup &group, EventLog *log, QWidget *parent)
    : GroupBaseWidget(log, parent)
    , m_ui(new Ui::GroupRemoveWidget)
{
    setGroup(group);
    m_ui->setupUi(this);
    connect(m_ui->cancel, &QPushButton::clicked, this, &GroupRemoveWidget::onCancelButtonClicked,
            Qt::QueuedConnection);
    connect(m_ui->remove, &QPushButton::clicked, this, &GroupRemoveWidget::onRemoveButtonClicked,
            Qt::QueuedConnection);
    connect(m_ui->transfer, &QPushButton::clicked, this,
            &GroupRemoveWidget::onTransferButtonClicked, Qt::QueuedConnection);
    connect(m_ui->gotoDelete, &QPushButton::clicked, this,
            &GroupRemoveWidget::onGotoDeleteButtonClicked, Qt::QueuedConnection);

    updateMessageOnGroupOwnership(OApiUserRoleList());

    const GroupService::Pointer service = GroupService::instance();
    m_membersConnection = connect(service.data(), &GroupService::getMembersForGroupSucceeded, this,
                                  &GroupRemoveWidget::updateMessageOnGroupOwnership,
                                  Qt::QueuedConnection);
    service->getMembers(group);
}

GroupRemoveWidget::~GroupRemoveWidget()
{
    disconnect(m_membersConnection);
    detach();
    delete m_ui;
}

void GroupRemoveWidget::updateMessageOnGroupOwnership(const OApiUserRoleList &)
{
    disconnect(m_membersConnection);
    m_ui->stackedWidget->setCurrentWidget(m_ui->page1);

    // Without a group there is neither a name nor a role: the neutral texts
    // of leaving, naming no group.
    const Group::Role role = m_group.group ? m_group.group->role() : Group::NoRoleSet;
    const QString name = m_group.group ? m_group.group->name() : QString();
    QString question;
    QString explanation;
    QString action;
    if (role == Group::Owner) {
        question = tr("Are you sure you wish to delete %1?").arg(name);
        explanation = tr("This group will be permanently deleted for all members. This action "
                         "cannot be undone.");
        action = tr("Delete group");
    } else if (role == Group::Follower) {
        question = tr("Stop following %1?").arg(name);
        explanation = tr("Are you sure you wish to stop following this group?");
        action = tr("Stop following");
    } else {
        question = tr("Are you sure you wish to leave %1?").arg(name);
        explanation = tr("Are you sure you wish to leave this group?");
        action = tr("Leave group");
    }
    setWindowTitle(question);
    m_ui->labelTitle->setText(question);
    m_ui->labelConfirmRemoveGroup->setText(explanation);
    m_ui->remove->setText(action);
}

void GroupRemoveWidget::detach()
{
    disconnect(m_removedConnection);
    disconnect(m_removeFailedConnection);
}

void GroupRemoveWidget::onCancelButtonClicked()
{
    LogInteraction(QStringLiteral("onCancelButtonClicked"));
    emit finished(m_group.group);
}

void GroupRemoveWidget::onRemoveButtonClicked()
{
    LogInteraction(QStringLiteral("onRemoveButtonClicked"));
    m_ui->remove->setEnabled(false);
    const GroupService::Pointer service = GroupService::instance();
    // A second press before the reply must not leave two deliveries behind.
    detach();
    m_removedConnection = connect(service.data(), &GroupService::deleteGroupSucceeded, this,
                                  &GroupRemoveWidget::onGroupRemoveSuccess, Qt::QueuedConnection);
    m_removeFailedConnection
            = connect(service.data(), &GroupService::deleteGroupFailed, this,
                      &GroupRemoveWidget::onGroupRemoveFailure, Qt::QueuedConnection);
    service->deleteGroup(m_group);
}

void GroupRemoveWidget::onGroupRemoveSuccess()
{
    m_ui->remove->setEnabled(true);
    detach();
    emit finished(m_group.group);
}

void GroupRemoveWidget::onGroupRemoveFailure(const ApiError &error)
{
    QString message = error.friendlyMessage();
    if (message.isEmpty())
        message = error.errorMessage();
    if (message.isEmpty()) {
        message = m_group.group
                ? tr("Unknown issue when removing group: %1, the group has not been removed.")
                          .arg(m_group.group->name())
                : tr("Unknown issue while removing group, the group has not been removed.");
    }
    showFailureBox(QStringLiteral("Remove Group Failed"), message, QMessageBox::Close, nullptr);
    detach();
    m_ui->remove->setEnabled(true);
}

void GroupRemoveWidget::onTransferButtonClicked()
{
    LogInteraction(QStringLiteral("onTransferButtonClicked"));
    emit finished(m_group.group);
    DesktopServices::openUrl(
            CorvantaUrl(QStringLiteral("corvanta://group/%1/members").arg(m_group.remoteUuid))
                    .toUrl());
}

void GroupRemoveWidget::onGotoDeleteButtonClicked()
{
    LogInteraction(QStringLiteral("onGotoDeleteButtonClicked"));
    updateMessageOnGroupOwnership(OApiUserRoleList());
}

#include "moc_GroupRemoveWidget.cpp"
