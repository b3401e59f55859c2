/*
 * Runs statements through the base class and, when a prepare or an execution fails, logs a report
 * and tells the owner. One flag keeps the outcome of the latest of these calls; the reason is not
 * kept but read from the connection when asked for. So errorType() and errorReport() must be
 * called before something else runs on that connection. With the index check switched on, exec()
 * looks at the query plan first.
 */
#include "SqlQuery.h"

#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDebug>
#include <QObject>
#include <QRegExp>
#include <QRegularExpression>

bool SqlQuery::m_debugSetup = false;
bool SqlQuery::m_checkForIndexUsage = false;

SqlQuery::SqlQuery(SqliteDatabase::Pointer database, SqlErrorHandler *handler)
    : SqliteQuery(std::move(database))
    , m_errorHandler(handler)
{
    // The first query made reads the environment for the whole process; a later change has no
    // effect. A value that is not empty switches the check on, even 0.
    if (!m_debugSetup) {
        m_checkForIndexUsage = !qEnvironmentVariableIsEmpty("CORVANTA_CHECK_INDEX_USAGE");
        m_debugSetup = true;
    }
}

SqlQuery::~SqlQuery() = default;

bool SqlQuery::prepare(const QString &sql)
{
    // Set before handleError() runs: the handler gets this query and may ask errorType(), which
    // answers NoError while the flag is false.
    m_hadError = !SqliteQuery::prepare(sql);
    if (m_hadError)
        handleError();
    return !m_hadError;
}

bool SqlQuery::exec()
{
    m_lastIndexUsage.reset();
    // Examined before the execution, because the plan is a statement on the same connection and
    // would replace the error text that a failure of the real one leaves.
    if (m_checkForIndexUsage)
        checkForIndexUsage(currentQuery());
    m_hadError = !SqliteQuery::exec();
    if (m_hadError)
        handleError();
    return !m_hadError;
}

SqlQuery::ErrorType SqlQuery::errorType() const
{
    if (!m_hadError)
        return NoError;
    // SQLite's message text decides, and the first match wins: "UNIQUE constraint failed:
    // books.id" gives ConstraintError. A text that fits no test ends as UnknownError.
    const QString message = database()->errorText();
    if (message.contains(QLatin1String("constraint failed")))
        return ConstraintError;
    if (message.contains(QLatin1String("unable to open database file")))
        return AlreadyOpenError;
    if (message.contains(QLatin1String("disk I/O error")))
        return DiskWriteError;
    if (message.contains(QLatin1String("database is locked")))
        return AlreadyOpenError;
    if (message.contains(QLatin1String("attempt to write a readonly database")))
        return ReadOnlyError;
    if (message.contains(QLatin1String("database disk image is malformed")))
        return CorruptError;
    if (message.contains(QLatin1String("database or disk is full")))
        return DiskFullError;
    if (message.contains(QLatin1String("syntax error")))
        return SyntaxError;
    if (message.contains(QLatin1String("no such table")) || message.contains(QLatin1String("no such column")))
        return MissingTableOrColumnError;
    if (QRegExp(QStringLiteral("table .* already exists")).indexIn(message) >= 0)
        return AlreadyExistsError;
    return UnknownError;
}

QString SqlQuery::errorString(ErrorType type)
{
    switch (type) {
    case NoError:
        return QObject::tr("No error.");
    case SyntaxError:
        return QObject::tr("There was a syntax error in the database query.");
    case ReadOnlyError:
        return QObject::tr("The database file is read-only.");
    case AlreadyOpenError:
        return QObject::tr("The database is already open in another program.");
    case CorruptError:
        return QObject::tr("The database file is corrupt.");
    case ConstraintError:
        return QObject::tr("Database constraint problem.");
    case DiskWriteError:
        return QObject::tr("There was a problem writing to the disk.");
    case DiskFullError:
        return QObject::tr("The disk is full.");
    case MissingTableOrColumnError:
        return QObject::tr("The database query referred to a column or table which does not exist.");
    case AlreadyExistsError:
        return QObject::tr("Tried to create a table or column which already exists.");
    case UnknownError:
        break;
    }
    return QObject::tr("Unknown error.");
}

bool SqlQuery::isSecretBinding(const QString &sql, const QString &placeholder)
{
    // Credentials live in the key-value settings tables (refresh tokens, the
    // user's e-mail) or travel under telling names; their values stay out of
    // logs and warnings.
    static const QRegularExpression secretName(QStringLiteral("token|password|passwd|secret|apikey|api_key|credential"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression settingsTable(QStringLiteral("\\bsettings\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (secretName.match(placeholder).hasMatch())
        return true;
    // In a statement that names the settings table, UPDATE settings SET value = :value WHERE key =
    // :key hides :value and shows :key, so the report still tells which setting failed.
    return settingsTable.match(sql).hasMatch() && placeholder != QLatin1String(":key");
}

QString SqlQuery::errorReport() const
{
    // One arg() call fills both markers in a single pass, so a %2 inside the error text is left
    // alone. The SQL is written as it stands: secrets must be bound, not spelled in it.
    QString report = QStringLiteral("SQL Error:\n\t%1\nQuery executed:\n\t%2")
                         .arg(database()->errorText(), currentQuery());
    report += QStringLiteral("\nBound Values:\n");
    const int count = boundVariableCount();
    for (int position = 0; position < count; ++position) {
        const QString name = boundVariableName(position);
        const QString value = isSecretBinding(currentQuery(), name) ? QStringLiteral("<hidden>")
                                                                     : boundValue(position).toString();
        report += QStringLiteral("\t'%1':%2\n").arg(name, value);
    }
    return report;
}

void SqlQuery::handleError()
{
    const QString report = errorReport();
    qWarning().noquote() << report;
    LOG << report;
    if (m_errorHandler)
        m_errorHandler->handleError(*this);
}

void SqlQuery::checkForIndexUsage(const QString &sql)
{
    // The tests heed case and the very start of the text: a select in small letters, a WITH or an
    // INSERT is skipped, and lastIndexUsage() stays empty.
    const bool examined = (sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("UPDATE"))
                           || sql.startsWith(QLatin1String("DELETE")))
                          && (sql.contains(QLatin1String("WHERE")) || sql.contains(QLatin1String("JOIN")));
    if (!examined)
        return;

    // A plain SqliteQuery, so a plan that fails reaches neither the owner's handler nor this check
    // again.
    SqliteQuery plan(database());
    if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        return;
    static const QRegularExpression placeholder(QStringLiteral(":\\w+"));
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(sql); it.hasNext();)
        plan.bindValue(it.next().captured(0), QVariant());

    QString details;
    if (plan.exec()) {
        const int detail = SqliteUtils::columnIndex(&plan, QStringLiteral("detail"));
        while (plan.next())
            details += plan.value(detail).toString() + QLatin1Char('\n');
    }
    // One indexed step among the plan's lines is enough for true. The first test alone would miss
    // USING COVERING INDEX and USING INTEGER PRIMARY KEY.
    m_lastIndexUsage = details.contains(QLatin1String("USING INDEX"))
                       || details.contains(QLatin1String("PRIMARY KEY"))
                       || details.contains(QLatin1String("COVERING INDEX"));
}
