/*
 * Holds SQLite locks from a second process by running the test executable again as a child.
 * start() passes the path, flags, key choice and statements through environment variables and
 * waits for the child to print "locked". The child then blocks on its standard input, so closing
 * that channel is what lets it go: release() closes it and checks the exit, while releaseAfter()
 * first sends a delay. start() has to come before either of them.
 */
#include "DatabaseLockHolder.h"

#include "common/TestRegistry.h"

#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char lockPathVariable[] = "CORVANTA_TEST_LOCK_PATH";
const char lockFlagsVariable[] = "CORVANTA_TEST_LOCK_FLAGS";
const char lockKeyVariable[] = "CORVANTA_TEST_LOCK_KEY";
const char lockStatementsVariable[] = "CORVANTA_TEST_LOCK_STATEMENTS";

int holdDatabaseLock()
{
    const SqlDatabaseKey key;
    const bool keyed = qEnvironmentVariableIntValue(lockKeyVariable) == DatabaseLockHolder::AccountIndependentKey;
    const auto flags = SqliteDatabase::OpenFlags(qEnvironmentVariableIntValue(lockFlagsVariable));
    SqliteDatabase::Pointer db = SqliteDatabase::create(qEnvironmentVariable(lockPathVariable), flags,
                                                        keyed ? &key : nullptr);
    // Keeps the executed queries alive while the lock is held. Declared after db, so they are
    // destroyed before it.
    std::vector<std::unique_ptr<SqliteQuery>> queries;
    // Undoes the join in start(), so a single statement must not contain a newline.
    const QStringList statements = qEnvironmentVariable(lockStatementsVariable).split(QLatin1Char('\n'));
    for (const QString &statement : statements) {
        queries.emplace_back(new SqliteQuery(db));
        if (!queries.back()->exec(statement))
            return 2;
    }
    std::printf("locked\n");
    // Output to a pipe is buffered; without the flush the line would not arrive and start() would
    // time out.
    std::fflush(stdout);
    QByteArray input;
    char buffer[64];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0)
        input.append(buffer, static_cast<int>(read));
    // A number sent before the end of the input: hold on that much longer.
    const int holdMs = input.trimmed().toInt();
    // Empty input converts to 0 and skips the wait; "250" holds the lock for 250 ms after the
    // input ends.
    if (holdMs > 0)
        QThread::msleep(static_cast<unsigned long>(holdMs));
    return 0;
}

} // namespace

// The registered name must match the CORVANTA_TEST_CHILD value set in start().
CORVANTA_TEST_CHILD(holdDatabaseLock, holdDatabaseLock)

DatabaseLockHolder::~DatabaseLockHolder()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool DatabaseLockHolder::start(const QString &path, SqliteDatabase::OpenFlags flags, Key key,
                               const QStringList &statements)
{
    // Starts from the parent's environment because the set given to QProcess replaces the
    // inherited one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANTA_TEST_CHILD"), QStringLiteral("holdDatabaseLock"));
    environment.insert(QLatin1String(lockPathVariable), path);
    environment.insert(QLatin1String(lockFlagsVariable), QString::number(int(flags)));
    environment.insert(QLatin1String(lockKeyVariable), QString::number(int(key)));
    environment.insert(QLatin1String(lockStatementsVariable), statements.join(QLatin1Char('\n')));
    m_process.setProcessEnvironment(environment);
    m_process.start(QCoreApplication::applicationFilePath(), QStringList());
    // False if the child exits early, prints something else first or stays silent for 20 seconds.
    return m_process.waitForReadyRead(20000) && m_process.readLine().trimmed() == "locked";
}

void DatabaseLockHolder::releaseAfter(int milliseconds)
{
    // Written out before returning: the caller may block without serving
    // events.
    m_process.write(QByteArray::number(milliseconds));
    m_process.waitForBytesWritten(5000);
    // The child reads until end of input, so its delay starts only after this close.
    m_process.closeWriteChannel();
}

bool DatabaseLockHolder::release()
{
    m_process.closeWriteChannel();
    // After releaseAfter(), the 20 seconds must also cover what remains of the delay.
    return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit
           && m_process.exitCode() == 0;
}
