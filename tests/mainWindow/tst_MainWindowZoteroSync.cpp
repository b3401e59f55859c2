/*
 * Runs a real main window against a small Zotero SQLite file and checks when its sync object is
 * enabled, what it imports and when it is destroyed. Each test writes the file into a temporary
 * folder, and the path and the on/off switch go into the process-wide settings. Stored before the
 * window opens, they make the sync start enabled; stored later, they are taken up through the
 * preferences dialog or its signal. Passes are asynchronous, so the tests wait on signal spies
 * before they look at the library.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "importExport/ZoteroTestDatabase.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"

#include "importExport/ZoteroSync.h"
#include "ui/preferences/PreferencesDialog.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The window's Zotero database sync: made with the store from the two
// settings, given them again after the preferences, and gone before the
// store at teardown.
class MainWindowZoteroSyncTest : public QObject
{
    Q_OBJECT

    // A Zotero 6/7 database in the folder with one item in no collection;
    // its path.
    static QString writeZoteroFile(const QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("zotero.sqlite"));
        ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
        ZoteroTestItem item;
        item.id = 1;
        item.fields = {{"title", "Quiet lakes of the north"}};
        database.begin();
        database.addItem(item);
        database.commit();
        return path;
    }

    // The title must match exactly, including case. Without a match the pointer is null, which the
    // callers check with QVERIFY.
    static Document::Pointer titled(Group *group, const QString &title)
    {
        for (const Document::Pointer &document : group->documents()) {
            if (document->fieldValue<QString>(DocumentEnums::TitleField) == title)
                return document;
        }
        return {};
    }

    // Both values go into the global settings shared by the whole process, so cleanup() has to
    // remove the same keys again.
    static void storeSettings(const QString &path, bool enabled)
    {
        Settings::global()->setValue(Settings::Zotero_SqliteFilePath, path,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::Zotero_SyncEnabled, enabled,
                                     Settings::RunOnlyStorage);
    }

private slots:
    void init()
    {
        // Stored before a test opens its window. The Zotero sync still runs with this key set, as
        // startsWatchingWithBothSettingsStored() shows.
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        // A path left behind would point the next window at a temporary folder that is gone.
        // preferencesGiveTheSettingsAgain() also relies on starting with neither Zotero setting
        // stored.
        for (Settings::Key key : {Settings::Debug_DisableSyncOnStartup,
                                  Settings::Zotero_SqliteFilePath, Settings::Zotero_SyncEnabled})
            Settings::global()->remove(key);
    }

    void startsWatchingWithBothSettingsStored()
    {
        // Declared before the fixture and so destroyed after it, which keeps the watched file on
        // disk for as long as the fixture exists.
        QTemporaryDir dir;
        const QString path = writeZoteroFile(dir);
        storeSettings(path, true);
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        ZoteroSync *sync = window->zoteroSync();
        QVERIFY(sync);
        QVERIFY(sync->isEnabled());
        QCOMPARE(sync->watchedFiles(), QStringList {path});
        // The first pass comes once the file has been quiet for the delay.
        QSignalSpy finished(sync, &ZoteroSync::syncFinished);
        QVERIFY(finished.wait(TestTime::scaled(30000)));
        QCOMPARE(finished.first().first().toInt(), 1);
        const Document::Pointer document
                = titled(window->libraryGroup(), QStringLiteral("Quiet lakes of the north"));
        QVERIFY(document);
        // An item in no collection belongs in the library folder alone. Comparing the whole list
        // also fails if the document is linked to a second folder.
        QStringList folders;
        for (Folder *folder : document->folders())
            folders.append(folder->name());
        QCOMPARE(folders, QStringList {ZoteroSync::getZoteroLibraryName()});
    }

    void preferencesGiveTheSettingsAgain()
    {
        QTemporaryDir dir;
        const QString path = writeZoteroFile(dir);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        ZoteroSync *sync = window->zoteroSync();
        QVERIFY(sync);
        QVERIFY(!sync->isEnabled());
        QVERIFY(sync->watchedFiles().isEmpty());

        // The user chooses the file and turns the sync on in the dialog.
        QSignalSpy finished(sync, &ZoteroSync::syncFinished);
        {
            // Set up before the dialog is shown, because the lambda has to act while the dialog is
            // open: it stores the settings, then closes the dialog with Escape.
            MainWindowModalAnswer answer("PreferencesDialog", [&](QWidget *dialog) {
                storeSettings(path, true);
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            window->showPreferencesDialog(PreferencesDialog::ZoteroSettingsTab);
            QCOMPARE(answer.seen, 1);
        }
        QVERIFY(sync->isEnabled());
        QCOMPARE(sync->watchedFiles(), QStringList {path});
        // The pass may have ended before this line, and wait() sees just the signals that come
        // after it is called. The count is therefore tested first; otherwise a fast pass would run
        // into the timeout.
        QVERIFY(finished.size() == 1 || finished.wait(TestTime::scaled(20000)));
        QVERIFY(titled(window->libraryGroup(), QStringLiteral("Quiet lakes of the north")));

        // Saving the database page turns it off again.
        storeSettings(path, false);
        // Emitted by hand in place of saving the page, with the settings stored first so that the
        // handler finds the new values. The checks follow with no wait, so the reaction has to be
        // direct and not queued.
        emit window->preferencesDialog()->zoteroDbSyncSettingsChanged();
        QVERIFY(!sync->isEnabled());
        QVERIFY(sync->watchedFiles().isEmpty());
    }

    void closingDuringAPassLeavesNothingHalfLinked()
    {
        QTemporaryDir dir;
        const QString path = writeZoteroFile(dir);
        storeSettings(path, true);
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        // A guarded pointer, since the sync is destroyed with the window: it turns null then,
        // where a plain pointer would dangle and could not be tested.
        QPointer<ZoteroSync> sync = window->zoteroSync();
        QVERIFY(sync);
        QSignalSpy started(sync.data(), &ZoteroSync::syncStarted);
        QVERIFY(started.wait(TestTime::scaled(30000)));
        // The wait above returned on syncStarted and not on syncFinished, so the pass may still be
        // at work when the window closes.
        fixture.close();
        QVERIFY(!sync);
        // Every link names a document of the library file.
        QCOMPARE(fixture.library
                         .one("SELECT COUNT(*) FROM DocumentZotero WHERE documentId NOT IN "
                              "(SELECT id FROM Documents)")
                         .toInt(),
                 0);
    }
};

CORVANTA_TEST_CLASS(MainWindowZoteroSyncTest)

#include "tst_MainWindowZoteroSync.moc"
