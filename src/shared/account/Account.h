#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUrl>

class Settings;

// The signed-in account on the web service (profile uuid, e-mail, server),
// and the file-name stem of its library database derived from it.
class Account
{
public:
    // What a user signs in with.
    struct Credentials
    {
        QString email;
        QString password;

        bool operator==(const Credentials &other) const
        {
            return email == other.email && password == other.password;
        }
        bool operator!=(const Credentials &other) const { return !(*this == other); }
    };

    Account();
    Account(const QString &email, const QString &serverHost);
    Account(const QString &email, const QUrl &serverUrl);

    static Account accountFromUserUuidServer(const QString &profileUuid, const QString &serverHost);
    // The current account: the run-only e-mail and uuid when an e-mail was
    // given for this run, else those of the encrypted credential store.
    static Account fromSettings();

    void init(const QString &serverHost);

    QString profileUuid() const { return m_profileUuid; }
    void setProfileUuid(const QString &uuid) { m_profileUuid = uuid; }
    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }

    void setServer(const QString &host);
    QString server() const;
    QString serverUrl() const;
    QString scheme() const;
    QString oapi2ServerUrl() const;
    // The server the setting (a Settings::Key) names, as urlFromHostSetting
    // reads it; the reference is the account whose settings they are.
    static QString serverFromSettings(int key, const QUrl &reference);
    // The server a host setting's value names: "https" and the host (a
    // "host:port" keeps its port). Only an "http" URL of a loopback host
    // with a port (a local stand-in of the service) keeps its scheme; plain
    // HTTP to any other host is never used.
    static QUrl urlFromHostSetting(const QString &value);

    QString toString() const;
    QByteArray uniqueIdentifier() const;
    bool isSameAs(const Account &other) const;
    bool operator==(const Account &other) const { return isSameAs(other); }
    bool isLiveAccount() const;

    // "email@host" while a library file of that older form exists in the
    // data location, else "uuid@host".
    QString databaseKey() const;
    QString obsoleteDatabaseKey() const;
    QString newDatabaseKey() const;
    static bool isNewFormatDatabaseKey(const QString &fileName);
    static bool isNewFormatMonitorDatabaseKey(const QString &fileName);

    static void setEmailSession(const QString &email);
    static void setProfileUuidSession(const QString &uuid);
    static QString emailSession();
    static QString profileUuidSession();
    static void deleteSession();
    static void deleteCredentialsFromSettings(Settings *settings);

    static QString devServer();
    static QString defaultServer();

private:
    static QString m_emailSession;
    static QString m_profileUuidSession;

    QString m_profileUuid;
    QString m_email;
    QUrl m_serverUrl;
};

Q_DECLARE_METATYPE(Account)
Q_DECLARE_METATYPE(Account::Credentials)
