#include "ui/groups/GroupCreateWidget.h"
#include "ui_GroupCreateWidget.h"

#include "data/Group.h"
#include "openapi/OApiGroup.h"
#include "remote/OpenApiConversionUtils.h"
#include "services/groups/GroupService.h"
#include "services/profile/IProfileService.h"

// A search, not a whole match: an entry with text around an address passes.
const QRegularExpression GroupCreateWidget::regExpEmailFilter(
        QStringLiteral("[^@\\s.\"'()\\[\\]{}\\\\/,:;]+@[^@\\s.\"'()\\[\\]{}\\\\/,:;]+"
                       "(\\.[^@\\s.\"'()\\[\\]{}\\\\/,:;]+)+"),
        QRegularExpression::CaseInsensitiveOption);

GroupCreateWidget::GroupCreateWidget(EventLog *log, QWidget *parent)
    : GroupBaseWidget(log, parent)
    , m_ui(new Ui::GroupCreateWidget)
{
    m_ui->setupUi(this);
    setDefaults();
    connect(m_ui->buttonCancel, &QPushButton::clicked, this,
            &GroupCreateWidget::onCancelButtonClicked, Qt::QueuedConnection);
    connect(m_ui->buttonCreate, &QPushButton::clicked, this,
            &GroupCreateWidget::onCreateButtonClicked, Qt::QueuedConnection);
    connect(m_ui->buttonInvite, &QPushButton::clicked, this,
            &GroupCreateWidget::onInvitePeopleClicked, Qt::QueuedConnection);
    connect(m_ui->buttonSkip, &QPushButton::clicked, this,
            &GroupCreateWidget::onSkipButtonClicked, Qt::QueuedConnection);
    connect(m_ui->lineEditGroupName, &QLineEdit::textChanged, this,
            &GroupCreateWidget::onGroupNameChanged, Qt::QueuedConnection);
    connect(m_ui->lineEditInvitePeople, &QLineEdit::textChanged, this,
            &GroupCreateWidget::onInvitePeopleChanged, Qt::QueuedConnection);
}

GroupCreateWidget::~GroupCreateWidget()
{
    m_createConnections.disconnectAll();
    m_inviteConnections.disconnectAll();
    delete m_ui;
}

void GroupCreateWidget::setDefaults()
{
    m_ui->buttonCreate->setEnabled(false);
    m_ui->lineEditGroupName->setText(QString());
    m_ui->stackedWidget->setCurrentWidget(m_ui->page1Create);
    m_ui->buttonInvite->setEnabled(false);
}

bool GroupCreateWidget::isValidGroupName(const QString &name)
{
    return name != QLatin1String("Invalid") && !name.isEmpty() && name.size() < 100;
}

QStringList GroupCreateWidget::splitAddresses(const QString &text)
{
    QStringList pieces;
    for (const QString &piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        pieces.append(piece.trimmed());
    return pieces;
}

bool GroupCreateWidget::holdsAddress(const QString &entry)
{
    return regExpEmailFilter.match(entry).hasMatch();
}

void GroupCreateWidget::onGroupNameChanged(const QString &text)
{
    LogInteraction(QStringLiteral("GroupNameChanged"));
    m_ui->buttonCreate->setEnabled(isValidGroupName(text));
}

void GroupCreateWidget::onCreateButtonClicked()
{
    LogInteraction(QStringLiteral("onCreateButtonClicked"));
    if (!isValidGroupName(m_ui->lineEditGroupName->text()))
        return;
    const IProfileService::Pointer profiles = IProfileService::instance();
    m_createConnections.append(connect(profiles.data(), &IProfileService::gotSelfProfileFailed,
                                       this, &GroupCreateWidget::onGotSelfProfileFailed,
                                       Qt::QueuedConnection));
    m_createConnections.append(connect(profiles.data(), &IProfileService::gotSelfProfile, this,
                                       &GroupCreateWidget::onGotSelfProfile,
                                       Qt::QueuedConnection));
    profiles->getSelfProfile();
    m_ui->buttonCreate->setEnabled(false);
}

void GroupCreateWidget::onGotSelfProfile(const CorvantaWebProfile::Pointer &profile)
{
    m_createConnections.disconnectAll();
    if (!profile) {
        ApiError error(ApiError::ServiceUnavailable, QString());
        error.setErrorMessage(tr("Unable to look up your User Profile, please check your "
                                 "connection settings."));
        onGotSelfProfileFailed(error);
        return;
    }
    const GroupService::Pointer service = GroupService::instance();
    m_createConnections.append(connect(service.data(), &GroupService::createGroupSucceeded, this,
                                       &GroupCreateWidget::onGroupCreateSuccess,
                                       Qt::QueuedConnection));
    m_createConnections.append(connect(service.data(), &GroupService::createGroupFailed, this,
                                       &GroupCreateWidget::onGroupCreateFailure,
                                       Qt::QueuedConnection));
    OApiGroup apiGroup;
    apiGroup.setName(m_ui->lineEditGroupName->text());
    apiGroup.setOwningProfileId(profile->id());
    apiGroup.setAccessLevel(QStringLiteral("private"));
    apiGroup.setRole(QStringLiteral("owner"));
    apiGroup.setId(RemoteGroup::UnsetGroupUuid);
    service->createGroup(OpenApiConversionUtils::convertOApiGroupToRemoteGroup(apiGroup, profile));
}

void GroupCreateWidget::onGotSelfProfileFailed(const ApiError &error)
{
    m_createConnections.disconnectAll();
    QString message = error.friendlyMessage();
    if (message.isEmpty())
        message = error.errorMessage();
    if (message.isEmpty()) {
        message = m_group.group ? tr("Unknown issue while creating group: %1")
                                          .arg(m_group.group->name())
                                : tr("Unknown issue while creating group");
    }
    showFailureBox(QStringLiteral("Create Group Failed"), message, QMessageBox::NoButton,
                   nullptr);
    m_ui->buttonCreate->setEnabled(true);
}

void GroupCreateWidget::onGroupCreateSuccess(const RemoteGroup &remoteGroup)
{
    m_ui->buttonCreate->setEnabled(true);
    m_createConnections.disconnectAll();
    m_ui->stackedWidget->setCurrentWidget(m_ui->page2Invite);
    setGroup(remoteGroup);
}

void GroupCreateWidget::onGroupCreateFailure(const ApiError &error)
{
    if (!error.errorMessage().isEmpty())
        showFailureBox(QStringLiteral("Create Group Failed"), error.errorMessage(),
                       QMessageBox::Close, this);
    m_createConnections.disconnectAll();
    m_ui->buttonCreate->setEnabled(true);
}

void GroupCreateWidget::onInvitePeopleChanged(const QString &text)
{
    LogInteraction(QStringLiteral("InvitePeopleChanged"));
    m_ui->buttonInvite->setEnabled(false);
    const QStringList pieces = splitAddresses(text);
    if (pieces.isEmpty())
        return;
    for (const QString &piece : pieces)
        if (!holdsAddress(piece))
            return;
    m_ui->buttonInvite->setEnabled(true);
}

void GroupCreateWidget::onInvitePeopleClicked()
{
    LogInteraction(QStringLiteral("InvitePeopleClicked"));
    const QStringList addresses = splitAddresses(m_ui->lineEditInvitePeople->text());
    if (addresses.isEmpty())
        return;
    for (const QString &address : addresses)
        if (!holdsAddress(address))
            return;
    const GroupService::Pointer service = GroupService::instance();
    m_inviteConnections.append(connect(service.data(), &GroupService::inviteMembersFailed, this,
                                       &GroupCreateWidget::onGroupInviteFailure,
                                       Qt::QueuedConnection));
    m_inviteConnections.append(connect(service.data(), &GroupService::inviteMembersSucceeded,
                                       this, &GroupCreateWidget::onGroupInviteSuccess,
                                       Qt::QueuedConnection));
    service->inviteMembers(m_group, addresses);
}

void GroupCreateWidget::onGroupInviteSuccess()
{
    m_inviteConnections.disconnectAll();
    emit finished(m_group.group);
}

void GroupCreateWidget::onGroupInviteFailure(const ApiError &error)
{
    m_inviteConnections.disconnectAll();
    if (!error.errorMessage().isEmpty())
        showFailureBox(QStringLiteral("Invite Members Failed"), error.errorMessage(),
                       QMessageBox::Close, this);
    emit finished(m_group.group);
}

void GroupCreateWidget::onSkipButtonClicked()
{
    LogInteraction(QStringLiteral("SkipButtonClicked"));
    emit finished(m_group.group);
}

void GroupCreateWidget::onCancelButtonClicked()
{
    LogInteraction(QStringLiteral("onCancelButtonClicked"));
    emit finished(nullptr);
}

#include "moc_GroupCreateWidget.cpp"
