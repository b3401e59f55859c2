/*
 * Drives the debug console dialog through its real widgets, by key presses, button clicks and menu
 * choices, and checks the effect in the log view, the settings, the file system or a substituted
 * backup service. One helper sends Qt messages through the program's handler for the length of a
 * scope. The other answers modal dialogs from a timer, so it has to exist before the click that
 * opens one, since that click returns only after the dialog has closed. The tests share
 * process-wide state such as the global settings, the log level and the installed console, so a
 * test that changes it has to leave it fit for the next one.
 */
#include "common/TestRegistry.h"

#include "common/RecordingDesktopOpener.h"
#include "common/TestTime.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/log/LogMessageProcessor.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingsModel.h"
#include "services/backup/BackupService.h"
#include "ui/NotesLibrary.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/dialogs/DebugDialog.h"
#include "ui/dialogs/DebugDialogShortcut.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QtTest>

// Routes Qt messages through the program's own master handler (as main does)
// instead of the test log, and puts the test log's handler back afterwards.
class ProgramMessageRouting
{
public:
    // Installing a null handler returns the one that was active, which is the only way to get hold
    // of the test log's handler before install() takes its place.
    ProgramMessageRouting()
        : m_testHandler(qInstallMessageHandler(nullptr))
    {
        LogMessageProcessor::install();
    }
    ~ProgramMessageRouting() { qInstallMessageHandler(m_testHandler); }

    // A copy would put the test log's handler back when it is destroyed, while the original scope
    // still expects the program's routing.
    ProgramMessageRouting(const ProgramMessageRouting &) = delete;
    ProgramMessageRouting &operator=(const ProgramMessageRouting &) = delete;

private:
    QtMessageHandler m_testHandler;
};

// Answers the modal dialogs that come up while it lives: a file dialog with
// the given path, a message box with the given button; keeps the texts seen.
class ModalAnswerer
{
public:
    // The path matters only when a file dialog comes up. The answer applies to each message box
    // except the overwrite question.
    explicit ModalAnswerer(QMessageBox::StandardButton answer, const QString &path = QString())
    {
        // The lambda uses this without a context object. That holds because the timer is a member,
        // so the connection ends together with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer, path] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *fileDialog = qobject_cast<QFileDialog *>(modal)) {
                fileDialogTitle = fileDialog->windowTitle();
                fileDialog->setDirectory(QFileInfo(path).absolutePath());
                // "fileNameEdit" is the object name inside Qt's own widget-based file dialog.
                // Directory and name are set separately, so "/tmp/x/support-log.txt" becomes the
                // directory "/tmp/x" and the name "support-log.txt".
                if (auto *nameEdit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    nameEdit->setText(QFileInfo(path).fileName());
                // Queued: accepting over an existing file asks in a box of its
                // own, which this timer must still be free to answer.
                QMetaObject::invokeMethod(fileDialog, "accept", Qt::QueuedConnection);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // The overwrite question gets Yes whatever answer was configured, and it is not
                // recorded, so the lists hold only the boxes a test wants to compare. It is
                // recognised by its English text.
                if (box->text().contains(QStringLiteral("already exists"))) {
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
                titles << box->windowTitle();
                texts << box->text();
                // button() returns null when the box does not offer the configured button. Closing
                // it then keeps the test from hanging in the modal loop.
                if (QAbstractButton *button = box->button(answer))
                    button->click();
                else
                    box->close();
            }
        });
        // The timer repeats, so several dialogs in a row are each answered. It also fires inside
        // the nested event loop of a modal dialog.
        m_timer.start(20);
    }

    // Stays empty when no file dialog came up.
    QString fileDialogTitle;
    // Grows in step with texts, so the same index refers to the same box. Comparing the whole list
    // also proves how many boxes appeared.
    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. The static helpers sit outside the slots section so that they are not run
// as tests.
class DebugDialogTest : public QObject
{
    Q_OBJECT

private:
    // Finds a button by its exact text, including any mnemonic ampersand, and returns null if
    // there is none.
    static QPushButton *button(QWidget *dialog, const QString &text)
    {
        for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // Logs from another thread and blocks until that thread has ended. The calling thread's event
    // loop does not run meanwhile, so anything queued for the console is still pending on return.
    // A failed QVERIFY leaves only this helper, before the delete, because destroying a running
    // QThread aborts the program.
    static void warnFromWorker(const QString &text)
    {
        // noquote() leaves out quotes and escapes, so the log view can be searched for the text
        // verbatim.
        QThread *worker = QThread::create([text] { qWarning().noquote() << text; });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
    }

private slots:
    void shortcutShowsOneConsoleWithoutStoreTools()
    {
        QWidget window;
        DebugDialog::createShortcut(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        // Key shortcuts work only in the active window, so activation has to be complete before
        // the key press.
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));

        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        auto *shortcut = window.findChild<DebugDialogShortcut *>();
        QVERIFY(shortcut);
        // A QPointer turns null if the console is destroyed, so the comparison after the second
        // key press cannot match a new console that happens to reuse the address.
        QPointer<DebugDialog> first = shortcut->debugDialog();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Corvanta Dorazer Debug Console"));

        // Opening the console may have moved activation away from the window that owns the
        // shortcut.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shortcut->debugDialog(), first.data());
        QCOMPARE(window.findChildren<DebugDialogShortcut *>().size(), 1);
        // Counting top-level widgets also finds a second console that the shortcut does not point
        // to.
        int consoles = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            consoles += qobject_cast<DebugDialog *>(top) ? 1 : 0;
        QCOMPARE(consoles, 1);

        // The shortcut's console knows no store: sync reset is off and the
        // import history reset only warns.
        QPushButton *resetSync = button(first, QStringLiteral("Reset Last Sync State"));
        QVERIFY(resetSync);
        QVERIFY(!resetSync->isEnabled());
        QPushButton *resetImports = button(first, QStringLiteral("Reset Import History"));
        QVERIFY(resetImports);
        // Has to be set up before the click. It also makes the test fail if the warning never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, "No import history manager available to reset");
        QTest::mouseClick(resetImports, Qt::LeftButton);
    }

    void logViewShowsWorkerMessagesOnlyWhileInstalled_data()
    {
        // The rows go from ASCII to accented Latin letters to Chinese, so a lossy text conversion
        // on the way to the view would show.
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << QStringLiteral("worker says hello");
        QTest::newRow("accented") << QStringLiteral("Gr\u00fc\u00dfe aus M\u00fcnchen, caf\u00e9");
        QTest::newRow("chinese") << QStringLiteral("\u4e2d\u6587\u65e5\u5fd7");
    }

    void logViewShowsWorkerMessagesOnlyWhileInstalled()
    {
        QFETCH(QString, message);
        ProgramMessageRouting routing;
        // Created on the heap because the test destroys it midway and then looks at what is still
        // registered.
        auto *console = new DebugDialog(nullptr, Qt::Dialog);
        console->installMessageHandler();
        QCOMPARE(DebugDialog::installedDebugDialog(), console);

        warnFromWorker(message);
        // Handed over through the event queue, not written from the worker.
        QVERIFY(!console->logView()->toPlainText().contains(message));
        // Counts instead of searching, so a message delivered twice fails as well.
        QTRY_COMPARE(console->logView()->toPlainText().count(message), 1);

        delete console;
        QVERIFY(!DebugDialog::installedDebugDialog());
        QVERIFY(!LogMessageProcessor::instance()->handlers().contains(&DebugDialog::messageHandler));
        // Nothing is left to reach a destroyed console.
        warnFromWorker(QStringLiteral("after the console"));
        // Runs the event loop so that a delivery still queued for the deleted console would be
        // carried out here and not go unnoticed.
        QTest::qWait(50);
    }

    void replacedConsoleGetsNoMoreMessages()
    {
        // Declared before the consoles and therefore destroyed after them, so the program's
        // handler stays in place until both are gone.
        ProgramMessageRouting routing;
        DebugDialog first;
        first.installMessageHandler();
        DebugDialog second;
        second.installMessageHandler();
        warnFromWorker(QStringLiteral("for the second"));
        QTRY_VERIFY(second.logView()->toPlainText().contains(QStringLiteral("for the second")));
        QVERIFY(!first.logView()->toPlainText().contains(QStringLiteral("for the second")));
        // Only one registration serves whichever console is installed.
        QCOMPARE(LogMessageProcessor::instance()->handlers().count(&DebugDialog::messageHandler), 1);
    }

    void verboseLoggingLastsForTheRunOnly()
    {
        ProgramMessageRouting routing;
        const DebugLog::LogLevel before = applicationDebugLog()->logLevel();
        // A known starting level, since the check box shows the level in force when the console is
        // created.
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        {
            // The inner scope destroys the console before the stored setting is read, so a write
            // during destruction would be caught too.
            DebugDialog console;
            console.installMessageHandler();
            auto *verbose = console.findChild<QCheckBox *>();
            QVERIFY(verbose);
            QCOMPARE(verbose->text(), QStringLiteral("Enable Verbose Logging"));
            QVERIFY(!verbose->isChecked());
            console.show();
            verbose->click();
            QVERIFY(verbose->isChecked());
            QCOMPARE(applicationDebugLog()->logLevel(), DebugLog::Verbose);
            // No waiting is needed here: this message is logged on the GUI thread and shows at
            // once, unlike those from a worker.
            QVERIFY(console.logView()->toPlainText().contains(
                    QStringLiteral("Setting logging level to: Verbose")));
        }
        // An invalid value means that the key was never stored, which is stricter than finding it
        // false.
        QVERIFY(!storedGlobalSetting("General/verboseLogging").isValid());
        QVERIFY(!Settings::global()->value(Settings::General_VerboseLogging).toBool());

        // A new run takes its level from the stored setting, which a new
        // console shows.
        applicationDebugLog()->setLogLevel(
                Settings::global()->value(Settings::General_VerboseLogging).toBool()
                        ? DebugLog::Verbose
                        : DebugLog::Standard);
        DebugDialog next;
        QVERIFY(!next.findChild<QCheckBox *>()->isChecked());
        applicationDebugLog()->setLogLevel(before);
    }

    void profilerStatsGoIntoAPrivateFolder()
    {
        // Someone else's link where the shared name would be.
        const QString shared = QDir(QDir::tempPath()).filePath(QStringLiteral("cd-profiler-stats.csv"));
        // The link's target does not exist yet, so if "victim" appears later, the stats were
        // written through the link.
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        // QFile::link() fails if the name is already taken, for instance by an earlier run.
        QFile::remove(shared);
        QVERIFY(QFile::link(victim, shared));

        RecordingDesktopOpener opener;
        DebugDialog console;
        console.show();
        QTest::mouseClick(button(&console, QStringLiteral("Show Profiler Stats")), Qt::LeftButton);
        QFile::remove(shared);

        QCOMPARE(opener.opened.size(), 1);
        const QString path = opener.opened.first().toLocalFile();
        QVERIFY(!QFile::exists(victim));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("cd-profiler-stats.csv"));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!QFileInfo(path).isSymLink());
        // The folder must lie directly inside the temporary directory without being that directory
        // itself.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QVERIFY(folder.absoluteFilePath() != QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        // Masks out all but the rights of other users. Mode 0700 leaves nothing and passes, while
        // 0755 would leave read and execute and fail.
        QCOMPARE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFileDevice::Permissions());
    }

    void dataCleanerStoresRepairOnlyOnYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }

    void dataCleanerStoresRepairOnlyOnYes()
    {
        QFETCH(int, answer);
        // Starts with no repair request and a stored failure flag, so Yes has to change both
        // values and No has to change neither.
        Settings::global()->remove(Settings::General_RepairDatabase);
        Settings::global()->setValue(Settings::General_RepairDatabaseFailed, true,
                                     Settings::PersistentStorage, Settings::SyncNow);
        {
            DebugDialog console;
            console.show();
            ModalAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
            QTest::mouseClick(button(&console, QStringLiteral("Run Data Cleaner")), Qt::LeftButton);
            QCOMPARE(answerer.titles, QStringList{QStringLiteral("Clean data")});
        }
        if (answer == QMessageBox::Yes) {
            QCOMPARE(storedGlobalSetting("General/repairDatabase"), QVariant(true));
            QCOMPARE(storedGlobalSetting("General/repairDatabaseFailed").toBool(), false);
        } else {
            QVERIFY(!storedGlobalSetting("General/repairDatabase").isValid());
            QCOMPARE(storedGlobalSetting("General/repairDatabaseFailed").toBool(), true);
        }
        // Removes both values so that later tests do not start with a pending repair or a recorded
        // failure.
        Settings::global()->remove(Settings::General_RepairDatabase);
        Settings::global()->remove(Settings::General_RepairDatabaseFailed);
    }

    // "Save Log" replaces the chosen file with a copy of the newest log file.
    void saveLogCopiesTheNewestLog()
    {
        // This path is only a prefix: the log files add a date and an extension to it, as in the
        // two names below.
        const QString logBase = Locations::logFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(logBase).absolutePath()));
        // Creates or truncates the file and reports success only if all bytes were accepted.
        const auto write = [](const QString &path, const QByteArray &text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        // The older log is written first, so the order of the names and the order of writing agree
        // on which one is newest.
        QVERIFY(write(logBase + QStringLiteral("-2026-12-01.txt"), "older run\n"));
        QVERIFY(write(logBase + QStringLiteral("-2026-12-14.txt"), "newest run\nsecond line\n"));
        QTemporaryDir target;
        const QString saved = target.filePath(QStringLiteral("support-log.txt"));
        // The existing file has 57 bytes and the newest log 23. Overwriting without truncating
        // would leave 34 old bytes at the end, which the final comparison would catch. Its
        // presence also brings up the overwrite question.
        QVERIFY(write(saved, "something the user kept here before, longer than the log\n"));

        DebugDialog console;
        console.show();
        ModalAnswerer answerer(QMessageBox::Ok, saved);
        QTest::mouseClick(button(&console, QStringLiteral("Save Log")), Qt::LeftButton);
        QCOMPARE(answerer.fileDialogTitle, QStringLiteral("Select Log File Path"));
        QFile copy(saved);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("newest run\nsecond line\n"));
    }

    // A backup that cannot start (another one runs) is reported; one that
    // starts is not.
    void autoBackupReportsABackupThatCannotStart_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::newRow("cannot start") << false;
        QTest::newRow("starts") << true;
    }

    void autoBackupReportsABackupThatCannotStart()
    {
        QFETCH(bool, starts);
        // Replaces the backup call with one that records how it was used and returns a chosen
        // result, where false stands for a backup that could not start.
        class BusyBackups : public BackupService
        {
        public:
            explicit BusyBackups(bool starts)
                : m_starts(starts)
            {
            }
            bool createInternalBackupNow(bool wait, const SqliteDatabase::Pointer &) override
            {
                waited = wait;
                ++calls;
                return m_starts;
            }
            int calls = 0;
            bool waited = false;

        private:
            bool m_starts;
        };
        // The reference count lives in the object itself, so this pointer keeps it alive after the
        // override is cleared and its counters can still be read.
        QExplicitlySharedDataPointer<BusyBackups> backups(new BusyBackups(starts));
        BackupService::setOverwritten(BackupService::Pointer(backups.data()));
        DebugDialog console;
        console.show();
        ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(button(&console, QStringLiteral("Perform Auto-Backup")), Qt::LeftButton);
        // Leaves about five timer ticks for a box that comes up late. Without this, the row that
        // expects no box could pass too early.
        QTest::qWait(100);
        // Cleared before the checks, because a failing check returns at once and would leave the
        // override to later tests.
        BackupService::setOverwritten({});
        QCOMPARE(backups->calls, 1);
        QVERIFY(backups->waited);
        if (starts) {
            QVERIFY(answerer.texts.isEmpty());
        } else {
            QCOMPARE(answerer.titles, QStringList {QStringLiteral("Failed")});
            QCOMPARE(answerer.texts, QStringList {QStringLiteral("Could not create an auto backup.")});
        }
    }

    // The settings table's menu: "Reset" is disabled below the last row and
    // on a row puts that setting back to its default.
    void settingsMenuResetsTheClickedRow()
    {
        Settings *settings = Settings::global();
        const QVariant defaultPort = settings->defaultValue(Settings::General_HttpServerPort);
        // Seven above the default, so a reset is always visible as a change.
        settings->setValue(Settings::General_HttpServerPort, defaultPort.toInt() + 7);
        DebugDialog console;
        // Tall enough for empty space below the last row.
        console.resize(512, 3000);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console, TestTime::scaled(5000)));
        QTableView *table = console.settingsTable();
        auto *tabs = console.findChild<QTabWidget *>();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs->tabBar()->tabRect(2).center());
        QCOMPARE(tabs->currentIndex(), 2);
        QTRY_VERIFY(table->isVisible());
        table->window()->activateWindow();
        // Looks the row up by the setting's name in the first column, so the test does not depend
        // on the table's order. It stays -1 if the name is missing.
        int row = -1;
        for (int i = 0; i < table->model()->rowCount(); ++i)
            if (table->model()->index(i, 0).data().toString() == QLatin1String("General_HttpServerPort"))
                row = i;
        QVERIFY(row >= 0);

        // Opens the menu at a point of the table's viewport and answers it.
        const auto openMenu = [table](const QPoint &pos, bool chooseReset) {
            bool resetEnabled = false;
            bool shown = false;
            // Scheduled before the event is sent, because an open menu blocks inside sendEvent()
            // until it is closed.
            QTimer::singleShot(50, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                shown = true;
                // value(0) gives null for an empty menu, where at(0) would be out of range.
                QAction *reset = menu->actions().value(0);
                resetEnabled = reset && reset->text() == QLatin1String("Reset") && reset->isEnabled();
                if (chooseReset && resetEnabled) {
                    menu->setActiveAction(reset);
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    // The menu is closed in the remaining cases too, otherwise sendEvent() would
                    // not return.
                    menu->close();
                }
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                    table->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(table->viewport(), &event);
            return shown ? (resetEnabled ? 1 : 0) : -1;
        };

        const int lastRow = table->model()->rowCount() - 1;
        const QRect last = table->visualRect(table->model()->index(lastRow, 0));
        // Makes sure the point ten pixels below the last row is still inside the viewport. With a
        // bottom edge at 600 the click goes to 610, and the viewport has to be taller than 620.
        QVERIFY(last.bottom() + 20 < table->viewport()->height());
        // Reset is requested here as well, so the unchanged port below shows that a disabled entry
        // has no effect.
        QCOMPARE(openMenu(QPoint(10, last.bottom() + 10), true), 0);
        QCOMPARE(settings->value(Settings::General_HttpServerPort).toInt(), defaultPort.toInt() + 7);

        // visualRect() gives a usable click position only for a row that is scrolled into view.
        table->scrollTo(table->model()->index(row, 0));
        const QPoint onRow = table->visualRect(table->model()->index(row, 0)).center();
        QCOMPARE(openMenu(onRow, true), 1);
        QCOMPARE(settings->value(Settings::General_HttpServerPort), defaultPort);
        // Goes beyond comparing values: the setting must no longer count as customized either.
        QVERIFY(!settings->isCustomized(Settings::General_HttpServerPort));
    }

    void resetSyncForgetsTheStoresSyncTokens_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }

    void resetSyncForgetsTheStoresSyncTokens()
    {
        QFETCH(int, answer);
        // Declared before the console so that the store outlives the dialog that is given it.
        NotesLibrary library;
        auto tokens = library.store->syncTokenMapper();
        // Stores a token that differs from the default, otherwise the final check could not tell a
        // reset from an untouched store.
        tokens->setSyncTokenFromISODate(0, SyncTokenMapper::DocumentsModified,
                                        QStringLiteral("2020-01-01T00:00:00Z"));

        DebugDialog console;
        // Giving the console a store is what enables the sync reset, which is off in the
        // shortcut's console.
        console.setSyncDebugTools(library.store.data());
        console.show();
        QPushButton *resetSync = button(&console, QStringLiteral("Reset Last Sync State"));
        QVERIFY(resetSync->isEnabled());
        ModalAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
        QTest::mouseClick(resetSync, Qt::LeftButton);
        QCOMPARE(answerer.titles, QStringList{QStringLiteral("Reset Sync")});
        // One comparison covers both rows: the token is back to the default after Yes and must not
        // be after No.
        QCOMPARE(SyncTokenMapper::isDefaultToken(
                         tokens->lastSyncToken(0, SyncTokenMapper::DocumentsModified)),
                 answer == QMessageBox::Yes);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
CORVANTA_TEST_CLASS(DebugDialogTest)
#include "tst_DebugDialog.moc"
