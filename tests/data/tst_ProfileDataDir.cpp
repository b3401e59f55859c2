/*
 * Checks how ProfileDataDir chooses the folder for an account's data and remembers it in the
 * store's settings. Constructing the object does the work: it reads the stored sub-path, keeps a
 * current one, draws a new one if there is none, or moves a folder with an older style of name.
 * The tests therefore prepare the setting and the disk first, construct, and then compare the
 * setting, the sync count and the folders. They share the real data location, so folders made in
 * one test are removed again before the next.
 */
#include "common/TestRegistry.h"

#include "data/FakeDataStore.h"
#include "data/ProfileDataDir.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"

#include <QtTest>

namespace {

// A fake store that answers with the account a test chose; the server name and the profile uuid in
// the expected sub-paths come from it.
class AccountDataStore : public FakeDataStore
{
public:
    explicit AccountDataStore(const Account &account)
        : m_account(account)
    { }
    Account account() const override { return m_account; }

private:
    Account m_account;
};

// An empty uuid is a valid case: the folder name then uses the word "profile" in its place.
Account accountWithProfile(const QString &profileUuid)
{
    Account account(QStringLiteral("someone@example.org"), QStringLiteral("api.example.org"));
    account.setProfileUuid(profileUuid);
    return account;
}

// Four lowercase hex digits at the end of a new name. They do not tell the naming schemes apart by
// themselves: the older name ending in -abcd in the last test fits too and is still replaced.
const char HEX_SUFFIX[] = "-[0-9a-f]{4}$";

} // namespace

class ProfileDataDirTest : public QObject
{
    Q_OBJECT

private slots:
    void newSubPathIsDrawnOnceAndWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("profileUuid");
        QTest::addColumn<QString>("expectedPrefix");
        QTest::newRow("with profile")
                << QStringLiteral("0b5d2e52-1f1c-4f7a-9c55-3d1d1f0a7b21")
                << QStringLiteral("api.example.org/0b5d2e52-1f1c-4f7a-9c55-3d1d1f0a7b21");
        QTest::newRow("without profile") << QString() << QStringLiteral("api.example.org/profile");
    }

    void newSubPathIsDrawnOnceAndWrittenAtOnce()
    {
        QFETCH(QString, profileUuid);
        QFETCH(QString, expectedPrefix);
        // A new store for each data row, so the setting is unset and the sync count starts from
        // zero.
        AccountDataStore store(accountWithProfile(profileUuid));

        const ProfileDataDir first(&store);
        const QString subPath = store.readSetting(Settings::ProfileDataDir).toString();
        // The prefix is escaped because the dots in the host name would otherwise match any
        // character; the suffix stays a pattern.
        QVERIFY2(QRegularExpression(QRegularExpression::escape(expectedPrefix) + HEX_SUFFIX)
                         .match(subPath)
                         .hasMatch(),
                 qPrintable(subPath));
        // One sync from construction alone. The suffix is drawn anew for a new name, so a name
        // that was not saved could not be found again by a later run.
        QCOMPARE(store.settingsSyncCount(), 1);
        QCOMPARE(first.dirPath(), Locations::dataLocation() + QLatin1Char('/') + subPath);
        QCOMPARE(first.filePath(QStringLiteral("search-index.sqlite")),
                 first.dirPath() + QStringLiteral("/search-index.sqlite"));
        // Nothing is created on disk until a user asks for it.
        QVERIFY(!QFileInfo::exists(first.dirPath()));

        // A second object on the same store finds the setting filled: same path, and no further
        // sync.
        ProfileDataDir second(&store);
        QCOMPARE(second.dirPath(), first.dirPath());
        QCOMPARE(store.settingsSyncCount(), 1);
        QVERIFY(second.mkpath(QStringLiteral("backups")));
        QVERIFY(QFileInfo(second.filePath(QStringLiteral("backups"))).isDir());
        QVERIFY(QDir(second.dirPath()).removeRecursively());
    }

    void olderSchemeFolderIsMovedToTheCurrentName()
    {
        const Account account
                = accountWithProfile(QStringLiteral("6c1f0d9e-22aa-4e1b-8d2f-0a9b8c7d6e5f"));
        AccountDataStore store(account);
        // The older name sits under another server folder than the new one,
        // whose folder does not exist yet.
        const QString oldSubPath = QStringLiteral("old.example.org/someone@example.org-1A2b");
        QVERIFY(ProfileDataDir::isOlderSchemeSubPath(oldSubPath));
        const QDir root(Locations::dataLocation());
        QVERIFY(root.mkpath(oldSubPath));
        // Finding this file under the new name later shows that the folder itself was moved and
        // not just an empty one created. It is closed first, since Windows refuses to rename a
        // folder with an open file in it.
        QFile marker(root.filePath(oldSubPath + QStringLiteral("/search-index.sqlite")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        store.writeSetting(Settings::ProfileDataDir, oldSubPath);

        const ProfileDataDir dir(&store);
        const QString subPath = store.readSetting(Settings::ProfileDataDir).toString();
        QVERIFY(!ProfileDataDir::isOlderSchemeSubPath(subPath));
        QVERIFY(subPath.startsWith(QStringLiteral("api.example.org/") + account.profileUuid()));
        // The test's own writeSetting() does not count as a sync, so the one counted here is the
        // save of the new name.
        QCOMPARE(store.settingsSyncCount(), 1);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("search-index.sqlite"))));
        QVERIFY(!QFileInfo::exists(root.filePath(oldSubPath)));
        QVERIFY(QDir(dir.dirPath()).removeRecursively());
    }

    void failedMoveKeepsTheOlderName()
    {
        AccountDataStore store(
                accountWithProfile(QStringLiteral("6c1f0d9e-22aa-4e1b-8d2f-0a9b8c7d6e5f")));
        const QString oldSubPath = QStringLiteral("old.example.org/someone@example.org-9f9f");
        const QDir root(Locations::dataLocation());
        QVERIFY(root.mkpath(oldSubPath));
        // A file in the place of the new server folder: the move cannot succeed.
        QDir(root.filePath(QStringLiteral("api.example.org"))).removeRecursively();
        // With a plain file called api.example.org, no folder can be made below that path, so the
        // move to api.example.org/6c1f... has to fail.
        QFile blocker(root.filePath(QStringLiteral("api.example.org")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        store.writeSetting(Settings::ProfileDataDir, oldSubPath);

        const ProfileDataDir dir(&store);
        // Removed as soon as the constructor has run, so that later tests can create the server
        // folder again.
        QVERIFY(blocker.remove());

        // The setting must go on naming the folder that holds the data. Saving the new name after
        // a failed move would leave the data behind under a name nothing refers to.
        QCOMPARE(store.readSetting(Settings::ProfileDataDir).toString(), oldSubPath);
        QCOMPARE(store.settingsSyncCount(), 0);
        QCOMPARE(dir.dirPath(), root.filePath(oldSubPath));
        QVERIFY(QFileInfo(dir.dirPath()).isDir());
        QVERIFY(QDir(root.filePath(QStringLiteral("old.example.org"))).removeRecursively());
    }

    void olderSchemeWithoutFolderTakesTheCurrentName()
    {
        AccountDataStore store(accountWithProfile(QString()));
        store.writeSetting(Settings::ProfileDataDir,
                           QStringLiteral("gone.example.org/someone@example.org-abcd"));
        // There is nothing on disk to move, so the name is simply replaced, and the replacement is
        // saved at once.
        const ProfileDataDir dir(&store);
        const QString subPath = store.readSetting(Settings::ProfileDataDir).toString();
        QVERIFY(subPath.startsWith(QStringLiteral("api.example.org/profile-")));
        QCOMPARE(store.settingsSyncCount(), 1);
    }
};

CORVANTA_TEST_CLASS(ProfileDataDirTest)
#include "tst_ProfileDataDir.moc"
