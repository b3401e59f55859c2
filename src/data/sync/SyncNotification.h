#pragma once

#include <QSharedPointer>
#include <QString>

#include "data/sync/SyncError.h"
#include "shared/utils/Option.h"
#include "data/Notification.h"

// A notification about the sync or a web service: its kind decides the
// action buttons (account settings, connection settings, help), and it hands
// the user on to those through its signals when an action is triggered.
class SyncNotification : public Notification
{
    Q_OBJECT

public:
    enum MessageType { WrongLogin = 0, ConnectionSettings = 1, SyncConflict = 2, Unknown = 3 };
    Q_ENUM(MessageType)
    enum Severity { Unexpected = 0, UserWarning = 1, UserWarningNotFatal = 2, Info = 3 };
    Q_ENUM(Severity)
    enum ApiProvider { CorvantaProvider = 0, ZoteroProvider = 1 };
    Q_ENUM(ApiProvider)

    // Action ids.
    enum Action {
        ChangeAccountSettingsAction = 0,
        ConnectionSettingsAction = 1,
        GetHelpAction = 2
    };

    // Texts chosen from the kind of error; always a UserWarning.
    SyncNotification(const SyncError &error, ApiProvider provider);
    SyncNotification(MessageType type, const QString &summary, const QString &details,
                     Severity severity, ApiProvider provider);

    QString detailsText() const { return m_details; }
    Severity severity() const { return m_severity; }
    MessageType type() const { return m_type; }
    ApiProvider apiProvider() const { return m_apiProvider; }

    // The host name of the account's web service, for messages.
    static QString webServiceHost();

public slots:
    void trigger(int id) override;

signals:
    void showConnectionSettings();
    void showSignIn();
    void showHelp(QString summary, QString details, Option<SyncError> error);

private:
    void initFromApiError(const ApiError &error);
    void init(MessageType type, const QString &summary, const QString &details, Severity severity);

    MessageType m_type = Unknown;
    QString m_details;
    Severity m_severity = Unexpected;
    QString m_helpSummary;
    QString m_helpDetails;
    Option<SyncError> m_error;
    ApiProvider m_apiProvider;
};

Q_DECLARE_METATYPE(QSharedPointer<SyncNotification>)
Q_DECLARE_METATYPE(Option<SyncError>)
