#pragma once

#include "common/SourceTree.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/DatabaseUpgrader.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A library database of an old schema version, built from a committed SQL
// fixture (tests/fixtures/<name>.sql) in a temporary folder, encrypted with
// the key of its own account and opened the way the loader opens it.
class UpgradeFixtureDatabase
{
public:
    explicit UpgradeFixtureDatabase(const QString &name = QStringLiteral("library-v4"))
    {
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(m_account.profileUuid()));
        {
            SqliteDatabase::Pointer plain = SqliteDatabase::create(
                    path(), SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key);
            m_imported = plain->isReallyOpen() && SqliteUtils::importSql(plain, script(name));
            plain->commitAutoTransaction();
            plain->close();
        }
        if (m_imported)
            db = LocalDatabaseHandler::loadDatabase(m_dir.path(), m_account,
                                                    QStringLiteral("library"),
                                                    DatabaseLoaderImpl::schemaPaths(), nullptr);
    }

    static QString fixturePath(const QString &name)
    {
        return sourceTreePath(QStringLiteral("tests/fixtures/") + name + QStringLiteral(".sql"));
    }

    static QString script(const QString &name)
    {
        QFile file(fixturePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // True once the fixture ran without error and the database is open.
    bool isValid() const { return m_imported && db && db->isReallyOpen(); }

    // Runs the standard upgrade steps of the versions in (from, to].
    void upgrade(int from, int to) const { DatabaseUpgrader().upgradeSchema(db, from, to); }

    QString path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }
    QString folder() const { return m_dir.path(); }
    const Account &account() const { return m_account; }

    bool exec(const QString &sql) const { return SqliteUtils::exec(db, sql); }
    QVariant one(const QString &sql) const { return SqliteUtils::queryResultOneData(db, sql); }
    int count(const QString &table) const { return SqliteUtils::countRows(db, table); }
    bool hasTable(const QString &table) const { return SqliteUtils::containsTable(db, table); }
    // The column names of a table, in their order.
    QStringList columns(const QString &table) const
    {
        QStringList names;
        SqliteQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            while (query.next())
                names.append(query.value(1).toString());
        }
        return names;
    }
    // The first column of every row of a statement, as text.
    QStringList strings(const QString &sql) const { return strings(db, sql); }
    static QStringList strings(SqliteDatabase::Pointer db, const QString &sql)
    {
        QStringList values;
        SqliteQuery query(db);
        if (query.exec(sql)) {
            while (query.next())
                values.append(query.value(0).toString());
        }
        return values;
    }

    SqliteDatabase::Pointer db;

private:
    QTemporaryDir m_dir;
    Account m_account;
    bool m_imported = false;
};
