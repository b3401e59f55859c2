#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QObject>
#include <QString>

class DatabaseSettingStore;

// The signed-in user's identity and refresh token, kept apart from every
// library in the encrypted "Settings.sqlite" of the data location.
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

    static QString databasePath();

private:
    void openOrCreateDatabase();

    DatabaseSettingStore *m_store = nullptr;
    SqliteDatabase::Pointer m_database;
};
