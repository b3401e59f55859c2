/*
 * Checks how the page for a local Zotero database proposes a path, which files it accepts or
 * refuses when saving, and what portable mode switches off. A case writes its database and any
 * stored settings first, then opens the dialog, picks or types a path, clicks the integration's
 * check box and saves. The outcome is read from the page, from the dialog's
 * zoteroDbSyncSettingsChanged signal and from the stored settings. Global settings, portable mode
 * and files below the home folder outlive a case, so init() and cleanup() put them back.
 */
#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"
#include "importExport/ZoteroTestDatabase.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/ZoteroPreferencesHost.h"

#include "shared/settings/Locations.h"
#include "ui/preferences/ZoteroCiteULikeForm.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The local Zotero database page in the real preferences dialog, driven by
// clicks and keys, over zotero.sqlite files the test writes; what was saved
// is read back from the settings file.
class ZoteroCiteULikeFormTest : public QObject
{
    Q_OBJECT

    QScopedPointer<QTemporaryDir> m_files;

    // A database Zotero 5 and later write, with the userdata version given
    // (0: none); the reader accepts 36 and from 63 on.
    QString writeDatabase(const QString &relative, int userdataVersion = -1) const
    {
        // init() must have set m_files. With the default version of -1 the page accepts the
        // database, as the row "Zotero 5 and later" shows. The database object is destroyed on
        // return, so callers work with the finished file alone.
        const QString path = m_files->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm, userdataVersion);
        return path;
    }

    static QLineEdit *pathField(QWidget *page) { return formField<QLineEdit>(page, "zoteroPath"); }
    // The group box is itself the switch: its checked state says whether the integration is on.
    static QGroupBox *integration(QWidget *page)
    {
        return formField<QGroupBox>(page, "zoteroSync");
    }

    // Clicks the group's check box, where the user clicks it.
    static void clickIntegration(QWidget *page)
    {
        // The style decides where the check box sits inside the group box, so its rectangle is
        // asked for with an option filled in like the one for drawing. Title and frame features
        // are set because they can shift that rectangle. A click at the centre of the group would
        // miss the check box.
        QGroupBox *box = integration(page);
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_GroupBoxCheckBox;
        option.text = box->title();
        option.features = QStyleOptionFrame::Flat;
        const QRect indicator = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxCheckBox, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }

    // Picks the file in the chooser that Browse... opens.
    static void browseTo(QWidget *page, const QString &file)
    {
        // The click at the end opens a modal chooser and returns when that is closed, so the
        // answer has to be queued first. The zero timer then fires inside the chooser's event
        // loop. answered stays false if no chooser was found, which fails the check after the
        // click.
        bool answered = false;
        QString title;
        QTimer::singleShot(0, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            title = chooser->windowTitle();
            chooser->selectFile(file);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call
            // is virtual and still runs the chooser's own version.
            static_cast<QDialog *>(chooser)->accept();
            answered = true;
        });
        QTest::mouseClick(formField<QPushButton>(page, "browseZoteroFile"), Qt::LeftButton);
        QVERIFY(answered);
        QCOMPARE(title, QStringLiteral("Select zotero.sqlite file"));
    }

    // Runs before and after each test. A path left in the settings would be shown instead of the
    // proposed one.
    static void forgetStoredSettings()
    {
        Settings::global()->remove(Settings::Zotero_SqliteFilePath);
        Settings::global()->remove(Settings::Zotero_SyncEnabled);
    }

private slots:
    void init()
    {
        // Gives each test an empty folder; reset() deletes the previous QTemporaryDir and its
        // files with it.
        m_files.reset(new QTemporaryDir);
        forgetStoredSettings();
    }

    void cleanup()
    {
        forgetStoredSettings();
        // Whole folders below the home folder are deleted here, so the tests must run with a home
        // folder set up for them.
        QDir(QDir::homePath() + QStringLiteral("/.mozilla")).removeRecursively();
        QDir(QDir::homePath() + QStringLiteral("/Zotero")).removeRecursively();
        // Undone here and not in the test that sets it, because a failed check there returns
        // early.
        Locations::setPortableMode(false);
    }

    void proposesTheBrowserProfilesDatabase()
    {
        // The browser's default profile, as its profiles.ini names it.
        const QString firefox = QDir::homePath() + QStringLiteral("/.mozilla/firefox");
        QDir().mkpath(firefox + QStringLiteral("/ab12.default/zotero"));
        QFile ini(firefox + QStringLiteral("/profiles.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // IsRelative=1 makes Path count from the folder of profiles.ini, so ab12.default is the
        // profile folder created above, and the page should propose zotero/zotero.sqlite inside
        // it.
        ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=ab12.default\nDefault=1\n");
        ini.close();
        const QString proposed = firefox + QStringLiteral("/ab12.default/zotero/zotero.sqlite");
        {
            ZoteroTestDatabase database(proposed, ZoteroTestDatabase::ParentItemForm);
        }

        ZoteroPreferencesHost host(false);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QVERIFY(qobject_cast<ZoteroCiteULikeForm *>(page));
        QCOMPARE(pathField(page)->text(), QDir::toNativeSeparators(proposed));
        QVERIFY(!integration(page)->isChecked());
        // A proposal is merely shown: until the user acts there is nothing to save, and Apply
        // stays off.
        QVERIFY(!page->isChanged());
        QVERIFY(!host.button(QDialogButtonBox::Apply)->isEnabled());

        // A stored path is shown in its place.
        const QString stored = writeDatabase(QStringLiteral("stored/zotero.sqlite"));
        Settings::global()->setValue(Settings::Zotero_SqliteFilePath, stored);
        // The page reads the settings when its tab is chosen, so it has to be left and entered
        // again to show the new path.
        host.chooseTab(QStringLiteral("BibTeX"));
        host.chooseTab(QStringLiteral("Zotero"));
        QCOMPARE(pathField(page)->text(), stored);
    }

    void savesAnAcceptedDatabase_data()
    {
        // The enum travels as an int, which QtTest can store in its table without registering a
        // type, and the test casts it back. 63 is the lowest version of the open range and 36 the
        // single older one accepted.
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("version");
        QTest::newRow("Zotero 5 and later") << int(ZoteroTestDatabase::ParentItemForm) << -1;
        QTest::newRow("older current form") << int(ZoteroTestDatabase::SourceItemForm) << 63;
        QTest::newRow("legacy") << int(ZoteroTestDatabase::Legacy) << 36;
    }

    void savesAnAcceptedDatabase()
    {
        QFETCH(int, form);
        QFETCH(int, version);
        const QString path = m_files->filePath(QStringLiteral("zotero.sqlite"));
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::Form(form), version);
        }
        ZoteroPreferencesHost host(false);
        PreferencesDialog *dialog = host.open();
        // Set up before saving, so that the one signal expected from OK is counted.
        QSignalSpy saved(dialog, &PreferencesDialog::zoteroDbSyncSettingsChanged);
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        browseTo(page, path);
        QCOMPARE(pathField(page)->text(), QDir::toNativeSeparators(path));
        QVERIFY(host.button(QDialogButtonBox::Apply)->isEnabled());
        clickIntegration(page);
        QVERIFY(integration(page)->isChecked());

        MessageBoxWatcher boxes;
        QTest::mouseClick(host.button(QDialogButtonBox::Ok), Qt::LeftButton);
        // Saving with the integration on checks the database. No message box and a closed dialog
        // together mean that it was accepted.
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(storedGlobalSetting("ZoteroSync/sqliteFilePath").toString(), path);
        QCOMPARE(storedGlobalSetting("ZoteroSync/enabled").toBool(), true);
        // The reader's copy is gone again.
        QVERIFY(QDir(Locations::dataLocation() + QStringLiteral("/temp"))
                        .entryList({QStringLiteral("zotero*")}, QDir::Files)
                        .isEmpty());
    }

    // The messages are compared word for word. Version 50 lies between the accepted 36 and 63 and
    // is refused by its number; a database without a version ends with status -1, a file that is
    // no database with -2.
    void refusesADatabaseItCannotUse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "Selected Zotero file is not readable";
        QTest::newRow("old version")
                << "version 50"
                << "The selected file was created by a version of Zotero which is not currently "
                   "supported (Database version 50).";
        QTest::newRow("no version")
                << "no version"
                << "There was a problem reading the Zotero database file.\nPlease, report to "
                   "Corvanta at support@corvanta.com including the error status -1.";
        QTest::newRow("not a database")
                << "text"
                << "There was a problem reading the Zotero database file.\nPlease, report to "
                   "Corvanta at support@corvanta.com including the error status -2.";
    }

    void refusesADatabaseItCannotUse()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The kind "missing" matches none of the branches below, so this path then names a file
        // that does not exist.
        QString path = m_files->filePath(QStringLiteral("chosen/zotero.sqlite"));
        if (kind == QLatin1String("version 50")) {
            writeDatabase(QStringLiteral("chosen/zotero.sqlite"), 50);
        } else if (kind == QLatin1String("no version")) {
            writeDatabase(QStringLiteral("chosen/zotero.sqlite"), 0);
        } else if (kind == QLatin1String("text")) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 15 bytes repeated 200 times make 3000, well over the 100-byte header of an SQLite
            // file, so the file is refused for its content and not for being too short.
            file.write(QByteArray("not a database\n").repeated(200));
        }
        // A usable path with the integration off is stored beforehand, to show that a refused save
        // leaves both settings as they were.
        const QString before = writeDatabase(QStringLiteral("before/zotero.sqlite"));
        Settings::global()->setValue(Settings::Zotero_SqliteFilePath, before);
        Settings::global()->setValue(Settings::Zotero_SyncEnabled, false);

        ZoteroPreferencesHost host(false);
        PreferencesDialog *dialog = host.open();
        QSignalSpy saved(dialog, &PreferencesDialog::zoteroDbSyncSettingsChanged);
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QLineEdit *field = pathField(page);
        // With the old text selected, the typed path replaces it instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QDir::toNativeSeparators(path));
        clickIntegration(page);

        MessageBoxWatcher boxes;
        QTest::mouseClick(host.button(QDialogButtonBox::Apply), Qt::LeftButton);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Corvanta Dorazer"));
        QCOMPARE(boxes.text(), message);
        // The page takes back the check mark but keeps the typed path, so it still counts as
        // changed and can be applied again.
        QVERIFY(!integration(page)->isChecked());
        QVERIFY(page->isChanged());
        QVERIFY(host.button(QDialogButtonBox::Apply)->isEnabled());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(storedGlobalSetting("ZoteroSync/sqliteFilePath").toString(), before);
        QCOMPARE(storedGlobalSetting("ZoteroSync/enabled").toBool(), false);

        // Saved again, the integration is stored off, without a check.
        QTest::mouseClick(host.button(QDialogButtonBox::Apply), Qt::LeftButton);
        // Gives a late message box time to appear, so that the unchanged count means something.
        QTest::qWait(50);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(saved.count(), 1);
        // With the integration off the refused path is stored after all, in place of the one from
        // before.
        QCOMPARE(storedGlobalSetting("ZoteroSync/sqliteFilePath").toString(),
                 QDir::toNativeSeparators(path));
        QCOMPARE(storedGlobalSetting("ZoteroSync/enabled").toBool(), false);
    }

    void anUnsavedChoiceIsDroppedOnReturn()
    {
        const QString stored = writeDatabase(QStringLiteral("stored/zotero.sqlite"));
        const QString other = writeDatabase(QStringLiteral("other/zotero.sqlite"));
        Settings::global()->setValue(Settings::Zotero_SqliteFilePath, stored);
        Settings::global()->setValue(Settings::Zotero_SyncEnabled, true);

        ZoteroPreferencesHost host(false);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QCOMPARE(pathField(page)->text(), stored);
        QVERIFY(integration(page)->isChecked());
        browseTo(page, other);
        QCOMPARE(pathField(page)->text(), other);
        QVERIFY(page->isChanged());

        // Going to another tab and back makes the page load the stored settings again, which drops
        // the path picked but not saved.
        host.chooseTab(QStringLiteral("Connection"));
        host.chooseTab(QStringLiteral("Zotero"));
        QCOMPARE(pathField(page)->text(), stored);
        QVERIFY(integration(page)->isChecked());
        QVERIFY(!page->isChanged());
        QTest::mouseClick(host.button(QDialogButtonBox::Ok), Qt::LeftButton);
        // OK must not bring the dropped choice back, so the first path is still the stored one.
        QCOMPARE(storedGlobalSetting("ZoteroSync/sqliteFilePath").toString(), stored);
    }

    void portableModeDisablesTheIntegration()
    {
        // Set before the dialog opens, so that the page comes up with its controls disabled.
        Locations::setPortableMode(true);
        ZoteroPreferencesHost host(false);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QVERIFY(!integration(page)->isEnabled());
        QVERIFY(!pathField(page)->isEnabled());
        QVERIFY(!formField<QPushButton>(page, "browseZoteroFile")->isEnabled());
        QVERIFY(!formField<QLabel>(page, "zoteroLabel")->isEnabled());
        // Qt does not pass mouse clicks on to a disabled widget, so the click must change neither
        // the check mark nor the page's state.
        clickIntegration(page);
        QVERIFY(!integration(page)->isChecked());
        QVERIFY(!page->isChanged());
    }

    // Shows the page with a stored path and the integration on. The picture is taken where
    // CORVANTA_BUILD_DIR names a folder, and it must then be saved for the test to pass.
    void grabThePage()
    {
        const QString stored = writeDatabase(QStringLiteral("stored/zotero.sqlite"));
        Settings::global()->setValue(Settings::Zotero_SqliteFilePath, stored);
        Settings::global()->setValue(Settings::Zotero_SyncEnabled, true);
        ZoteroPreferencesHost host(false);
        host.open();
        host.chooseTab(QStringLiteral("Zotero"));
        const QString folder = qEnvironmentVariable("CORVANTA_BUILD_DIR");
        if (!folder.isEmpty())
            QVERIFY(host.dialog->grab().save(folder + QStringLiteral("/zotero-database-page.png")));
    }
};

CORVANTA_TEST_CLASS(ZoteroCiteULikeFormTest)

#include "tst_ZoteroCiteULikeForm.moc"
