/*
 * Runs the Help menu's backup and restore commands in a real window and checks the files, dialogs
 * and menu entries that result. Modal dialogs are answered by a MainWindowModalAnswer set up
 * before the command is triggered, with typeFileName() supplying the keystrokes. BackupService and
 * the slot folders are shared between the tests, so cleanup() brings both back to rest after each
 * one. Backups run on their own thread, which is why their results are awaited with long timeouts
 * and not read straight after the trigger.
 */
#include "common/FilePermissionsEnforced.h"
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"

#include "services/backup/BackupService.h"
#include "services/backup/Backups.h"
#include "ui/dialogs/BackupDialog.h"
#include "ui/dialogs/RestoreBackupDialog.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The Help menu's backup commands over the window's library: the backup
// files they write and read, and the restore submenu.
class MainWindowBackupTest : public QObject
{
    Q_OBJECT

    // Types the name into the file dialog and presses Return; an empty
    // name cancels it.
    static std::function<void(QWidget *)> typeFileName(const QString &name)
    {
        // The name is captured by value because the returned function runs later, when the dialog
        // opens, and the caller's string may be a temporary.
        return [name](QWidget *dialog) {
            if (name.isEmpty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            // fileNameEdit is the object name inside Qt's own widget dialog. A dialog without it
            // is rejected, so the test fails on its expectations and does not hang in a modal
            // loop.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                static_cast<QDialog *>(dialog)->reject();
                return;
            }
            edit->clear();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }

    // Finds a Help menu entry by its exact text, trailing dots included, and gives null when none
    // matches. Callers that go straight on to trigger() rely on the entry being there.
    static QAction *helpAction(MainWindow *window, const QString &text)
    {
        for (QAction *action : window->findChild<QMenu *>(QStringLiteral("helpMenu"))->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    static QMenu *restoreMenu(MainWindow *window)
    {
        QAction *action = helpAction(window, QStringLiteral("Restore Backup"));
        return action ? action->menu() : nullptr;
    }

    // What the open submenu lists, separators as "-".
    static QStringList entries(QMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    static QString backupMessage(BackupDialog *dialog)
    {
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("messageLabel"));
        return label ? label->text() : QString();
    }

    static void removeSlotBackups()
    {
        for (int id = 1; id <= 7; ++id)
            QDir(Backups::slotPath(id)).removeRecursively();
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no window here starts a
    // sync of its own while backups are being checked.
    void init()
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        BackupService::Pointer service = BackupService::instance();
        // The order matters: a backup still running could write into a slot folder after
        // removeSlotBackups() had deleted it, so the wait comes first.
        service->waitForBackupDone();
        // A test that stops early with the restore menu open can leave backups suspended; resuming
        // repeats until the service says they no longer are.
        while (service->isAutoBackupSuspended())
            service->resumeAutoBackups();
        service->stopAutoBackups();
        removeSlotBackups();
        Settings::global()->remove(Settings::Debug_DisableSyncOnStartup);
    }

    void createBackupNamesTheZipFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("typed without extension") << "mine" << QStringList {"mine.zip"};
        QTest::newRow("ending in capitals ZIP") << "mine.ZIP" << QStringList {"mine.ZIP"};
        QTest::newRow("ending in .zip") << "mine.zip" << QStringList {"mine.zip"};
        QTest::newRow("cancelled") << "" << QStringList();
    }

    void createBackupNamesTheZipFile()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, written);
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QTemporaryDir target;

        // A cancelled row has to stay an empty name: target.filePath("") would give the folder's
        // own path, and typeFileName() would type that instead of pressing Escape.
        MainWindowModalAnswer answer(
                "QFileDialog", typeFileName(typed.isEmpty() ? QString() : target.filePath(typed)));
        helpAction(window, QStringLiteral("Create Backup..."))->trigger();
        QTRY_COMPARE(answer.seen, 1);

        if (written.isEmpty()) {
            // Absence cannot be polled for, so the cancelled case gives a wrongly started backup
            // 300 ms to show itself.
            QTest::qWait(300);
            QVERIFY(window->findChildren<BackupDialog *>().isEmpty());
            QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QTRY_COMPARE(window->findChildren<BackupDialog *>().size(), 1);
        BackupDialog *dialog = window->findChildren<BackupDialog *>().first();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Create Backup"));
        const QString path = target.filePath(written.first());
        QTRY_COMPARE_WITH_TIMEOUT(backupMessage(dialog),
                                  QStringLiteral("Backed up database to %1").arg(path), 30000);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), written);
        // Reading the file back shows that it holds this library: the count of 1 is the one
        // document added above.
        const BackupMetaData metaData = BackupMetaData::forFile(path);
        QVERIFY(!metaData.timestamp.isNull());
        QCOMPARE(metaData.documentCount, 1);
    }

    // The folder may be listed but not written: the dialog ends with the
    // failure, and no file is left.
    void backupIntoAnUnwritableFolderReportsTheFailure()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QTemporaryDir target;
        // Read and execute let the folder be listed and entered, but without the write bit no file
        // can be created in it.
        QVERIFY(QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::ExeOwner));
        QString message;
        {
            // The backup's thread starts from this one and keeps its limits.
            const FilePermissionsEnforced enforced;
            MainWindowModalAnswer answer("QFileDialog",
                                               typeFileName(target.filePath("mine.zip")));
            helpAction(window, QStringLiteral("Create Backup..."))->trigger();
            QTRY_COMPARE(answer.seen, 1);
            QTRY_COMPARE(window->findChildren<BackupDialog *>().size(), 1);
            BackupDialog *dialog = window->findChildren<BackupDialog *>().first();
            // Any text other than the initial one means the backup has reported something. Waiting
            // for the service and 200 ms more lets the last queued message reach the label before
            // it is copied.
            QTRY_VERIFY_WITH_TIMEOUT(backupMessage(dialog) != "Initializing Backup...", 30000);
            BackupService::instance()->waitForBackupDone();
            QTest::qWait(200);
            message = backupMessage(dialog);
            QVERIFY(dialog->isVisible());
        }
        // Write access returns before the comparisons, because a failing QCOMPARE leaves the
        // function at once and the temporary folder must still be removable with whatever is in
        // it.
        QFile::setPermissions(target.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(message, QStringLiteral("Failed to write backup file."));
        QVERIFY(!message.contains(QLatin1String("Backed up")));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void restoreMenuListsEachBackupOnceAndPausesHourlyBackups()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        BackupService::Pointer service = BackupService::instance();
        removeSlotBackups();
        QMenu *menu = restoreMenu(window);
        QVERIFY(menu);

        // No backups yet: only the way to pick a file.
        menu->popup(QPoint(10, 10));
        QCOMPARE(entries(menu), (QStringList {"-", "Other..."}));
        menu->hide();

        QVERIFY(service->createInternalBackupNow(true));
        QVERIFY(service->createInternalBackupNow(true));
        const BackupMetaDatas backups = service->listBackups();
        QCOMPARE(backups.size(), 2);
        const QStringList expected {backups.at(0).toDisplayString(), "-",
                                    backups.at(1).toDisplayString(), "-", "Other..."};
        QVERIFY(!backups.at(0).toDisplayString().isEmpty());

        // The second round catches entries that are appended instead of replaced, and a suspension
        // that hiding the menu fails to lift.
        for (int opening = 0; opening < 2; ++opening) {
            menu->popup(QPoint(10, 10));
            QCOMPARE(entries(menu), expected);
            QVERIFY(service->isAutoBackupSuspended());
            // The hour strikes while the menu is open: no backup starts.
            service->onTryTriggerAutoBackup();
            QVERIFY(!service->isBackupRunning());
            QCOMPARE(service->listBackups().size(), 2);
            menu->hide();
            QVERIFY(!service->isAutoBackupSuspended());
        }
        // The first entry still carries its BackupMetaData after the menu is hidden; the path
        // tells which backup it stands for.
        QCOMPARE(menu->actions().at(0)->data().value<BackupMetaData>().path, backups.at(0).path);

        // Each opening rebuilds the entries: the old ones go, none pile up
        // anywhere under the window.
        const int actions = window->findChildren<QAction *>().size();
        // The counts are taken after earlier openings, so objects made once on first use are
        // already in them. One object left behind per opening would add ten.
        const int children = window->findChildren<QObject *>().size();
        for (int opening = 0; opening < 10; ++opening) {
            menu->popup(QPoint(10, 10));
            QCOMPARE(entries(menu), expected);
            menu->hide();
        }
        QCOMPARE(window->findChildren<QAction *>().size(), actions);
        QCOMPARE(window->findChildren<QObject *>().size(), children);
    }

    void fileThatIsNoBackupIsRefused()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QTemporaryDir folder;
        const QString notABackup = folder.filePath("notes.zip");
        {
            // The block closes the file, so its text is written out before the dialog picks it.
            // The .zip name makes sure that the refusal comes from the contents.
            QFile file(notABackup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some notes");
        }
        QMenu *menu = restoreMenu(window);
        menu->popup(QPoint(10, 10));
        QAction *other = menu->actions().last();
        QCOMPARE(other->text(), QStringLiteral("Other..."));

        QString title;
        QString text;
        // Both answers are in place before the trigger, since the refusal box can open as soon as
        // the file dialog has closed.
        MainWindowModalAnswer pick("QFileDialog", typeFileName(notABackup));
        MainWindowModalAnswer refusal("QMessageBox", [&](QWidget *box) {
            title = box->windowTitle();
            text = static_cast<QMessageBox *>(box)->text();
            QTest::mouseClick(static_cast<QMessageBox *>(box)->button(QMessageBox::Ok),
                              Qt::LeftButton);
        });
        other->trigger();
        menu->hide();
        QTRY_COMPARE(pick.seen, 1);
        QTRY_COMPARE(refusal.seen, 1);
        QCOMPARE(title, QStringLiteral("Failed to read backup file"));
        QCOMPARE(text, QStringLiteral("The selected file is not a valid backup."));
        QTest::qWait(200);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<RestoreBackupDialog *>(widget));
        QVERIFY(window->isVisible());
        // The window lets go of the library before it is queried; group_concat over a single row
        // gives just "Kept".
        fixture.close();
        QCOMPARE(fixture.library.one("SELECT group_concat(title, '|') FROM Documents").toString(),
                 QStringLiteral("Kept"));
    }
};

CORVANTA_TEST_CLASS(MainWindowBackupTest)
#include "tst_MainWindowBackup.moc"
