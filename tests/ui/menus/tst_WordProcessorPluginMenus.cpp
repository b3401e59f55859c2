#include "common/TestRegistry.h"

#include "ui/MenuClicks.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/menus/OpenOfficePluginMenus.h"
#include "ui/menus/WordMenus.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <thread>

// A Word plug-in installer with a plug-in state the test sets, writing down
// what it is asked to do (and the cancelled-install setting it saw then).
class PluginMenusTestWordInstaller : public WordPluginInstaller
{
public:
    // The log belongs to the test; the installer only appends to it. The test can clear it between
    // steps to look at the calls of one click.
    explicit PluginMenusTestWordInstaller(QStringList *log)
        : WordPluginInstaller(nullptr, nullptr)
        , m_log(log)
    { }

    bool compatibleVersionOfWordInstalled() override { return compatible; }
    bool checkWordVersionAndInstall() override
    {
        // Installing copies `ready` to `installed`, so the menu sees a current plug-in when it
        // asks again.
        m_log->append(QStringLiteral("install"));
        installed = ready;
        return true;
    }
    // Logs the feedback mode as its number: 1 for the automatic update at start-up, 0 for a click
    // in the menu. On failure `installed` keeps its old value.
    bool checkWordVersionAndUpdate(FeedbackMode feedback) override
    {
        m_log->append(QStringLiteral("update %1").arg(int(feedback)));
        if (updateSucceeds)
            installed = ready;
        return updateSucceeds;
    }
    void uninstall(FeedbackMode feedback) override
    {
        // The setting is read at the moment of the call, which makes the order visible in the log:
        // "cancelled=true" can appear only if the refusal was stored first. "unset" means there is
        // no stored value.
        m_log->append(QStringLiteral("uninstall %1 cancelled=%2")
                              .arg(int(feedback))
                              .arg(Settings::global()
                                           ->store()
                                           ->value(QStringLiteral("cancelledWordInstall"),
                                                   QStringLiteral("unset"))
                                           .toString()));
        installed.clear();
    }
    QString latestInstalledWordPluginVersion() override { return installed; }
    QString pluginVersionReadyForInstall() override { return ready; }
    void removeOldWordPluginVersions() override { m_log->append(QStringLiteral("clean")); }
    void migrateWord() override { m_log->append(QStringLiteral("migrate")); }
    QString minimumSupportedWordVersion() override { return QStringLiteral("2016"); }

    // Empty means that no plug-in is installed.
    QString installed;
    // The version on offer. Tests that set "1.19.4" as installed have a current plug-in, and those
    // with "1.18.0" an older one.
    QString ready = QStringLiteral("1.19.4");
    bool compatible = true;
    bool updateSucceeds = true;

private:
    QStringList *m_log;
};

// The OpenOffice installer thread's stand-in: suites as given, reports sent
// from a worker thread as the real thread sends them.
class PluginMenusTestInstallerThread : public IOpenOfficePluginInstallerThread
{
public:
    QList<OpenOfficeVersion> availableOpenOfficeVersions() override { return versions; }
    // Only notes the pair of suite and action as numbers. Together with the start count it shows
    // what a click asked for, without running an installation.
    void setAction(OpenOfficeVersion::Suite suite, Action action) override
    {
        requested.append(qMakePair(int(suite), int(action)));
    }
    // Starts no thread. Status reports therefore come only when a test calls reportFromWorker(),
    // which keeps their timing in the test's hands.
    void start() override { ++starts; }

    // Joined rather than waited for with QThread::wait(): the thread
    // sanitizer sees a join order what the worker did (the report posted,
    // this object read) before the test goes on.
    void reportFromWorker(OpenOfficeVersion::Suite suite, bool install, bool uninstall)
    {
        // The signal leaves a thread other than the receiver's, so Qt queues it for the receiver's
        // event loop. When this function returns the report is posted but not yet handled, and
        // callers must let events run before they look at the menu.
        std::thread worker([=] { emit setActionVisibility(suite, install, uninstall); });
        worker.join();
    }

    QList<OpenOfficeVersion> versions;
    QList<QPair<int, int>> requested;
    int starts = 0;
};

// The Tools menu's word-processor plug-in entries, clicked as a user does,
// over installers behind their interfaces.
class WordProcessorPluginMenusTest : public QObject
{
    Q_OBJECT

    struct Tools
    {
        Tools()
        {
            menu = window.menuBar()->addMenu(QStringLiteral("&Tools"));
            install = menu->addAction(QStringLiteral("Install MS Word Plugin"));
            uninstall = menu->addAction(QStringLiteral("Uninstall MS Word Plugin"));
            update = menu->addAction(QStringLiteral("Update MS Word Plugin"));
            // Added last, as the fixed point before which the office suite entries are expected.
            citeAddIn = menu->addAction(QStringLiteral("Install Citation Add-In"));
            word = new WordMenus(install, uninstall, update, &window);
        }

        QStringList visibleWordEntries() const
        {
            QStringList shown;
            // The order is fixed here as install, uninstall, update, and the expected lists in the
            // tests must follow it.
            for (QAction *action : {install, uninstall, update}) {
                if (action->isVisible())
                    shown << action->text();
            }
            return shown;
        }

        QMainWindow window;
        QMenu *menu = nullptr;
        QAction *install = nullptr;
        QAction *uninstall = nullptr;
        QAction *update = nullptr;
        QAction *citeAddIn = nullptr;
        WordMenus *word = nullptr;
    };

    static OpenOfficeVersion suite(OpenOfficeVersion::Suite suite, const QString &version,
                                   const QString &path)
    {
        OpenOfficeVersion found;
        found.suite = suite;
        found.version = Version(version);
        found.path = path;
        return found;
    }

private slots:
    void cleanup()
    {
        // Both settings influence later tests: the last platform decides whether a plug-in counts
        // as outdated, and the refusal would show up in the uninstall log as "true" where "unset"
        // is expected.
        Settings::global()->remove(Settings::General_LastRunPlatform);
        Settings::global()->remove(Settings::General_CanceledWordInstall);
    }

    void withoutWordTheEntriesStayHidden()
    {
        Tools tools;
        QVERIFY(!tools.word->installer());
        // With no installer set, the start-up check must return without showing anything.
        tools.word->updateAndCleanWordPluginInstall();
        QCOMPARE(tools.visibleWordEntries(), QStringList());
        // trigger() fires the action directly, since the entry is hidden. No refusal may be
        // stored, as there is no plug-in the user could have refused.
        tools.uninstall->trigger();
        QVERIFY(!Settings::global()
                         ->store()
                         ->value(QStringLiteral("cancelledWordInstall"), QVariant())
                         .isValid());
    }

    void entriesFollowTheInstalledPlugin_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("lastRunPlatform");
        // The enum travels through the table as a number and is cast back before the call.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("updateSucceeds");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("calls");
        const QString current = Platform::operatingSystemVersionString();
        const QStringList uninstallOnly {"Uninstall MS Word Plugin"};
        const QStringList outdated {"Uninstall MS Word Plugin", "Update MS Word Plugin"};
        // With nothing installed there is nothing to migrate or update, so only the cleaning of
        // old versions is logged.
        QTest::newRow("none installed")
                << QString() << QString() << int(WordMenus::AutoUpdate) << true
                << QStringList {"Install MS Word Plugin"} << QStringList {"clean"};
        // A platform that was never recorded counts as unchanged: the plug-in is migrated, not
        // updated.
        QTest::newRow("current, no platform yet")
                << "1.19.4" << QString() << int(WordMenus::AutoUpdate) << true << uninstallOnly
                << QStringList {"migrate", "clean"};
        QTest::newRow("current on the same platform")
                << "1.19.4" << current << int(WordMenus::AutoUpdate) << true << uninstallOnly
                << QStringList {"migrate", "clean"};
        // The installed version equals the one on offer, so it is the different platform alone
        // that causes the update. The update takes the place of the migration seen in the two rows
        // before.
        QTest::newRow("other platform, updated at once")
                << "1.19.4"
                << "Linux-0.0.1" << int(WordMenus::AutoUpdate) << true << uninstallOnly
                << QStringList {"update 1", "clean"};
        // `installed` stays at "1.19.4", equal to the version on offer, and still the update entry
        // is shown. A failed update after a platform change must leave the user a way to try
        // again.
        QTest::newRow("other platform, update failed")
                << "1.19.4"
                << "Linux-0.0.1" << int(WordMenus::AutoUpdate) << false << outdated
                << QStringList {"update 1", "clean"};
        // Without automatic updates the older plug-in is left alone and merely offered for update.
        QTest::newRow("older version, no automatic update")
                << "1.18.0" << QString() << int(WordMenus::NoAutoUpdate) << true << outdated
                << QStringList {"clean"};
    }

    void entriesFollowTheInstalledPlugin()
    {
        QFETCH(QString, installed);
        QFETCH(QString, lastRunPlatform);
        QFETCH(int, mode);
        QFETCH(bool, updateSucceeds);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, calls);
        // An empty column leaves the setting unset, which is the "no platform yet" case.
        if (!lastRunPlatform.isEmpty())
            Settings::global()->setValue(Settings::General_LastRunPlatform, lastRunPlatform);
        Tools tools;
        QStringList log;
        auto *installer = new PluginMenusTestWordInstaller(&log);
        installer->installed = installed;
        installer->updateSucceeds = updateSucceeds;
        // The installer is created with new and handed over here; the test keeps its pointer but
        // does not delete it.
        tools.word->setInstaller(installer);
        QCOMPARE(tools.visibleWordEntries(), QStringList()); // until the start-up check
        tools.word->updateAndCleanWordPluginInstall(WordMenus::AutoUpdateMode(mode));
        QCOMPARE(tools.visibleWordEntries(), shown);
        QCOMPARE(log, calls);
    }

    void commandsFromTheMenu()
    {
        Tools tools;
        QStringList log;
        auto *installer = new PluginMenusTestWordInstaller(&log);
        installer->installed = QStringLiteral("1.18.0");
        tools.word->setInstaller(installer);
        tools.word->updateAndCleanWordPluginInstall(WordMenus::NoAutoUpdate);
        // Drops the call logged by the start-up check, so the next comparison holds only what the
        // click caused.
        log.clear();

        // Update: with feedback to the user.
        QVERIFY(MenuClicks::clickEntry(tools.menu, QStringLiteral("Update MS Word Plugin")));
        QCOMPARE(log, QStringList({"update 0", "clean"}));
        // The update raised the installed version from "1.18.0" to "1.19.4", so there is nothing
        // left to update and only uninstalling is offered.
        QCOMPARE(tools.visibleWordEntries(), QStringList {"Uninstall MS Word Plugin"});

        // Uninstall: the refusal is stored before the plug-in goes.
        log.clear();
        QVERIFY(MenuClicks::clickEntry(tools.menu, QStringLiteral("Uninstall MS Word Plugin")));
        QCOMPARE(log, QStringList({"uninstall 0 cancelled=true", "clean"}));
        // The stored value is the text "true" and not a boolean.
        QCOMPARE(Settings::global()->store()->value(QStringLiteral("cancelledWordInstall"),
                                                    QVariant()),
                 QVariant(QStringLiteral("true")));
        QCOMPARE(tools.visibleWordEntries(), QStringList {"Install MS Word Plugin"});

        log.clear();
        QVERIFY(MenuClicks::clickEntry(tools.menu, QStringLiteral("Install MS Word Plugin")));
        // Installing from the menu is followed by the migration and the cleaning, in that order.
        QCOMPARE(log, QStringList({"install", "migrate", "clean"}));
        QCOMPARE(tools.visibleWordEntries(), QStringList {"Uninstall MS Word Plugin"});
    }

    void aWordTooOldLosesThePluginAfterSayingSo()
    {
        Tools tools;
        QStringList log;
        auto *installer = new PluginMenusTestWordInstaller(&log);
        installer->installed = QStringLiteral("1.19.4");
        installer->compatible = false;
        tools.word->setInstaller(installer);
        QString told;
        // Queued before the check because the message box blocks inside its own event loop. The
        // timer fires in that loop, reads the box and closes it; without accept() the call below
        // would not return.
        QTimer::singleShot(0, [&told] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // If no box is open the text stays empty, and the comparison below fails instead of
            // the test crashing here.
            if (!box)
                return;
            told = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                    + box->informativeText();
            box->accept();
        });
        tools.word->updateAndCleanWordPluginInstall();
        QCOMPARE(told,
                 QStringLiteral("Corvanta Dorazer|The Corvanta plugin requires Microsoft Word 2016 "
                                "or later.|Please upgrade to a supported version of MS Word "
                                "and re-install the Corvanta plugin through Corvanta Dorazer's "
                                "'Tools' menu. Sorry for the inconvenience."));
        // "cancelled=unset" is the point here: a removal forced by an old Word is not stored as
        // the user's refusal, unlike the uninstall command in the menu.
        QCOMPARE(log, QStringList({"uninstall 1 cancelled=unset", "clean"}));
        QCOMPARE(tools.visibleWordEntries(), QStringList {"Install MS Word Plugin"});
    }

    void officeSuitesGetAnEntryEachThatFollowsTheReports()
    {
        Tools tools;
        // Declared before the menus object that uses it, so it is destroyed after it.
        PluginMenusTestInstallerThread thread;
        // Two installations of one suite at different paths. Reports name only the suite, so they
        // cannot say which installation is meant.
        thread.versions
                = {suite(OpenOfficeVersion::LibreOffice, "6.0.3", "/opt/lo6/program/unopkg"),
                   suite(OpenOfficeVersion::LibreOffice, "7.4.1", "/opt/lo7/program/unopkg")};
        OpenOfficePluginMenus office(&thread, tools.menu, tools.citeAddIn, nullptr);
        QCOMPARE(thread.starts, 1); // the first status check

        // Both installations got an entry, in front of the add-in entry.
        QList<QAction *> suites;
        for (QAction *action : tools.menu->actions()) {
            if (action->objectName() == QLatin1String("actionLibreOfficePluginInstall"))
                suites << action;
        }
        QCOMPARE(suites.size(), 2);
        const QList<QAction *> all = tools.menu->actions();
        // The second entry stands directly in front of the add-in entry.
        QCOMPARE(all.indexOf(suites.at(1)) + 1, all.indexOf(tools.citeAddIn));
        // The entries stay hidden until a first report says what can be done.
        QVERIFY(!suites.at(0)->isVisible() && !suites.at(1)->isVisible());

        // Only the last installation of the suite follows the reports.
        thread.reportFromWorker(OpenOfficeVersion::LibreOffice, true, false);
        // Polls because the queued report is handled only once events run; a plain check here
        // would look too early.
        QTRY_VERIFY(suites.at(1)->isVisible());
        QCOMPARE(suites.at(1)->text(), QStringLiteral("Install LibreOffice Plugin"));
        QVERIFY(!suites.at(0)->isVisible());
        // A suite without an entry is ignored.
        thread.reportFromWorker(OpenOfficeVersion::OpenOffice, true, true);
        // The expected result is that nothing changes, so there is no condition to poll for. The
        // short wait gives the queued report time to be handled before the entries are counted.
        QTest::qWait(20);
        QCOMPARE(tools.menu->actions().size(), all.size());

        QVERIFY(MenuClicks::clickEntry(tools.menu, QStringLiteral("Install LibreOffice Plugin")));
        // The text of the entry and the requested action go together: "Install" asks for
        // InstallOrUpdate. The start count rises from 1 to 2, as the click has to start the thread
        // again after setting the action.
        QCOMPARE(thread.requested,
                 (QList<QPair<int, int>> {{OpenOfficeVersion::LibreOffice,
                                           IOpenOfficePluginInstallerThread::InstallOrUpdate}}));
        QCOMPARE(thread.starts, 2);

        thread.reportFromWorker(OpenOfficeVersion::LibreOffice, false, true);
        // The same entry switches from installing to uninstalling when a report reverses the two
        // flags; no second entry is added for it.
        QTRY_COMPARE(suites.at(1)->text(), QStringLiteral("Uninstall LibreOffice Plugin"));
        QVERIFY(suites.at(1)->isVisible() && suites.at(1)->isEnabled());
        QVERIFY(MenuClicks::clickEntry(tools.menu, QStringLiteral("Uninstall LibreOffice Plugin")));
        QCOMPARE(thread.requested.last(),
                 qMakePair(int(OpenOfficeVersion::LibreOffice),
                           int(IOpenOfficePluginInstallerThread::Uninstall)));
        // One start for the first check and one for each of the two clicks.
        QCOMPARE(thread.starts, 3);

        // Neither possible: the entry hides.
        thread.reportFromWorker(OpenOfficeVersion::LibreOffice, false, false);
        // Also polled, since hiding depends on a queued report just as showing did.
        QTRY_VERIFY(!suites.at(1)->isVisible());
        QVERIFY(!suites.at(0)->isVisible());
    }
};

CORVANTA_TEST_CLASS(WordProcessorPluginMenusTest)
#include "tst_WordProcessorPluginMenus.moc"
