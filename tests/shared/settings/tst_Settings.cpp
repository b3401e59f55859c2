/*
 * Checks how Settings settles on the value for a key: a value set for this run comes first, then
 * the stored one, then the default. Change signals follow that resulting value and not the single
 * write. Each test puts its own Settings object over the shared m_store, or over a store made for
 * it, so the outcome can be checked through Settings and in the store itself. Secrets go to a
 * separate credential store, which init() does not empty, so the tests that use them clear it
 * themselves. The thread tests hold workers at gates or count stale reads and join them before
 * they judge.
 */
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingsGroup.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

// Lets the enumeration be carried in a QVariant, which the data columns and QFETCH need.
Q_DECLARE_METATYPE(Settings::StorageMode)

// Reads, writes, run-only values, signals and the read cache of Settings,
// over the real global settings file of the test's configuration folder.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all other tests. A queued signal stores copies of its arguments and looks
    // their type up by name, so without the registration a change made on a worker thread would
    // not be delivered.
    void initTestCase()
    {
        // As the start-up does, for signals that cross threads.
        qRegisterMetaType<Settings::Key>("Settings::Key");
    }

    // Empties the store before each test and each data row. Values set for one run need no
    // clearing, as they belong to the Settings object of the test.
    void init() { m_store.clear(); }

    void runOnlyValueMasksStoredValue()
    {
        Settings settings(&m_store);
        const Settings::Key key = Settings::BibtexSync_SyncMode;
        const QString name = Settings::keyName(key);

        // The stored value is written first, so that there is something to mask. Below, the store
        // is also read directly to show that masking leaves it alone.
        settings.setValue(key, QStringLiteral("stored"));
        settings.setValue(key, QStringLiteral("run only"), Settings::RunOnlyStorage);
        QCOMPARE(settings.value(key).toString(), QStringLiteral("run only"));
        QCOMPARE(settings.storageMode(key), Settings::RunOnlyStorage);
        QCOMPARE(m_store.value(name, QVariant()).toString(), QStringLiteral("stored"));

        // A later persistent write reaches the store but stays masked.
        settings.setValue(key, QStringLiteral("stored again"));
        QCOMPARE(settings.value(key).toString(), QStringLiteral("run only"));
        QCOMPARE(m_store.value(name, QVariant()).toString(), QStringLiteral("stored again"));

        // Takes away both the run-only value and the stored one, so the read falls through to the
        // default and not to "stored again".
        settings.remove(key);
        QCOMPARE(settings.value(key).toString(), QStringLiteral("SingleFile"));
        QCOMPARE(settings.storageMode(key), Settings::PersistentStorage);
        QVERIFY(!m_store.value(name, QVariant()).isValid());
    }

    void runOnlyValueThatMasks_data()
    {
        QTest::addColumn<QVariant>("runOnly");
        QTest::addColumn<QVariant>("expected");
        // A null string and an invalid value count as not set, so the stored value shows through.
        QTest::newRow("null string does not mask") << QVariant(QString()) << QVariant("stored");
        QTest::newRow("invalid does not mask") << QVariant() << QVariant("stored");
        // A string built from an empty literal is empty but not null. It counts as a real value
        // and hides the stored one.
        QTest::newRow("empty string masks")
                << QVariant(QString(QLatin1String(""))) << QVariant(QString(QLatin1String("")));
        QTest::newRow("text masks") << QVariant("run only") << QVariant("run only");
    }

    void runOnlyValueThatMasks()
    {
        QFETCH(QVariant, runOnly);
        QFETCH(QVariant, expected);
        Settings settings(&m_store);
        settings.setValue(Settings::CorvantaWeb_UserEmail, QStringLiteral("stored"));
        settings.setValue(Settings::CorvantaWeb_UserEmail, runOnly, Settings::RunOnlyStorage);
        // Each row starts with "stored" in the store, so a run-only value that does not mask shows
        // up as exactly that text.
        QCOMPARE(settings.value(Settings::CorvantaWeb_UserEmail), expected);
    }

    void changeSignals_data()
    {
        QTest::addColumn<Settings::StorageMode>("mode");
        QTest::newRow("persistent") << Settings::PersistentStorage;
        QTest::newRow("run only") << Settings::RunOnlyStorage;
    }

    void changeSignals()
    {
        QFETCH(Settings::StorageMode, mode);
        Settings settings(&m_store);
        QSignalSpy spy(&settings, &Settings::settingChanged);
        const Settings::Key key = Settings::General_RecentlyAddedDays;

        // Nothing is stored yet, but the value read before and after is 14 both times, and a
        // signal is sent only when that value differs.
        settings.setValue(key, 14, mode); // the default: no change
        QCOMPARE(spy.count(), 0);

        settings.setValue(key, 30, mode);
        QCOMPARE(spy.count(), 1);
        // The signal carries the key first and the new value second.
        QCOMPARE(spy.at(0).at(0).value<Settings::Key>(), key);
        QCOMPARE(spy.at(0).at(1), QVariant(30));

        // Writing 30 over 30 changes nothing for readers, so the count stays at one.
        settings.setValue(key, 30, mode);
        QCOMPARE(spy.count(), 1);
    }

    void persistentWriteMaskedByRunOnlyValueEmitsNothing()
    {
        Settings settings(&m_store);
        const Settings::Key key = Settings::CorvantaWeb_Server;
        settings.setValue(key, QStringLiteral("run.example.org"), Settings::RunOnlyStorage);
        // The spy is created after the run-only write, so the signal of that write is not counted.
        QSignalSpy spy(&settings, &Settings::settingChanged);

        settings.setValue(key, QStringLiteral("stored.example.org"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(settings.value(key).toString(), QStringLiteral("run.example.org"));

        // Dropping the mask reveals nothing stored: remove drops both.
        settings.remove(key);
        // Two values are dropped but only one signal is sent, and it carries the default, because
        // the stored value never becomes visible in between.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1), settings.defaultValue(key));
    }

    void removeSignals()
    {
        Settings settings(&m_store);
        QSignalSpy spy(&settings, &Settings::settingChanged);

        // The key has no value of its own yet, so removing it leaves the default in force and must
        // stay silent.
        settings.remove(Settings::Toolbar_LargeIcons);
        QCOMPARE(spy.count(), 0);

        settings.setValue(Settings::Toolbar_LargeIcons, false);
        // Forgets the signal for the change to false, so that the count below belongs to the
        // removal alone.
        spy.clear();
        settings.remove(Settings::Toolbar_LargeIcons);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Settings::Key>(), Settings::Toolbar_LargeIcons);
        // The signal reports the value now in force, the default true, and not the removed one.
        QCOMPARE(spy.at(0).at(1), QVariant(true));
        QVERIFY(!settings.isCustomized(Settings::Toolbar_LargeIcons));
    }

    void changeOnAWorkerReachesTheGuiThread_data()
    {
        QTest::addColumn<bool>("removing");
        QTest::newRow("write") << false;
        QTest::newRow("remove") << true;
    }

    // Restores and the library's repair write settings on worker threads;
    // the window hears of it on its own thread, with the value written.
    void changeOnAWorkerReachesTheGuiThread()
    {
        QFETCH(bool, removing);
        Settings settings(&m_store);
        const Settings::Key key = Settings::General_RecentlyAddedDays;
        // Gives the key something to remove. This happens before the connection is made, so its
        // signal does not end up in the list.
        if (removing)
            settings.setValue(key, 30);
        QObject receiver;
        QList<QVariant> values;
        QList<QThread *> threads;
        // The receiver belongs to this thread, so a signal sent by the worker is queued and the
        // lambda runs here. That is why the two lists need no lock.
        connect(&settings, &Settings::settingChanged, &receiver,
                [&](Settings::Key changed, const QVariant &value) {
                    if (changed != key)
                        return;
                    values.append(value);
                    threads.append(QThread::currentThread());
                });

        // Keeps the worker alive until the signal has arrived. Joining it first would order the
        // two threads by itself and hide a missing hand-over.
        ThreadGate delivered;
        std::thread worker([&] {
            if (removing)
                settings.remove(key);
            else
                settings.setValue(key, 30);
            // Still running when the change arrives: only the hand-over
            // orders the two threads.
            delivered.wait();
        });
        // Runs the event loop while it waits, which a queued signal needs in order to be
        // delivered. The gate may be opened only after this.
        QTRY_COMPARE(values.size(), 1);
        delivered.open();
        worker.join();
        // A removal must deliver the default, a write the 30 that was written.
        QCOMPARE(values.first(), removing ? settings.defaultValue(key) : QVariant(30));
        QCOMPARE(threads.first(), QThread::currentThread());
    }

    void removeOfInvalidKeyKeepsStore()
    {
        Settings settings(&m_store);
        settings.setValue(Settings::General_HttpServerPort, 6000);
        // QSettings takes the removal of an empty name as the removal of all keys, so a key that
        // stands for no setting must not cause such a call. The port written before shows that the
        // store is untouched.
        settings.remove(Settings::Invalid);
        QCOMPARE(settings.value(Settings::General_HttpServerPort).toInt(), 6000);
    }

    void typedReads_data()
    {
        // The key travels as a plain number and is turned back into a Settings::Key in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // An invalid value means that the row stores nothing and reads the default.
        const QVariant nothing;
        // A QVariant built from a type alone is null but has that type. The expected result is
        // therefore a null bool and not an invalid value.
        QTest::newRow("bool without default") << int(Settings::General_CanceledWordInstall)
                                              << nothing << QVariant(QVariant::Bool);
        QTest::newRow("push sync")
                << int(Settings::Feature_PushSync) << nothing << QVariant(QVariant::Bool);
        QTest::newRow("bool from text")
                << int(Settings::Feature_WhatsNew) << QVariant("true") << QVariant(true);
        QTest::newRow("uint from digits") << int(Settings::General_LastAutomaticStylesUpdate)
                                          << QVariant("1700000000") << QVariant(1700000000u);
        // Text that is no number gives a null uint: the type is kept, but neither the text nor a
        // default comes through.
        QTest::newRow("uint from bad text") << int(Settings::General_LastAutomaticStylesUpdate)
                                            << QVariant("soon") << QVariant(QVariant::UInt);
        QTest::newRow("int from digits")
                << int(Settings::Debug_EnrichmentPollLimit) << QVariant("7") << QVariant(7);
        QTest::newRow("url from text") << int(Settings::CorvantaWeb_CslEditorUrl)
                                       << QVariant("https://editor.example.org/x/")
                                       << QVariant(QUrl("https://editor.example.org/x/"));
        // A key without a declared type returns what the store holds, so "6000" stays text, while
        // the default in the next row is a number.
        QTest::newRow("untyped keeps text")
                << int(Settings::General_HttpServerPort) << QVariant("6000") << QVariant("6000");
        QTest::newRow("untyped default")
                << int(Settings::General_HttpServerPort) << nothing << QVariant(50002);
        // This row and the next differ only in null against empty, which callers can tell apart
        // with isNull().
        QTest::newRow("null string default")
                << int(Settings::PDFExport_UnicodeFontPath) << nothing << QVariant(QString());
        QTest::newRow("empty string default") << int(Settings::Zotero_SqliteFilePath) << nothing
                                              << QVariant(QString(QLatin1String("")));
        QTest::newRow("no default") << int(Settings::Zotero_ApiKey) << nothing << QVariant();
    }

    void typedReads()
    {
        QFETCH(int, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // Written straight into the store, in the form a settings file would give back, so that
        // the conversion happens on reading.
        if (stored.isValid())
            m_store.setValue(Settings::keyName(Settings::Key(key)), stored);
        Settings settings(&m_store);
        const QVariant actual = settings.value(Settings::Key(key));
        // Type and nullness are compared on their own because comparing two QVariants can convert
        // between types and takes a null string as equal to an empty one.
        QCOMPARE(actual.userType(), expected.userType());
        QCOMPARE(actual.isNull(), expected.isNull());
        QCOMPARE(actual, expected);
    }

    void secretsLiveInTheCredentialStore_data()
    {
        QTest::addColumn<Settings::Key>("key");
        QTest::addColumn<Settings::StorageMode>("mode");
        QTest::newRow("proxy password")
                << Settings::CorvantaWeb_ProxyPassword << Settings::PersistentStorage;
        QTest::newRow("proxy password, run only")
                << Settings::CorvantaWeb_ProxyPassword << Settings::RunOnlyStorage;
        QTest::newRow("API key") << Settings::Zotero_ApiKey << Settings::PersistentStorage;
        QTest::newRow("API key, run only") << Settings::Zotero_ApiKey << Settings::RunOnlyStorage;
        QTest::newRow("Zotero client secret")
                << Settings::Zotero_OAuthClientSecret << Settings::PersistentStorage;
    }

    void secretsLiveInTheCredentialStore()
    {
        QFETCH(Settings::Key, key);
        QFETCH(Settings::StorageMode, mode);
        Settings settings(&m_store);
        // Has characters of one, two and three bytes in UTF-8, so a wrong encoding or a length
        // counted in characters on the way to the credential store would show.
        const QString secret = QStringLiteral("p\u00e4ss w\u00f6rd \u20ac42");
        QSignalSpy spy(&settings, &Settings::settingChanged);

        settings.setValue(key, secret, mode);
        QCOMPARE(settings.value(key).toString(), secret);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), secret);
        // The same secret again must send no signal, so the old value has to be found for the
        // comparison, wherever it is kept.
        settings.setValue(key, secret, mode);
        QCOMPARE(spy.count(), 1);

        // The settings store must not hold the secret in either mode.
        QVERIFY(!m_store.value(Settings::keyName(key), QVariant()).isValid());
        // A new store object reads the secret, independent of anything the Settings object may
        // remember. In run-only mode nothing may have been written there.
        const QString stored = DatabaseSettingStoreEncrypted().readSecret(key).toString();
        QCOMPARE(stored, mode == Settings::PersistentStorage ? secret : QString());

        // Also prepares the next row, since the same key is used with another mode and init() does
        // not reach the credential store.
        settings.remove(key);
        QVERIFY(!DatabaseSettingStoreEncrypted().readSecret(key).isValid());
        QVERIFY(settings.value(key).toString().isEmpty());
    }

    // What an earlier version left in the plain file is moved at first read.
    void secretsInThePlainFileAreMoved_data()
    {
        QTest::addColumn<Settings::Key>("key");
        QTest::addColumn<QVariant>("plain");
        QTest::addColumn<QString>("secret");
        // "p\u00e4ss" obfuscated as earlier versions wrote it.
        QByteArray scrambled = QStringLiteral("p\u00e4ss").toUtf8();
        const char pad[] = "k7#Qv9!pZ2@wL5$e";
        // The text is five bytes long in UTF-8, shorter than the pad, so the index needs no
        // wrapping here.
        for (int i = 0; i < scrambled.size(); ++i)
            scrambled[i] = char(scrambled.at(i) ^ pad[i]);
        // This row stores a byte array, the other two store text.
        QTest::newRow("obfuscated proxy password")
                << Settings::CorvantaWeb_ProxyPassword << QVariant(scrambled)
                << QStringLiteral("p\u00e4ss");
        QTest::newRow("plain proxy password")
                << Settings::CorvantaWeb_ProxyPassword << QVariant(QStringLiteral("old plain"))
                << QStringLiteral("old plain");
        QTest::newRow("API key") << Settings::Zotero_ApiKey
                                 << QVariant(QStringLiteral("zotero-key"))
                                 << QStringLiteral("zotero-key");
    }

    void secretsInThePlainFileAreMoved()
    {
        QFETCH(Settings::Key, key);
        QFETCH(QVariant, plain);
        QFETCH(QString, secret);
        // A secret left behind by another test could be returned in place of the planted one, so
        // it is removed first.
        DatabaseSettingStoreEncrypted().removeSecret(key);
        // Planted directly in the store, because setValue() of Settings would send it to the
        // credential store.
        m_store.setValue(Settings::keyName(key), plain);
        Settings settings(&m_store);
        // This read does the moving. The next two lines check both ends: gone from the settings
        // store and present in the credential store.
        QCOMPARE(settings.value(key).toString(), secret);
        QVERIFY(!m_store.value(Settings::keyName(key), QVariant()).isValid());
        QCOMPARE(DatabaseSettingStoreEncrypted().readSecret(key).toString(), secret);
        // A second Settings object has nothing cached, so it can find the secret only where it was
        // moved to.
        QCOMPARE(Settings(&m_store).value(key).toString(), secret);

        // Setting a null string deletes the stored secret instead of storing an empty one.
        settings.setValue(key, QString());
        QVERIFY(settings.value(key).toString().isEmpty());
        QVERIFY(!DatabaseSettingStoreEncrypted().readSecret(key).isValid());
    }

    void migrateFromVersion_data()
    {
        QTest::addColumn<QString>("lastRun");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("removed");
        QTest::newRow("1.9.3") << "1.9.3"
                               << "1.19.8" << true;
        QTest::newRow("0.9") << "0.9"
                             << "1.19.8" << true;
        // Compared as text, "1.10.0" would sort before "1.9.3" and the key would be removed. The
        // row holds only when the parts are compared as numbers.
        QTest::newRow("1.10.0") << "1.10.0"
                                << "1.19.8" << false;
        QTest::newRow("1.19.8") << "1.19.8"
                                << "1.19.8" << false;
        // When the last run had the current version nothing is removed, although 1.9.3 leads to a
        // removal in the first row.
        QTest::newRow("current version") << "1.9.3"
                                         << "1.9.3" << false;
        // With no version known from a last run, nothing is removed either.
        QTest::newRow("empty") << ""
                               << "1.19.8" << false;
    }

    void migrateFromVersion()
    {
        QFETCH(QString, lastRun);
        QFETCH(QString, current);
        QFETCH(bool, removed);
        const QString savedVersion = QCoreApplication::applicationVersion();
        // The application version belongs to the whole process. It is restored right after the
        // migration, before the first check can leave the function.
        QCoreApplication::setApplicationVersion(current);
        Settings settings(&m_store);
        settings.setValue(Settings::Feature_UsePlatformNetworkLib, true);
        settings.setValue(Settings::Feature_WhatsNew, true);

        settings.migrateFromVersion(lastRun);
        QCoreApplication::setApplicationVersion(savedVersion);

        QCOMPARE(settings.value(Settings::Feature_UsePlatformNetworkLib).toBool(), !removed);
        // Looks into the store itself, as a value of false alone could also come from a stored
        // false.
        QCOMPARE(m_store.value(QStringLiteral("Features/usePlatformNetworkLib"), QVariant())
                         .isValid(),
                 !removed);
        // A neighbouring key must survive the migration in every row.
        QCOMPARE(settings.value(Settings::Feature_WhatsNew).toBool(), true);
    }

    void clearDropsEverythingSilently()
    {
        Settings settings(&m_store);
        settings.setValue(Settings::Feature_WhatsNew, true);
        settings.setValue(Settings::CorvantaWeb_UserEmail, QStringLiteral("a@example.org"),
                          Settings::RunOnlyStorage);
        // A key written past Settings, to show that clear() empties the whole store and not just
        // the keys it has handled.
        m_store.setValue(QStringLiteral("elsewhere/key"), 1);
        QSignalSpy spy(&settings, &Settings::settingChanged);

        settings.clear();

        QCOMPARE(spy.count(), 0);
        // The run-only value is gone as well, so the mode falls back to the persistent one.
        QCOMPARE(settings.storageMode(Settings::CorvantaWeb_UserEmail),
                 Settings::PersistentStorage);
        QVERIFY(!settings.value(Settings::CorvantaWeb_UserEmail).isValid());
        QCOMPARE(settings.value(Settings::Feature_WhatsNew).toBool(), false);
        // Asks the QSettings object below the store, so that a forgotten key of any name would
        // show.
        QVERIFY(m_store.settings()->allKeys().isEmpty());
    }

    void organiserDefaultsFollowOtherKeys()
    {
        Settings settings(&m_store);
        // With an empty store all three switches are off. Their defaults are worked out from other
        // keys at each read, as the steps below show.
        QCOMPARE(settings.value(Settings::Organiser_Enabled), QVariant(false));
        QCOMPARE(settings.value(Settings::Organiser_RenameEnabled), QVariant(false));
        QCOMPARE(settings.value(Settings::Organiser_SubFoldersEnabled), QVariant(false));
        QVERIFY(settings.value(Settings::Organiser_OrganiserLocation)
                        .toString()
                        .endsWith(QLatin1String("/Corvanta Dorazer")));

        settings.setValue(Settings::Organiser_OrganiseFilesFormat, QStringLiteral("%a"));
        // Storing a file format turns the default for renaming on without the key itself being
        // written. A stored false then wins over that default.
        QCOMPARE(settings.value(Settings::Organiser_RenameEnabled), QVariant(true));
        settings.setValue(Settings::Organiser_RenameEnabled, false);
        QCOMPARE(settings.value(Settings::Organiser_RenameEnabled).toBool(), false);

        settings.setValue(Settings::Organiser_OrganiseFoldersFormat, QStringLiteral("%y"));
        QCOMPARE(settings.value(Settings::Organiser_SubFoldersEnabled), QVariant(true));

        // The computed default location does not count; a stored one does.
        QCOMPARE(settings.value(Settings::Organiser_Enabled), QVariant(false));
        settings.setValue(Settings::Organiser_OrganiserLocation, QStringLiteral("/tmp/organised"));
        QCOMPARE(settings.value(Settings::Organiser_Enabled), QVariant(true));
        // An explicit false must win even though a location is stored, which by itself turned the
        // organiser on.
        settings.setValue(Settings::Organiser_Enabled, false);
        QCOMPARE(settings.value(Settings::Organiser_Enabled).toBool(), false);
    }

    void cachedValuesFollowEveryWriter()
    {
        // Two objects share one store. The reader has to notice each change made behind its back,
        // although it keeps the values it has read.
        Settings reader(&m_store);
        Settings writer(&m_store);
        const Settings::Key key = Settings::General_RecentlyAddedDays;
        const QString name = Settings::keyName(key);
        QCOMPARE(reader.value(key).toInt(), 14);

        writer.setValue(key, 21);
        QCOMPARE(reader.value(key).toInt(), 21);

        // Written past both Settings objects, so dropping a cached value cannot be left to
        // Settings::setValue().
        m_store.setValue(name, 22);
        QCOMPARE(reader.value(key).toInt(), 22);

        // The third way in, through a view without a group, where the key name reaches the store
        // without a prefix.
        SettingsGroup root(&m_store);
        root.setValue(name, 23);
        QCOMPARE(reader.value(key).toInt(), 23);

        writer.remove(key);
        QCOMPARE(reader.value(key).toInt(), 14);

        // A run-only value belongs to the object it was set on: the reader sees 5, while the
        // writer still gets the default 14.
        reader.setValue(key, 5, Settings::RunOnlyStorage);
        QCOMPARE(reader.value(key).toInt(), 5);
        QCOMPARE(writer.value(key).toInt(), 14);
    }

    void deletedStoreLeavesDefaults()
    {
        // The store is allocated on the heap because deleteStore() deletes it. The shared m_store
        // could not be used here.
        Settings settings(new GlobalSettingStore);
        settings.setValue(Settings::General_RecentlyAddedDays, 40);
        QCOMPARE(settings.value(Settings::General_RecentlyAddedDays).toInt(), 40);
        settings.deleteStore();
        QVERIFY(!settings.store());
        // The 40 read before must not survive in the cache once its store is gone.
        QCOMPARE(settings.value(Settings::General_RecentlyAddedDays).toInt(), 14);
    }

    void readersOnOtherThreadsSeeTheLastWrite()
    {
        Settings settings(&m_store);
        const Settings::Key key = Settings::Debug_NetworkResponseDelay;
        const int last = 300;
        std::atomic<bool> writerDone {false};
        // Stale reads are counted and judged at the end on the test's own thread, as the check
        // macros are not meant for worker threads.
        std::atomic<int> staleReads {0};
        std::vector<std::thread> readers;
        readers.reserve(4);
        for (int i = 0; i < 4; ++i) {
            // The lambdas refer to local variables, which is possible because all the readers are
            // joined before the function returns.
            readers.emplace_back([&] {
                int previous = 0;
                while (!writerDone.load()) {
                    const int current = settings.value(key).toInt();
                    if (current < previous)
                        ++staleReads; // values only grow
                    previous = current;
                }
                // The flag is set after the last write, so a reader that has left the loop must
                // see that write.
                if (settings.value(key).toInt() != last)
                    ++staleReads;
            });
        }
        // Odd numbers are stored and even ones are set for this run, so from 2 on each odd write
        // is hidden: readers see 1, 2, 2, 4, 4 and so on. The visible value never goes down, and
        // since 300 is even, it ends at 300.
        for (int value = 1; value <= last; ++value) {
            settings.setValue(key, value,
                              value % 2 ? Settings::PersistentStorage : Settings::RunOnlyStorage);
        }
        writerDone = true;
        for (std::thread &reader : readers)
            reader.join();
        QCOMPARE(staleReads.load(), 0);
    }

    // deleteStore() waits for a reader that is inside the store.
    void deleteStoreWhileAReaderIsInside()
    {
        // A store whose value() stops halfway. It opens one gate to report that a reader is inside
        // and waits at the other, while the counter lets the destructor tell whether that reader
        // is still there.
        struct GatedStore : SettingStore
        {
            ThreadGate entered;
            ThreadGate leave;
            std::atomic<int> inside {0};
            // Points to a flag outside the object, since the flag is read after the store has been
            // deleted.
            std::atomic<bool> *deletedUnderReader = nullptr;
            ~GatedStore() override
            {
                if (inside.load() > 0)
                    deletedUnderReader->store(true);
            }
            void setValue(const QString &, const QVariant &) override { }
            QVariant value(const QString &, const QVariant &defaultValue) const override
            {
                // value() is const in the interface, but the gates and the counter have to change.
                // The object itself is not const, so the cast is allowed.
                auto *self = const_cast<GatedStore *>(this);
                ++self->inside;
                self->entered.open();
                self->leave.wait();
                --self->inside;
                return defaultValue;
            }
            void remove(const QString &) override { }
            void clear() override { }
            void sync() override { }
            bool isThreadSafe() const override { return true; }
        };
        std::atomic<bool> deletedUnderReader {false};
        auto *store = new GatedStore;
        store->deletedUnderReader = &deletedUnderReader;
        // Taken while the store exists. The reference becomes invalid with the deletion, so it is
        // not used again after the gate has been opened.
        ThreadGate &leave = store->leave;
        Settings settings(store);

        std::thread reader([&settings] { settings.value(Settings::General_RecentlyAddedDays); });
        // The deletion may start only when the reader is inside, otherwise it could finish first
        // and the test would prove nothing.
        QVERIFY(store->entered.wait());
        std::atomic<bool> deleted {false};
        std::thread deleter([&] {
            settings.deleteStore();
            // Set after the call has returned, so it tells whether deleteStore() came back early.
            deleted = true;
        });
        // Gives the deleter time to go wrong. A deleteStore() that did not wait would be finished
        // long before the 200 milliseconds are over.
        QTest::qWait(200);
        // Recorded before the gate opens, because from then on the deletion is allowed to finish.
        const bool deletedEarly = deleted.load();
        // Has to come before the joins: the reader waits for this gate and the deleter for the
        // reader, so joining first would never end.
        leave.open();
        reader.join();
        deleter.join();
        // Judged only after both joins, since a failed check returns and destroying a std::thread
        // that was not joined ends the process.
        QVERIFY(!deletedEarly);
        QVERIFY(!deletedUnderReader.load());
        QVERIFY(!settings.store());
        QCOMPARE(settings.value(Settings::General_RecentlyAddedDays).toInt(), 14);
    }

    void globalHelpersRemoveTheirKeys()
    {
        Settings *global = Settings::global();
        // Repeated calls must return the same object, so that values and signals are shared by the
        // whole process.
        QCOMPARE(Settings::global(), global);
        global->setValue(Settings::CorvantaWeb_UserEmail, QStringLiteral("a@example.org"));
        global->setValue(Settings::CorvantaWeb_UserUuid, QStringLiteral("uuid"));
        global->setValue(Settings::CorvantaWeb_OAuth2AccessToken, QStringLiteral("access"));
        global->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, QStringLiteral("refresh"));

        Settings::removePersonalInformation();
        QVERIFY(!global->value(Settings::CorvantaWeb_UserEmail).isValid());
        QVERIFY(!global->value(Settings::CorvantaWeb_UserUuid).isValid());
        // The tokens are not among the personal information and stay until they are removed by
        // their own call.
        QCOMPARE(global->value(Settings::CorvantaWeb_OAuth2AccessToken).toString(),
                 QStringLiteral("access"));

        Settings::removeAuthorizationTokens();
        // Reads as a null string, which also rules out an empty token left in place of the old
        // one.
        QVERIFY(global->value(Settings::CorvantaWeb_OAuth2AccessToken).toString().isNull());
        QVERIFY(global->value(Settings::CorvantaWeb_OAuth2RefreshToken).toString().isNull());
    }

private:
    // Outlives the Settings objects, which are local to each test. None of the tests may call
    // deleteStore() on an object that uses it.
    GlobalSettingStore m_store;
};

// The moc output follows because the class with Q_OBJECT is defined in this source file.
CORVANTA_TEST_CLASS(SettingsTest)
#include "tst_Settings.moc"
