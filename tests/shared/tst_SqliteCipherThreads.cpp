#include "common/TestRegistry.h"

#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

// One encrypted database opened and read on two threads at once, as the
// restore job reads the account database while the window's services open it
// on the GUI thread.
class SqliteCipherThreadsTest : public QObject
{
    Q_OBJECT

private slots:
    void oneFileKeyedOnTwoThreads()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const SqlDatabaseKey key;
        const QString path = folder.filePath(QStringLiteral("accounts.sqlite"));
        {
            const SqliteDatabase::Pointer created = SqliteDatabase::create(
                    path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key);
            QVERIFY(created->isReallyOpen());
        }

        std::atomic<int> failures {0};
        // Each open reads the schema, which decrypts a page.
        const auto openAndClose = [&] {
            for (int round = 0; round < 400; ++round) {
                const SqliteDatabase::Pointer database
                        = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &key);
                if (!database->isReallyOpen())
                    ++failures;
            }
        };
        QScopedPointer<QThread> other(QThread::create(openAndClose));
        other->start();
        openAndClose();
        QVERIFY(other->wait(120000));
        QCOMPARE(failures.load(), 0);
    }
};

CORVANTA_TEST_CLASS(SqliteCipherThreadsTest)
#include "tst_SqliteCipherThreads.moc"
