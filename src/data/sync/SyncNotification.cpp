#include "data/sync/SyncNotification.h"

SyncNotification::SyncNotification(MessageType type, const QString &summary, const QString &details,
                                   Severity severity, ApiProvider provider)
    : Notification(QIcon(), summary, false)
    , m_apiProvider(provider)
{
    init(type, summary, details, severity);
}

void SyncNotification::init(MessageType type, const QString &summary, const QString &details,
                            Severity severity)
{
    setText(summary);
    m_type = type;
    m_details = details;
    m_severity = severity;
    if (m_helpSummary.isEmpty())
        m_helpSummary = summary;
    if (m_helpDetails.isEmpty())
        m_helpDetails = details;

    if (type == ConnectionSettings)
        addAction(ConnectionSettingsAction, tr("Connection Settings"));
    else if (type == WrongLogin)
        addAction(ChangeAccountSettingsAction, tr("Change Account Settings"));
    if (severity != Info)
        addAction(GetHelpAction, tr("Get Help"));
}

void SyncNotification::trigger(int id)
{
    switch (id) {
    case GetHelpAction:
        emit showHelp(m_helpSummary, m_helpDetails);
        break;
    case ConnectionSettingsAction:
        emit showConnectionSettings();
        break;
    case ChangeAccountSettingsAction:
        emit showSignIn();
        break;
    default:
        break;
    }
    Notification::trigger(id);
}
