#pragma once

#include "shared/settings/Settings.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QObject>
#include <QString>

class DatabaseSettingStore;

// The signed-in user's identity and refresh token, and the program's other
// secrets (proxy password, API keys), kept apart from every library in the
// encrypted "Settings.sqlite" of the data location. A change the file cannot
// take (it is locked or unreadable) is logged and kept pending: retried at
// the next sync, and a pending removal (a sign-out) is remembered on disk and
// carried out at the next start before anything is read.
class DatabaseSettingStoreEncrypted : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseSettingStoreEncrypted(QObject *parent = nullptr);
    ~DatabaseSettingStoreEncrypted() override;

    QString readUserUuid() const;
    QString readEmail() const;
    QString readRefreshToken() const;
    void writeUserUuid(const QString &uuid);
    void writeEmail(const QString &email);
    void writeRefreshToken(const QString &token);
    void deleteAllFromDatabase();

    // Any secret setting, stored under its key name; invalid when absent.
    QVariant readSecret(Settings::Key key) const;
    void writeSecret(Settings::Key key, const QString &value);
    void removeSecret(Settings::Key key);

    // Writes pending changes, opening the file again when it could not be
    // opened before. True when nothing is left pending.
    bool sync();

    static QString databasePath();
    // Removals that could not reach the file yet, one key name a line; no
    // secret is ever written here.
    static QString pendingRemovalsPath();

private:
    void openOrCreateDatabase();
    SqliteDatabase::Pointer openDatabase(bool replaceUnreadable);
    void applyPendingRemovals();
    void savePendingRemovals();

    DatabaseSettingStore *m_store = nullptr;
    SqliteDatabase::Pointer m_database;
};
