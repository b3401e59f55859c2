#pragma once

#include <QString>

class Account;
class DataStore;

// The folder of one library's files that live outside its database (search
// indexes, full-text cache, backups), below the application's data location.
// Its name is kept in the library's own settings, so it travels with the
// database; it is drawn once per library and a folder of the older naming
// scheme is moved to the current one.
class ProfileDataDir
{
public:
    explicit ProfileDataDir(DataStore *store);

    QString dirPath() const { return m_dirPath; }
    QString filePath(const QString &name) const;
    // Relative paths are taken below the folder.
    bool mkpath(const QString &path);

    // Server, "/", profile uuid (or "profile"), "-" and four random hex digits.
    static QString newSubPathForAccount(const Account &account);
    static bool isOlderSchemeSubPath(const QString &subPath);

private:
    QString m_subPath;
    QString m_dirPath;
};
