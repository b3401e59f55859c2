/*
 * Writes values through the main program's settings and reads them through the bridge's accessors,
 * which works only if both open the same file. The application name is therefore changed first and
 * the two file names compared before any test runs. The tests share that file, so each sets or
 * removes the keys it depends on. The last test looks at the permissions of the file itself.
 */
#include "common/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "wordPluginBridge/CorvantaDorazerSettings.h"

// The bridge reads the store the main program's own settings write.
class CorvantaDorazerSettingsTest : public QObject
{
    Q_OBJECT

private:
    // The application name is process-wide, so the old one is kept here and put back at the end.
    QString m_applicationName;

    // The order matters: the first sync writes the value out, the second lets the reading side
    // pick it up.
    static void writeAsMainProgram(const QVariant &port)
    {
        Settings::global()->setValue(Settings::General_HttpServerPort, port);
        Settings::global()->store()->sync();
        corvantaDorazerSettings()->sync();
    }

private slots:
    void initTestCase()
    {
        m_applicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Corvanta Dorazer"));
        QCOMPARE(corvantaDorazerSettings()->fileName(), GlobalSettingStore::fileName());
    }

    void cleanupTestCase()
    {
        // Removes the port left by the tests, such as the 50201 of writtenStoreIsPrivate, while
        // the application name is still the changed one.
        Settings::global()->store()->remove(QStringLiteral("General/httpServerPort"));
        Settings::global()->store()->sync();
        QCoreApplication::setApplicationName(m_applicationName);
    }

    void portIsTheMainProgramsPort_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("port");

        QTest::newRow("stored") << QVariant(50123) << 50123;
        // An invalid QVariant tells the test to remove the key, which yields the default of 50002.
        // A value that is present but not numeric yields 0, not that default.
        QTest::newRow("absent") << QVariant() << 50002;
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0;
    }

    void portIsTheMainProgramsPort()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, port);

        if (stored.isValid()) {
            writeAsMainProgram(stored);
        } else {
            Settings::global()->store()->remove(QStringLiteral("General/httpServerPort"));
            Settings::global()->store()->sync();
            corvantaDorazerSettings()->sync();
        }
        QCOMPARE(corvantaDorazerTcpPort(), port);
    }

    void executablePathIsEmptyWhenAbsent()
    {
        corvantaDorazerSettings()->remove(QStringLiteral("ExecutablePath"));
        QCOMPARE(corvantaDorazerPath(), QString());
        corvantaDorazerSettings()->setValue(QStringLiteral("ExecutablePath"),
                                            QStringLiteral("/opt/corvanta/corvanta-dorazer"));
        QCOMPARE(corvantaDorazerPath(), QStringLiteral("/opt/corvanta/corvanta-dorazer"));
        corvantaDorazerSettings()->remove(QStringLiteral("ExecutablePath"));
    }

    void writtenStoreIsPrivate()
    {
        const QString path = corvantaDorazerSettings()->fileName();
        // With a mask of 0 the system strips no permission bits from new files, so private
        // permissions can only be the work of the settings code.
        const mode_t previousMask = ::umask(0);
        // Made anew, and found open to others.
        QFile::remove(path);
        corvantaDorazerSettings()->setValue(QStringLiteral("General/httpServerPort"), 50200);
        corvantaDorazerSettings()->sync();
        // The permissions are kept in variables and compared after the mask is restored, because a
        // failing QCOMPARE returns at once and would leave the mask at 0 for later tests.
        const QFile::Permissions afterCreate = QFileInfo(path).permissions();
        QFile::setPermissions(
                path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        // The value differs from the 50200 already stored, so there is a change to write.
        corvantaDorazerSettings()->setValue(QStringLiteral("General/httpServerPort"), 50201);
        corvantaDorazerSettings()->sync();
        const QFile::Permissions afterWrite = QFileInfo(path).permissions();
        ::umask(previousMask);

        // Qt reports the owner's rights a second time as User flags when the current user owns the
        // file, so both sets are needed for an exact match.
        const QFile::Permissions privateMode
                = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(afterCreate, privateMode);
        QCOMPARE(afterWrite, privateMode);
        QCOMPARE(corvantaDorazerTcpPort(), 50201);
    }
};

CORVANTA_TEST_CLASS(CorvantaDorazerSettingsTest)

#include "tst_CorvantaDorazerSettings.moc"
