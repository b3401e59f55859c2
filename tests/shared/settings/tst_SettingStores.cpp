/*
 * Checks the settings store from the outside: access from several threads, key prefixes of grouped
 * views, and what ends up in the configuration file and in the log. The tests inside this process
 * share one store, which is emptied before each of them. Persistence and secrecy need separate
 * processes, so children write settings, read them back or use secrets, while the parent inspects
 * their output and files. The writing child has to finish before the reading one starts, and both
 * need the same configuration folder.
 */
#include "common/TestRegistry.h"
#include "common/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/ScopedSettingsGroup.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingsGroup.h"

namespace {

// Texts that are searched for byte by byte in files and logs. They have to be distinctive enough
// not to turn up there by chance.
const char secretProxyPassword[] = "proxy-Secret-4711";
const char secretApiKey[] = "zotero-Key-0815";
const char secretRefreshToken[] = "refresh-Token-1234";
const char runOnlyEmail[] = "run-only@example.org";

// As the application object names the program.
void nameSettingsTestApplication()
{
    // Both names are set before the first use of the global settings, because the settings file is
    // named after them.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvanta Ltd."));
    QCoreApplication::setApplicationName(QStringLiteral("Corvanta Dorazer"));
}

int writeSettingsThenExit()
{
    nameSettingsTestApplication();
    Settings *settings = Settings::global();
    settings->setValue(Settings::General_HttpServerPort, 5000);
    settings->setValue(Settings::Feature_WhatsNew, true);
    settings->setValue(Settings::CorvantaWeb_ProxyPassword, QLatin1String(secretProxyPassword));
    settings->setValue(Settings::Zotero_ApiKey, QLatin1String(secretApiKey));
    // This value must stay in the memory of this process: the parent looks for it in the file, and
    // the reading child asks for it again.
    settings->setValue(Settings::CorvantaWeb_UserEmail, QLatin1String(runOnlyEmail),
                       Settings::RunOnlyStorage);
    // No sync: what is pending must reach the file when the process ends.
    return 0;
}

int readSettingsToStandardOutput()
{
    nameSettingsTestApplication();
    Settings *settings = Settings::global();
    const QVariant port = settings->value(Settings::General_HttpServerPort);
    QTextStream out(stdout);
    // One value per line, read by index in settingsSurviveRestartInConfigurationFolder(). Truth
    // values come out as 1 or 0. The type name is printed as well, because the type changes on the
    // way through the file.
    out << GlobalSettingStore::fileName() << '\n'
        << port.typeName() << ' ' << port.toString() << '\n'
        << settings->value(Settings::Feature_WhatsNew).toBool() << '\n'
        << settings->value(Settings::CorvantaWeb_ProxyPassword).toString() << '\n'
        << settings->value(Settings::CorvantaWeb_UserEmail).isValid() << '\n'
        << settings->value(Settings::Zotero_ApiKey).toString() << '\n';
    return 0;
}

// Every form in which a secret could sit in a file: as it is, obfuscated the
// way earlier versions did, in base 64 or hexadecimal, in UTF-16.
bool containsAnyFormOf(const QByteArray &contents, const QByteArray &secret)
{
    // Each byte is combined by XOR with the pad, which repeats after 16 bytes. The "- 1" leaves
    // out the terminating zero of the literal, so byte 16 meets pad[0] again.
    QByteArray scrambled = secret;
    const char pad[] = "k7#Qv9!pZ2@wL5$e";
    for (int i = 0; i < scrambled.size(); ++i)
        scrambled[i] = char(scrambled.at(i) ^ pad[i % (sizeof(pad) - 1)]);
    // The length of two bytes per character holds only for ASCII secrets, where one UTF-8 byte
    // becomes one UTF-16 unit. QByteArray copies the data, so it outlives the temporary string.
    const QByteArray utf16(reinterpret_cast<const char *>(QString::fromUtf8(secret).utf16()),
                           secret.size() * 2);
    for (const QByteArray &form : {secret, scrambled, utf16}) {
        // Three forms in five encodings give 15 searches. Hexadecimal is tried in both cases
        // because toHex() writes small letters.
        for (const QByteArray &encoded : {form, form.toBase64(), form.toHex(),
                                          form.toHex().toUpper(), form.toPercentEncoding()}) {
            if (contents.contains(encoded))
                return true;
        }
    }
    return false;
}

// Exercises every secret key, plus a failing conversion that must be logged.
int useSecretsWithVerboseLog()
{
    // The path comes from the parent, which afterwards looks for the log there. It is set before
    // the level is raised, so that the verbose messages go to that file.
    applicationFileDebugLog()->setLogFilePath(qEnvironmentVariable("SETTINGS_TEST_LOG"));
    applicationDebugLog()->setLogLevel(DebugLog::Verbose);
    Settings *settings = Settings::global();
    // Both storage modes are used, so that neither way of writing a secret escapes the search
    // through the log.
    for (const Settings::StorageMode mode :
         {Settings::PersistentStorage, Settings::RunOnlyStorage}) {
        settings->setValue(Settings::CorvantaWeb_ProxyPassword, QLatin1String(secretProxyPassword),
                           mode);
        settings->setValue(Settings::Zotero_ApiKey, QLatin1String(secretApiKey), mode);
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken,
                           QLatin1String(secretRefreshToken), mode);
        settings->setValue(Settings::CorvantaWeb_OAuth2AccessToken,
                           QLatin1String(secretRefreshToken), mode);
    }
    for (const Settings::Key key :
         {Settings::CorvantaWeb_ProxyPassword, Settings::Zotero_ApiKey,
          Settings::CorvantaWeb_OAuth2RefreshToken, Settings::CorvantaWeb_OAuth2AccessToken}) {
        settings->value(key);
        settings->remove(key);
    }
    // Goes past Settings to plant text under a key that is read as a number. The read below then
    // fails to convert it, and the message about that must not quote the text, which is one of the
    // secrets.
    settings->store()->setValue(Settings::keyName(Settings::General_LastAutomaticStylesUpdate),
                                QLatin1String(secretApiKey));
    settings->value(Settings::General_LastAutomaticStylesUpdate);
    LOG << "secrets used";
    // Closed before the process ends, as the parent reads the file next.
    applicationDebugLog()->close();
    return 0;
}

} // namespace

CORVANTA_TEST_CHILD(settingsWriter, writeSettingsThenExit)
CORVANTA_TEST_CHILD(settingsReader, readSettingsToStandardOutput)
CORVANTA_TEST_CHILD(settingsSecrets, useSecretsWithVerboseLog)

// The global settings file, the group views over a store, and what reaches
// the disk and the log.
class SettingStoresTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so a test finds an empty store even after an earlier one has failed.
    void init() { m_store.clear(); }

    void valueWrittenOnOneThreadIsReadOnAnother()
    {
        QVariant seen;
        QThread *writer = QThread::create([this] {
            m_store.setValue(QStringLiteral("threads/written"), QStringLiteral("by worker"));
        });
        // The wait must succeed before the thread object is deleted, since destroying a running
        // QThread aborts the program. It also orders the write before the read that follows.
        writer->start();
        QVERIFY(writer->wait(10000));
        delete writer;
        QCOMPARE(m_store.value(QStringLiteral("threads/written"), QVariant()).toString(),
                 QStringLiteral("by worker"));

        m_store.setValue(QStringLiteral("threads/main"), 7);
        // The result travels through a captured variable. That needs no lock, because it is read
        // only after the thread has ended.
        QThread *reader = QThread::create([this, &seen] {
            seen = m_store.value(QStringLiteral("threads/main"), QVariant());
        });
        reader->start();
        QVERIFY(reader->wait(10000));
        delete reader;
        QCOMPARE(seen.toInt(), 7);
        QVERIFY(m_store.isThreadSafe());
    }

    void groupViewPrefixesKeys()
    {
        SettingsGroup view(&m_store);
        // The view carries a current group that changes with each scope, so it makes no promise
        // for threads even though the store below does.
        QVERIFY(!view.isThreadSafe());
        QCOMPARE(view.fullKeyName(QStringLiteral("c")), QStringLiteral("c"));
        {
            ScopedSettingsGroup a(QStringLiteral("A"), &view);
            {
                // Groups nest in the order the scopes are opened and end with their blocks: "c" is
                // "A/B/c" in here and "A/c" after the inner block.
                ScopedSettingsGroup b(QStringLiteral("B"), &view);
                view.setValue(QStringLiteral("c"), 1);
                QCOMPARE(view.fullKeyName(QStringLiteral("c")), QStringLiteral("A/B/c"));
                QCOMPARE(view.value(QStringLiteral("c"), QVariant()).toInt(), 1);
            }
            view.setValue(QStringLiteral("c"), 2);
            QCOMPARE(view.value(QStringLiteral("missing"), 9).toInt(), 9);
            // Removing a key that does not exist must do no harm to the others, which are checked
            // below.
            view.remove(QStringLiteral("gone"));
        }
        QCOMPARE(m_store.value(QStringLiteral("A/B/c"), QVariant()).toInt(), 1);
        QCOMPARE(m_store.value(QStringLiteral("A/c"), QVariant()).toInt(), 2);
        QCOMPARE(view.fullKeyName(QStringLiteral("c")), QStringLiteral("c"));

        // Opens the group again for the rest of the function. Removing "c" must hit "A/c" alone
        // and leave the deeper "A/B/c".
        ScopedSettingsGroup a(QStringLiteral("A"), &view);
        view.remove(QStringLiteral("c"));
        QVERIFY(!m_store.value(QStringLiteral("A/c"), QVariant()).isValid());
        QCOMPARE(m_store.value(QStringLiteral("A/B/c"), QVariant()).toInt(), 1);
    }

    void groupViewClearEmptiesWholeStore()
    {
        m_store.setValue(QStringLiteral("outside/key"), 1);
        SettingsGroup view(&m_store);
        ScopedSettingsGroup group(QStringLiteral("inside"), &view);
        view.setValue(QStringLiteral("key"), 2);
        // Unlike remove(), clear() takes no notice of the current group: the key outside it goes
        // too.
        view.clear();
        QVERIFY(!m_store.value(QStringLiteral("outside/key"), QVariant()).isValid());
        QVERIFY(!m_store.value(QStringLiteral("inside/key"), QVariant()).isValid());
    }

    void removeOfGroupNameRemovesKeysBelow()
    {
        m_store.setValue(QStringLiteral("debug/a"), 1);
        m_store.setValue(QStringLiteral("debug/b/c"), 2);
        // Shares its first letters with the removed group but has no slash after them, so it must
        // stay.
        m_store.setValue(QStringLiteral("debugger"), 3);
        m_store.remove(QStringLiteral("debug"));
        QVERIFY(!m_store.value(QStringLiteral("debug/a"), QVariant()).isValid());
        QVERIFY(!m_store.value(QStringLiteral("debug/b/c"), QVariant()).isValid());
        QCOMPARE(m_store.value(QStringLiteral("debugger"), QVariant()).toInt(), 3);
    }

    void settingsSurviveRestartInConfigurationFolder()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QByteArray errors;
        QByteArray output;
        int written = -1;
        int read = -1;
        {
            ScopedEnvironment environment;
            environment.set("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
            // The first child has ended when the second starts, so anything the second one reads
            // has come from the disk.
            written = TestRegistry::runChild(QStringLiteral("settingsWriter"), &errors);
            read = TestRegistry::runChild(QStringLiteral("settingsReader"), &errors, &output);
        }
        QCOMPARE(written, 0);
        QCOMPARE(read, 0);

        const QString path = config.path() + QStringLiteral("/CorvantaDorazer.conf");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray contents = file.readAll();
        // The first checks show that the file really was written. Without them, the missing
        // secrets below would prove nothing.
        QVERIFY(contents.contains("httpServerPort=5000"));
        QVERIFY(contents.contains("whatsNew=true"));
        QVERIFY(!contents.contains("proxyPassword"));
        QVERIFY(!contents.contains("apiKey"));
        QVERIFY(!containsAnyFormOf(contents, secretProxyPassword));
        QVERIFY(!containsAnyFormOf(contents, secretApiKey));
        QVERIFY(!contents.contains(runOnlyEmail));

        // The file store gives untyped numbers back as text.
        const QList<QByteArray> lines = output.split('\n');
        // Guards the fixed indexes below and shows the whole output when the child printed too
        // little.
        QVERIFY2(lines.size() >= 6, output.constData());
        QCOMPARE(QString::fromUtf8(lines.at(0)), path);
        QCOMPARE(lines.at(1), QByteArray("QString 5000"));
        QCOMPARE(lines.at(2), QByteArray("1"));
        // The secret is read back although it is not in the settings file in any tested form, so
        // it is kept somewhere else.
        QCOMPARE(lines.at(3), QByteArray(secretProxyPassword));
        // A value set for one run is not valid in the next process.
        QCOMPARE(lines.at(4), QByteArray("0"));
        QCOMPARE(lines.at(5), QByteArray(secretApiKey));
    }

    void secretsNeverReachTheLog()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString logPath = folder.path() + QStringLiteral("/log");
        QByteArray errors;
        int result = -1;
        {
            ScopedEnvironment environment;
            environment.set("SETTINGS_TEST_LOG", QFile::encodeName(logPath));
            environment.set("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
            result = TestRegistry::runChild(QStringLiteral("settingsSecrets"), &errors);
        }
        QCOMPARE(result, 0);

        // The log is searched for by its base path, and exactly one file must turn up, so that no
        // second log goes unread.
        const QStringList logs = FileDebugLog::findLogs(logPath);
        QCOMPARE(logs.size(), 1);
        QFile file(logs.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // What the child reported outside its log is searched as well.
        const QByteArray log = file.readAll() + errors;
        // These two messages prove that the failing conversion ran and that the log was written to
        // the end. Only then does the absence of the secrets mean something.
        QVERIFY2(log.contains("Unable to convert setting 20 to type uint"), log.constData());
        QVERIFY(log.contains("secrets used"));
        for (const char *secret : {secretProxyPassword, secretApiKey, secretRefreshToken})
            QVERIFY2(!log.contains(secret), secret);
    }

private:
    // One store for all tests, also used directly by the worker threads.
    GlobalSettingStore m_store;
};

CORVANTA_TEST_CLASS(SettingStoresTest)
#include "tst_SettingStores.moc"
