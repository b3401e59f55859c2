#pragma once

#include "data/DatabaseUpgrader.h"
#include "data/DocumentMapper.h"
#include "libCorvanta/Uuid.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A library database of an older schema in a temporary folder, built from a
// committed SQL fixture and given the document field columns as the loader
// gives them before an upgrade.
class UpgradeFixture
{
public:
    explicit UpgradeFixture(const QString &name)
        : m_key(Corvanta::Uuid::createUuid())
    {
        QFile fixture(QString::fromLocal8Bit(qgetenv("CORVANTA_SOURCE_DIR"))
                      + QStringLiteral("/tests/fixtures/") + name);
        if (!fixture.open(QIODevice::ReadOnly))
            return;
        db = SqliteDatabase::create(path(), SqliteDatabase::ReadWrite | SqliteDatabase::Create,
                                    &m_key);
        if (!SqliteUtils::importSql(db, QString::fromUtf8(fixture.readAll()))) {
            db.reset();
            return;
        }
        DocumentMapper::populateDocumentsTable(db);
        db->commitAutoTransaction();
    }

    bool isValid() const { return db && db->isReallyOpen(); }
    QString path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }
    const SqlDatabaseKey &key() const { return m_key; }

    // The standard steps above from up to to, in one transaction.
    void upgrade(int from, int to) const
    {
        SqlTransaction transaction(db);
        DatabaseUpgrader().upgradeSchema(db, from, to);
    }

    // Statements separated by ";" (none may hold one in a text).
    bool exec(const QString &sql) const
    {
        const QStringList statements = sql.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &statement : statements) {
            if (!SqliteUtils::exec(db, statement))
                return false;
        }
        db->commitAutoTransaction();
        return true;
    }

    // Every row of the query, its columns joined by ":", the rows by ",";
    // NULL reads "NULL".
    QString rows(const QString &sql) const
    {
        SqliteQuery query(db);
        if (!query.exec(sql))
            return QStringLiteral("<failed: %1>").arg(db->errorText());
        QStringList rows;
        while (query.next()) {
            QStringList columns;
            for (int column = 0; column < query.columnCount(); ++column) {
                const QVariant value = query.value(column);
                columns.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
            }
            rows.append(columns.join(QLatin1Char(':')));
        }
        return rows.join(QLatin1Char(','));
    }

    bool hasColumn(const QString &table, const QString &column) const
    {
        SqliteQuery query(db);
        if (!query.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)))
            return false;
        return SqliteUtils::columnIndex(&query, column) >= 0;
    }

    SqliteDatabase::Pointer db;

private:
    QTemporaryDir m_dir;
    SqlDatabaseKey m_key;
};
