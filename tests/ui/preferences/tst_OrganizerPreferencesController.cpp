/*
 * Checks when the organiser page asks, refuses, saves or reverts, and how the tidy dialog goes
 * from scanning to archiving to deleting. Before each test init() puts the global settings into a
 * known state with all three switches on, and open() then loads a page from them. A test edits
 * widgets found by object name, calls saveSettings() and compares what was stored. Page and
 * organiser share those settings, so whatever a test sets on the organiser before open() is what
 * the page shows. The tidy test stands apart, with a library, organiser and folder of its own.
 */
#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/FormField.h"
#include "organizer/OrganizerTestLibrary.h"
#include "ui/StoredGlobalSetting.h"

#include "organizer/Organizer.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "ui/preferences/OrganizerFolderForm.h"
#include "ui/preferences/OrganizerForm.h"
#include "ui/preferences/OrganizerPreferencesController.h"
#include "ui/preferences/OrganizerTidyDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The organiser page over an organiser on the global settings in the test's
// own home, driven by keys and clicks, each value read back from the
// settings file; and the tidy dialog over a real library store and folder.
class OrganizerPreferencesControllerTest : public QObject
{
    Q_OBJECT

    static constexpr const char *organiserKeys[] = {"Organiser/Enabled",
                                                    "Organiser/RenameEnabled",
                                                    "Organiser/MoveEnabled",
                                                    "Organiser/OrganiseFilesFormat",
                                                    "Organiser/OrganiseFoldersFormat",
                                                    "Organiser/OrganiserLocation"};

    // Taken before and after a refused save and compared as a whole, so one key written too early
    // is enough to fail the test.
    static QMap<QString, QVariant> storedOrganiserSettings()
    {
        QMap<QString, QVariant> values;
        for (const char *key : organiserKeys)
            values.insert(QLatin1String(key), storedGlobalSetting(key));
        return values;
    }

    // Toggles a checkable box with the space bar, as from the keyboard.
    static void toggle(QGroupBox *box) { QTest::keyClick(box, Qt::Key_Space); }

    // Types the path into the folder edit and leaves it.
    static void typeFolder(QWidget *page, const QString &path)
    {
        auto *edit = formField<QLineEdit>(page, "storageLocationEdit");
        edit->setFocus();
        // Selecting everything makes the typed path replace the loaded one instead of being added
        // to it.
        edit->selectAll();
        QTest::keyClicks(edit, path);
        // Return ends the editing, which is when the page takes over the path and cleans it.
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void open(OrganizerPreferencesController &page)
    {
        // The page loads its values from the organiser, so this has to come before loadSettings().
        page.setOrganizer(&m_organizer);
        page.loadSettings();
        page.resize(560, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestTime::scaled(5000)));
        // A page just loaded counts as unchanged, so a later isChanged() speaks only of the test's
        // own edits.
        QVERIFY(!page.isChanged());
    }

    // Replaced in init(), which also deletes the previous test's folder with everything in it.
    QScopedPointer<QTemporaryDir> m_root;
    // Lives as long as the test object, so values set on it by one test remain until init() sets
    // them again.
    Organizer m_organizer {Settings::global()};

private slots:
    void initTestCase() { Document::initClass(); }

    void init()
    {
        m_root.reset(new QTemporaryDir);
        // Clears what earlier tests stored, including the rename pattern, which is not set again
        // below.
        for (Settings::Key key :
             {Settings::Organiser_Enabled, Settings::Organiser_RenameEnabled,
              Settings::Organiser_SubFoldersEnabled, Settings::Organiser_OrganiseFilesFormat,
              Settings::Organiser_OrganiseFoldersFormat, Settings::Organiser_RenameFilesFormat,
              Settings::Organiser_OrganiserLocation})
            Settings::global()->remove(key);
        m_organizer.setOrganizerLocation(m_root->filePath(QStringLiteral("Current")));
        // With all three switches on, the first toggle of a box in a test turns it off.
        m_organizer.setCopyToCollectionEnabled(true);
        m_organizer.setRenameEnabled(true);
        m_organizer.setSubFoldersEnabled(true);
        m_organizer.setOrganizeFileFormat(QStringLiteral("%a - %y - %t"));
        m_organizer.setOrganizeFolderFormat(QStringLiteral("%a/%p"));
    }

    void folderQuestion_data()
    {
        // An entry ending in "/" is made as a folder, the others as files. The second column says
        // whether saving should ask first.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("asked");

        QTest::newRow("empty folder") << QStringList() << false;
        // Names with a leading dot do not make the folder count as in use, so a folder holding
        // only such entries is taken without a question.
        QTest::newRow("only hidden entries") << QStringList {".hidden", ".cache/"} << false;
        QTest::newRow("one sub-folder") << QStringList {"papers/"} << true;
        QTest::newRow("one file") << QStringList {"paper.pdf"} << true;
    }

    void folderQuestion()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, asked);

        const QString chosen = m_root->filePath(QStringLiteral("Chosen"));
        QDir().mkpath(chosen);
        for (const QString &entry : entries) {
            if (entry.endsWith('/'))
                QDir().mkpath(chosen + '/' + entry);
            else
                OrganizerTestLibrary::write(chosen + '/' + entry, "x");
        }

        OrganizerPreferencesController page;
        open(page);
        typeFolder(&page, chosen);
        // Another edit rides along, so the refusal must hold it back too.
        toggle(formField<QGroupBox>(&page, "groupSortFiles"));
        QVERIFY(page.isChanged());
        // Taken after the edits on purpose: they live only in the page so far, so this is still
        // the state a refusal has to preserve.
        const QMap<QString, QVariant> before = storedOrganiserSettings();

        // The watcher closes the question, which answers No.
        MessageBoxWatcher watcher;
        // The question opens inside this call and holds it until answered, so the watcher has to
        // be in place beforehand.
        const bool saved = page.saveSettings();
        QCOMPARE(watcher.count(), asked ? 1 : 0);
        // Answering No makes the save report failure; when nothing is asked it succeeds.
        QCOMPARE(saved, !asked);
        if (asked) {
            QCOMPARE(watcher.title(), QStringLiteral("File Organizer"));
            QCOMPARE(watcher.text(),
                     QStringLiteral("The folder '%1' already has files in it. Do you still want "
                                    "to use it as your file organizer folder?")
                             .arg(chosen));
            // Neither the folder nor the switch edited along with it was written, and the page
            // still counts as changed, so the user can go on editing.
            QCOMPARE(storedOrganiserSettings(), before);
            QVERIFY(page.isChanged());
        } else {
            // The location is stored with a closing slash: a typed ".../Chosen" becomes
            // ".../Chosen/".
            QCOMPARE(storedGlobalSetting("Organiser/OrganiserLocation").toString(), chosen + '/');
            // The sort box started on and was toggled once. Its state is stored under the
            // "MoveEnabled" key.
            QCOMPARE(storedGlobalSetting("Organiser/MoveEnabled").toBool(), false);
            QVERIFY(!page.isChanged());
        }
    }

    // The question belongs to a change of folder, not to saving as such. Here a switch and the
    // separator change while the folder in use already holds a file.
    void patternsAndSwitchesNeverAsk()
    {
        // The stored folder holds files, but the folder is not edited.
        OrganizerTestLibrary::write(m_root->filePath(QStringLiteral("Current/old.pdf")), "x");
        OrganizerPreferencesController page;
        open(page);
        toggle(formField<QGroupBox>(&page, "groupRenameFiles"));
        auto *separators = formField<QComboBox>(&page, "separatorComboBox");
        // Moves to the next separator, which changes the file pattern without touching the folder.
        QTest::keyClick(separators, Qt::Key_Down);

        MessageBoxWatcher watcher;
        QVERIFY(page.saveSettings());
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(storedGlobalSetting("Organiser/RenameEnabled").toBool(), false);
    }

    void uncheckedOrganiserStoresEverySwitchOff()
    {
        OrganizerPreferencesController page;
        open(page);
        QSignalSpy saved(&page, &AbstractPreferencesWidget::settingsSaved);
        QSignalSpy changed(&page, &AbstractPreferencesWidget::formChanged);
        auto *organise = formField<QGroupBox>(&page, "groupOrganizeMyFiles");
        toggle(organise);
        QVERIFY(!organise->isChecked());
        QVERIFY(changed.count() >= 1);
        // Turning off the outer box disables the inner ones without clearing them, so their ticks
        // would return if it were turned on again before saving.
        QVERIFY(!formField<QGroupBox>(&page, "groupRenameFiles")->isEnabled());
        // The lower boxes still show their ticks.
        QVERIFY(formField<QGroupBox>(&page, "groupRenameFiles")->isChecked());

        QVERIFY(page.saveSettings());
        // With the organiser off the page saves without announcing it;
        // uncheckedRenameStillStoresPattern() expects one signal when it is on.
        QCOMPARE(saved.count(), 0);
        // Compared as variants because toBool() gives false for a missing key too, which would
        // hide a value that was never written.
        QCOMPARE(storedGlobalSetting("Organiser/Enabled"), QVariant(false));
        QCOMPARE(storedGlobalSetting("Organiser/RenameEnabled"), QVariant(false));
        QCOMPARE(storedGlobalSetting("Organiser/MoveEnabled"), QVariant(false));

        // Until now the inner boxes kept their ticks. Loading replaces them with the stored
        // values, which are all off.
        page.loadSettings();
        for (const char *name : {"groupRenameFiles", "groupSortFiles"}) {
            QVERIFY(!formField<QGroupBox>(&page, name)->isChecked());
            QVERIFY(!formField<QGroupBox>(&page, name)->isEnabled());
        }
    }

    void turningOnMakesTheFolder_data()
    {
        QTest::addColumn<bool>("turnOn");
        QTest::newRow("turned on") << true;
        QTest::newRow("left off") << false;
    }

    // "Organize my files" ticked and saved over a folder not made yet: the
    // folder is there at once, before any file goes into it.
    void turningOnMakesTheFolder()
    {
        QFETCH(bool, turnOn);
        // init() turned the organiser on, so it is switched off here for the first toggle to turn
        // it on.
        m_organizer.setCopyToCollectionEnabled(false);
        // Neither "New home" nor "Papers" exists, so the save has to create both levels.
        const QString folder = m_root->filePath(QStringLiteral("New home/Papers"));
        OrganizerPreferencesController page;
        open(page);
        // The folder row is usable only while the box is ticked.
        auto *organise = formField<QGroupBox>(&page, "groupOrganizeMyFiles");
        toggle(organise);
        typeFolder(&page, folder);
        // The second toggle takes the first one back after the folder was typed, so the new path
        // alone must not create anything.
        if (!turnOn)
            toggle(organise);
        QCOMPARE(organise->isChecked(), turnOn);
        QVERIFY(page.saveSettings());
        QCOMPARE(storedGlobalSetting("Organiser/Enabled"), QVariant(turnOn));
        // Checked right after the save, with no file organised in between, so the save itself must
        // have made the folder.
        QCOMPARE(QFileInfo(folder).isDir(), turnOn);
    }

    void uncheckedRenameStillStoresPattern()
    {
        // Differs from the pattern set in init(), so the check below cannot pass on a leftover
        // value.
        m_organizer.setOrganizeFileFormat(QStringLiteral("%t_%a"));
        OrganizerPreferencesController page;
        open(page);
        QSignalSpy saved(&page, &AbstractPreferencesWidget::settingsSaved);
        toggle(formField<QGroupBox>(&page, "groupRenameFiles"));
        QVERIFY(page.saveSettings());
        // Turning off renaming alone still counts as an organiser in use, so the save is announced
        // once.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(storedGlobalSetting("Organiser/Enabled"), QVariant(true));
        QCOMPARE(storedGlobalSetting("Organiser/RenameEnabled"), QVariant(false));
        QCOMPARE(storedGlobalSetting("Organiser/MoveEnabled"), QVariant(true));
        // The pattern is kept while its switch is off, ready for when renaming is turned on again.
        QCOMPARE(storedGlobalSetting("Organiser/OrganiseFilesFormat").toString(),
                 QStringLiteral("%t_%a"));
        QCOMPARE(storedGlobalSetting("Organiser/OrganiseFoldersFormat").toString(),
                 QStringLiteral("%a/%p"));
    }

    void typedFolderIsCleaned()
    {
        OrganizerPreferencesController page;
        open(page);
        // The folder "a" does not exist: "/a/../Clean/" is reduced to "/Clean" from the text of
        // the path alone.
        const QString typed = m_root->path() + QStringLiteral("/a/../Clean/");
        typeFolder(&page, typed);
        // The edit shows the platform's own separators and no closing slash, whereas the stored
        // value has forward slashes and ends in one.
        QCOMPARE(formField<QLineEdit>(&page, "storageLocationEdit")->text(),
                 QDir::toNativeSeparators(m_root->path() + QStringLiteral("/Clean")));
        QVERIFY(page.saveSettings());
        QCOMPARE(storedGlobalSetting("Organiser/OrganiserLocation").toString(),
                 m_root->path() + QStringLiteral("/Clean/"));
    }

    void portableLocationStaysRelative()
    {
        // Portable mode is global to the process. The guard turns it off even when a failed check
        // returns early, so later tests do not inherit it.
        Locations::setPortableMode(true);
        auto restore = qScopeGuard([] { Locations::setPortableMode(false); });
        // A relative location is resolved against the application's folder, which is the path the
        // page shows.
        m_organizer.setOrganizerLocation(QStringLiteral("PortableDocs"));

        OrganizerPreferencesController page;
        open(page);
        auto *edit = formField<QLineEdit>(&page, "storageLocationEdit");
        QVERIFY(!edit->isEnabled());
        QVERIFY(!formField<QPushButton>(&page, "storageLocationButton")->isEnabled());
        QCOMPARE(edit->text(),
                 QDir::toNativeSeparators(QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/PortableDocs")));

        // Gives the page something to save that has nothing to do with the location.
        toggle(formField<QGroupBox>(&page, "groupSortFiles"));
        QVERIFY(page.saveSettings());
        // Although the page displays the absolute path, saving must not write it back: the stored
        // value stays relative, so it still holds after the application's folder moves.
        QCOMPARE(storedGlobalSetting("Organiser/OrganiserLocation").toString(),
                 QStringLiteral("PortableDocs/"));
        QCOMPARE(m_organizer.organizerLocation(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/PortableDocs/"));
    }

    void tidyUpWaitsForSavedFolder()
    {
        const QString browsed = m_root->filePath(QStringLiteral("Browsed"));
        // The chooser can only accept a folder that exists. It is left empty, so saving it later
        // raises no question.
        QDir().mkpath(browsed);
        OrganizerPreferencesController page;
        open(page);
        auto *tidy = formField<QPushButton>(&page, "tidyButton");
        QVERIFY(tidy->isEnabled());

        auto browse = [&] {
            bool answered = false;
            // Queued before the click, because the click does not return until the chooser closes.
            // The callback runs in the chooser's own event loop and answers it from there.
            QTimer::singleShot(0, [&] {
                auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                // Leaves the flag false, so the check after the click reports that no chooser was
                // found.
                if (!chooser)
                    return;
                chooser->setDirectory(browsed);
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the chooser's own version still runs.
                static_cast<QDialog *>(chooser)->accept();
                answered = true;
            });
            QTest::mouseClick(formField<QPushButton>(&page, "storageLocationButton"),
                              Qt::LeftButton);
            QVERIFY(answered);
        };
        browse();
        QCOMPARE(formField<QLineEdit>(&page, "storageLocationEdit")->text(),
                 QDir::toNativeSeparators(browsed));
        QVERIFY(page.isChanged());
        // The button acts on the saved folder, so it stays off while the page shows one that is
        // not saved yet.
        QVERIFY(!tidy->isEnabled());
        // Other edits do not bring it back.
        toggle(formField<QGroupBox>(&page, "groupSortFiles"));
        QVERIFY(!tidy->isEnabled());

        QVERIFY(page.saveSettings());
        QVERIFY(tidy->isEnabled());
        QCOMPARE(storedGlobalSetting("Organiser/OrganiserLocation").toString(), browsed + '/');

        // Picks the folder that is already saved, and this still turns the button off: choosing
        // counts as an edit even if the path is the same. Loading drops the edit and brings the
        // button back.
        browse();
        QVERIFY(!tidy->isEnabled());
        page.loadSettings();
        QVERIFY(tidy->isEnabled());
    }

    void openFolderLinkFollowsOrganiseBox()
    {
        OrganizerPreferencesController page;
        open(page);
        auto *link = formField<QLabel>(&page, "openFolderLink");
        QVERIFY(link->text().contains(QStringLiteral("<a href=")));
        toggle(formField<QGroupBox>(&page, "groupOrganizeMyFiles"));
        // The text keeps its underline but loses the anchor, so there is nothing left to click,
        // even before the change is saved.
        QCOMPARE(link->text(), QStringLiteral("<u>View in Finder</u>"));
    }

    void tidyArchivesAndDeletesUnusedFiles()
    {
        // Brings its own organiser and folder, so the member organiser and its settings play no
        // part here.
        OrganizerTestLibrary test;
        const QString used = test.write(test.organised("used.pdf"), "used");
        // Makes this file belong to a library document, which is what sets it apart from the three
        // written next.
        test.add(test.paper(QStringLiteral("Used"), 2010, {used}));
        for (const char *name : {"a.pdf", "b.pdf", "c.txt"})
            test.write(test.organised(QLatin1String(name)), name);
        test.organizer.setDataStore(test.library.store.data());

        OrganizerTidyDialog dialog(&test.organizer);
        auto *label = formField<QLabel>(&dialog, "activityLabel");
        auto *archive = formField<QPushButton>(&dialog, "archiveUnusedButton");
        auto *remove = formField<QPushButton>(&dialog, "deleteArchivedButton");
        dialog.scan();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        const QString found = QStringLiteral(
                "%1 files were found in this folder which are not in your Corvanta library.");
        // The scan finishes in the background, so the text is awaited rather than read at once.
        // Four files lie in the folder and one is in use, which leaves 3.
        QTRY_COMPARE(label->text(), found.arg(3));
        // The dialog grows to show the whole wrapped message.
        QTRY_VERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(archive->isEnabled());
        // No archive folder yet.
        QVERIFY(!remove->isEnabled());

        // Created after the first scan, so that scan is not counted.
        QSignalSpy started(&test.organizer, &Organizer::jobStarted);
        // A double click archives once: the first click disables the button.
        QTest::mouseClick(archive, Qt::LeftButton);
        QVERIFY(!archive->isEnabled());
        QTest::mouseClick(archive, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Archiving unused files..."));
        // One job for each unused file; had the second click counted, there would be more than 3.
        QCOMPARE(started.count(), 3);

        // Once the archiving is done the dialog scans again by itself and finds nothing left over.
        QTRY_COMPARE(label->text(), found.arg(0));
        QVERIFY(!archive->isEnabled());
        QVERIFY(remove->isEnabled());
        // The three archive jobs and the one new scan.
        QCOMPARE(started.count(), 4);
        QVERIFY(QFileInfo::exists(used));
        for (const char *name : {"a.pdf", "b.pdf", "c.txt"})
            QVERIFY2(!QFileInfo::exists(test.organised(QLatin1String(name))), name);
        QDir archived(test.organizer.archiveDir());
        QVERIFY(archived.exists());

        QTest::mouseClick(remove, Qt::LeftButton);
        // Checked without waiting: the folder is deleted before the click returns, unlike the
        // archiving above. With no archive left, the button goes off again.
        QVERIFY(!archived.exists());
        QVERIFY(!remove->isEnabled());
        // The file in use must survive the deletion as well as the archiving.
        QVERIFY(QFileInfo::exists(used));
    }
};

CORVANTA_TEST_CLASS(OrganizerPreferencesControllerTest)
#include "tst_OrganizerPreferencesController.moc"
