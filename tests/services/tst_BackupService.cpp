#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "libCorvanta/Uuid.h"
#include "services/backup/BackupService.h"
#include "services/backup/Backups.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeMarker(const QString &folder, const QByteArray &text)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("marker")));
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class BackupServiceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_libraryDir;
    Corvanta::Uuid m_user;
    SqliteDatabase::Pointer m_library;

    // The signed-in user's library, open in the database service.
    void openLibrary(int documents)
    {
        m_user = Corvanta::Uuid::createUuid();
        Account::setEmailSession(QStringLiteral("ada@example.org"));
        Account::setProfileUuidSession(m_user.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        const SqlDatabaseKey key(m_user);
        m_library
                = SqliteDatabase::create(m_libraryDir.filePath(m_user.toString() + ".sqlite"),
                                         SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key);
        QVERIFY(m_library->isReallyOpen());
        QVERIFY(SqliteUtils::exec(m_library,
                                  QStringLiteral("CREATE TABLE Documents (id INTEGER "
                                                 "PRIMARY KEY, title VARCHAR)")));
        const QString title(2000, QLatin1Char('x'));
        for (int id = 1; id <= documents; ++id) {
            QVERIFY(SqliteUtils::exec(m_library,
                                      QStringLiteral("INSERT INTO Documents VALUES "
                                                     "(%1, '%2')")
                                              .arg(id)
                                              .arg(title)));
        }
        m_library->commitAutoTransaction();
        IDatabaseService::instance()->setDatabase(m_library);
    }

    static QString slot(int id) { return Backups::slotPath(id); }

private slots:
    void cleanup()
    {
        BackupService::instance()->waitForBackupDone();
        IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer());
        m_library.reset();
        for (int id = 1; id <= 7; ++id)
            QDir(slot(id)).removeRecursively();
    }

    void slotsLiveInTheDataLocationWithoutAnOpenStore()
    {
        QCOMPARE(Backups::slotNameById(3), QStringLiteral("backupSlot3"));
        QCOMPARE(slot(1), QDir(Locations::dataLocation()).absoluteFilePath("backupSlot1"));
    }

    void backupRotatesTheSlotsAndWritesSlotOne_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("moved");
        QTest::newRow("all six slots")
                << QList<int> {1, 2, 3, 4, 5, 6} << QList<int> {2, 3, 4, 5, 6} << "5";
        QTest::newRow("only slot 3") << QList<int> {3} << QList<int> {4} << "1";
        QTest::newRow("none") << QList<int> {} << QList<int> {} << "0";
    }

    void backupRotatesTheSlotsAndWritesSlotOne()
    {
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, after);
        QFETCH(QString, moved);
        openLibrary(3);
        for (const int id : present)
            writeMarker(slot(id), QByteArray::number(id));
        LogCapture log;

        QVERIFY(BackupService::instance()->createInternalBackupNow(true));
        QVERIFY(!BackupService::instance()->isBackupRunning());

        QVERIFY(log.text().contains(
                QRegularExpression(QStringLiteral("Moved\\s+%1\\s+backups").arg(moved))));
        // Each old slot one number up; slot 6 of before is gone.
        for (const int id : after)
            QCOMPARE(readFile(QDir(slot(id)).filePath("marker")), QByteArray::number(id - 1));
        QVERIFY(!QDir(slot(7)).exists());
        QVERIFY(!QFile::exists(QDir(slot(1)).filePath("marker")));

        const QJsonObject info
                = QJsonDocument::fromJson(readFile(QDir(slot(1)).filePath("info.json"))).object();
        QCOMPARE(info.value("documents").toString(), QStringLiteral("3"));
        QCOMPARE(info.value("uuid").toString(),
                 m_user.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        QCOMPARE(info.value("format").toString(), QStringLiteral("1"));

        // The copy opens with the user's key and holds the library's rows.
        const SqlDatabaseKey key(m_user);
        SqliteDatabase::Pointer copy = SqliteDatabase::create(
                QDir(slot(1)).filePath("database.sqlite"), SqliteDatabase::ReadOnly, &key);
        QVERIFY(copy->isReallyOpen());
        QCOMPARE(SqliteUtils::countRows(copy, QStringLiteral("Documents")), 3);
        QCOMPARE(SqliteUtils::queryResultOneData(copy, QStringLiteral("PRAGMA journal_mode"))
                         .toString(),
                 QStringLiteral("delete"));
    }

    void backupWithoutAnOpenLibraryFails()
    {
        LogCapture log;
        QVERIFY(BackupService::instance()->createInternalBackupNow(true));
        QVERIFY(log.text().contains(
                QStringLiteral("Backup to temporary database failed - Can't open database")));
        QCOMPARE(readFile(QDir(slot(1)).filePath("info.json")), QByteArray());
        QVERIFY(!QFile::exists(QDir(slot(1)).filePath("database.sqlite")));
    }

    void secondBackupIsRefusedWhileOneRuns()
    {
        // Large enough for several throttled copy steps.
        openLibrary(600);
        BackupService::Pointer service = BackupService::instance();
        QVERIFY(!service->waitForBackupDone());
        QVERIFY(service->createInternalBackup(false));
        QVERIFY(service->isBackupRunning());
        QElapsedTimer timer;
        timer.start();
        LogCapture log;
        QVERIFY(!service->createInternalBackupNow(true));
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(log.text().contains(
                QStringLiteral("Failed to create backup - a backup is already in progress")));
        QVERIFY(service->waitForBackupDone());
        QVERIFY(!service->isBackupRunning());
        QVERIFY(QFile::exists(QDir(slot(1)).filePath("database.sqlite")));
    }
};

CORVANTA_TEST_CLASS(BackupServiceTest)
#include "tst_BackupService.moc"
