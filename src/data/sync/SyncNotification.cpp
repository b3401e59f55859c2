/*
 * Turns a sync failure or a ready-made message into a notification with display text, help text
 * and action buttons. Both constructors end in init(), the error one by way of initFromApiError(),
 * which picks the wording and the message type from the kind of error. The type and severity then
 * decide the buttons, and trigger() maps a pressed button to a signal. The help texts are kept
 * apart from the shown text, because they go out with the showHelp signal.
 */
#include "data/sync/SyncNotification.h"

#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

SyncNotification::SyncNotification(const SyncError &error, ApiProvider provider)
    : Notification(QIcon(), QString(), false)
    , m_error(error)
    , m_apiProvider(provider)
{
    // An error without an API part is wrapped as an UnknownError carrying its own text, so both
    // cases share one path for the wording.
    if (error.apiError().hasValue())
        initFromApiError(error.apiError().value());
    else
        initFromApiError(ApiError(ApiError::UnknownError, error.toString()));
}

// m_error stays empty here, so showHelp carries no error for these notifications.
SyncNotification::SyncNotification(MessageType type, const QString &summary, const QString &details,
                                   Severity severity, ApiProvider provider)
    : Notification(QIcon(), summary, false)
    , m_apiProvider(provider)
{
    init(type, summary, details, severity);
}

QString SyncNotification::webServiceHost()
{
    return Account(QString(), Settings::global()->value(Settings::CorvantaWeb_Server).toString())
            .server();
}

void SyncNotification::initFromApiError(const ApiError &error)
{
    const NetworkError network = error.networkError();
    QString details = error.errorMessage();
    // Without a server message the network text stands in: "Service Unavailable" with status 503
    // becomes "Service Unavailable (503)", and a status of 0 adds nothing.
    if (details.isEmpty()) {
        details = network.errorString();
        if (network.httpStatus() != 0)
            details += QStringLiteral(" (%1)").arg(network.httpStatus());
    }

    const QString host = webServiceHost();
    const QString provider = m_apiProvider == ZoteroProvider ? QStringLiteral("Zotero") : host;
    // The bar shows the text as rich text: what the server said must stay text.
    const auto fill = [&](const QString &text) {
        // The two-argument arg() fills both places in one pass, so a "%1" inside the details is
        // not replaced in turn.
        return text.arg(provider.toHtmlEscaped(), details.toHtmlEscaped());
    };

    QString summary;
    QString shortText;
    MessageType type = Unknown;
    const bool friendly = !error.friendlyMessage().isEmpty();
    // The first match wins. A friendly message comes before all kinds, keeps the type Unknown and
    // leaves shortText empty, so init() uses the summary as the help summary.
    if (friendly) {
        summary = error.friendlyMessage().toHtmlEscaped();
    } else if (network.isConnectionError()) {
        summary = fill(tr("There was a problem connecting to %1 to sync your library: %2"));
        shortText = tr("There was a problem connecting to ") + host + tr(" to sync your library.");
        type = ConnectionSettings;
    } else if (error.errorType() == ApiError::AuthFailed || network.isAuthError()) {
        if (m_apiProvider == ZoteroProvider)
            summary = tr("Corvanta Dorazer was unable to connect with your account at Zotero. "
                         "Please check the permissions / reconnect.");
        else
            summary = tr("Corvanta Dorazer was unable to connect with your account at ")
                    + host.toHtmlEscaped() + tr(". Please check your username and password.");
        shortText = tr("There was a problem logging in to your account at %1").arg(provider);
        type = WrongLogin;
    } else if (network.isApiClientError()) {
        summary = fill(tr("Sorry, there was a problem syncing your %1 library: %2"));
        shortText = tr("There was a problem syncing your library.");
    } else if (network.isApiServerError()) {
        summary = fill(tr("Sorry, we had a problem syncing your %1 library: %2"));
        shortText = tr("Corvanta's services had a problem while syncing your library.");
    } else {
        summary = fill(tr("Sorry, there was a problem syncing your %1 library: %2"));
        shortText = tr("There was a problem syncing your library.");
    }

    QString helpDetails = details;
    if (!error.traceId().isEmpty()) {
        const QString errorId = QStringLiteral(". Error ID: %1").arg(error.traceId());
        helpDetails += errorId;
        // The ID is added to the help details in both cases, but a friendly summary is shown
        // without it.
        if (!friendly)
            summary += errorId.toHtmlEscaped();
    }

    // The help texts must be set before init(), which fills in just those still empty.
    m_helpSummary = shortText;
    m_helpDetails = helpDetails;
    init(type, summary.simplified(), error.errorMessage(), UserWarning);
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
    // An Info notification gets no help button.
    if (severity != Info)
        addAction(GetHelpAction, tr("Get Help"));
}

void SyncNotification::trigger(int id)
{
    switch (id) {
    case GetHelpAction:
        emit showHelp(m_helpSummary, m_helpDetails, m_error);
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
    // Ids not handled above still reach the base class.
    Notification::trigger(id);
}

#include "moc_SyncNotification.cpp"
