#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "services/database/IDatabaseService.h"
#include "services/profile/ProfileMapper.h"
#include "services/profile/ProfileService.h"
#include "ui/lists/AllDocSettingsWidget.h"
#include "ui/groups/FolderSettingsWidget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

// The personal library in a real store with top-level folders, the web
// service with the user's own profile, and the real profile service.
struct SyncPagesFixture
{
    // The two words are the file sync choices in the user's profile, first for the library and
    // then for My Publications. The library member is read from the store in the initializer list,
    // which works because the store is declared before it.
    explicit SyncPagesFixture(const QString &libraryFiles = QStringLiteral("sync"),
                              const QString &publications = QStringLiteral("nosync"))
        : library(qobject_cast<LibraryGroup *>(store->groupFromId(0)))
    {
        // Placed in the web service before any page loads, because the pages fill themselves from
        // the fetched profile.
        service.selfProfile.insert(QStringLiteral("client_data"),
                                   SyncedFilter::serialize(libraryFiles, publications));
        IDatabaseService::instance()->setDatabase(
                TestLibraryStoreInternals::database(store.store.data()));
        profiles = ProfileService::Pointer(new ProfileService);
        // Replaces the profile service for the whole process, so the pages and the tests' own
        // connections work on the same instance.
        IProfileService::setOverwritten(profiles);
    }
    // Runs before the members are destroyed, so the global holders let go of the profile service
    // and the database while the store still exists.
    ~SyncPagesFixture()
    {
        IProfileService::setOverwritten({});
        IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer());
    }

    // Without a parent the folder is a top-level one. With a parent it is nested, and the library
    // page does not list it.
    Folder *addFolder(const QString &name, SyncedFilter::SyncPolicy policy,
                      Folder *parent = nullptr)
    {
        auto *folder = new Folder(name, parent, library, nullptr, false);
        library->addFolders({folder});
        folder->setSyncPolicy(policy);
        return folder;
    }

    // Looks the folder up by name and takes the first match, so names have to be unique within a
    // test. A missing folder gives -1, which equals none of the policies the tests compare with.
    SyncedFilter::SyncPolicy storedPolicy(const QString &name)
    {
        for (Folder *folder : store->allFolders()) {
            if (folder->name() == name)
                return folder->syncPolicy();
        }
        return SyncedFilter::SyncPolicy(-1);
    }

    // The order of these members matters: the library pointer is taken from the store, and
    // destruction runs in reverse, from the profiles back to the service.
    StatefulWebService service;
    TestLibraryStore store;
    LibraryGroup *library;
    IProfileService::Pointer profiles;
};

class SyncOptionPagesTest : public QObject
{
    Q_OBJECT

private:
    // Loads a page and waits until it is ready for clicks. It is a template because it needs both
    // QWidget's isEnabled() and the page's own loadSettings().
    template<class Page>
    static bool loaded(Page &page, Filter *filter)
    {
        page.loadSettings(filter);
        // A page that is still enabled right after the call did not block input during the fetch,
        // so this counts as a failure.
        if (page.isEnabled())
            return false;
        if (!TestTime::waitFor([&] { return page.isEnabled(); }, 15000))
            return false;
        // The filled page's own queued reactions run before the user acts.
        QTest::qWait(20);
        return true;
    }

    // Turns the tree into text that is easy to compare. A checked row gives "[x] beta", and an
    // unchecked row without any flags gives "[ ] Alpha (off)". Anything but Qt::Checked is shown
    // as unchecked.
    static QStringList rows(QTreeWidget *tree)
    {
        QStringList shown;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = tree->topLevelItem(i);
            shown.append(QStringLiteral("%1 %2%3").arg(
                    row->checkState(0) == Qt::Checked ? "[x]" : "[ ]", row->text(0),
                    row->flags() == Qt::NoItemFlags ? " (off)" : ""));
        }
        return shown;
    }

    // Clicks the check box of the row, as the user does.
    static void clickRow(QTreeWidget *tree, const QString &text)
    {
        // Only top-level rows are searched, and value(0) gives null when nothing matches.
        QTreeWidgetItem *row = tree->findItems(text, Qt::MatchExactly).value(0);
        // In a helper this returns only from the helper. The test is marked as failed but its next
        // lines still run.
        QVERIFY(row);
        // Rebuilds the options the view would use to draw the row, so that the style can tell
        // where the check box sits. Without the check indicator feature the style would reserve no
        // place for it.
        QStyleOptionViewItem option;
        option.initFrom(tree->viewport());
        option.rect = tree->visualItemRect(row);
        option.features
                = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = text;
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                        &option, tree);
        // Item views take mouse events on their viewport, and the row's rectangle is given in
        // viewport coordinates too.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    // Clicks the box's indicator, where the user clicks it.
    static void clickBox(QCheckBox *box)
    {
        // The centre of the whole widget could miss the clickable part when the layout makes the
        // box wider than its text.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator
                = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }

    // The name has to be an existing object name, because callers use the result without a null
    // check.
    static QPushButton *button(QWidget *page, const char *name)
    {
        return page->findChild<QPushButton *>(QLatin1String(name));
    }

private slots:
    // Switching file sync off for the library shows each row unchecked and disabled, but the rows'
    // own choices are kept and return when it is switched on again.
    void theLibrarySwitchTurnsEveryRowOff()
    {
        SyncPagesFixture f;
        Folder *beta = f.addFolder(QStringLiteral("beta"), SyncedFilter::SyncAllFiles);
        f.addFolder(QStringLiteral("Alpha"), SyncedFilter::SyncNoFiles);
        f.addFolder(QStringLiteral("gamma"), SyncedFilter::SyncFilesInSelectedCollections);
        f.addFolder(QStringLiteral("inner"), SyncedFilter::SyncAllFiles, beta);
        AllDocSettingsWidget page(nullptr, nullptr);
        page.show();
        QVERIFY(loaded(page, f.library));
        auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        auto *libraryBox = page.findChild<QCheckBox *>(QStringLiteral("syncCheckBox"));
        // My Publications comes first and the folders follow by name regardless of case, not in
        // the order they were added. gamma syncs only selected collections and still shows as
        // checked; inner is nested and does not appear.
        const QStringList stored {"[ ] My Publications", "[ ] Alpha", "[x] beta", "[x] gamma"};
        QVERIFY(libraryBox->isChecked());
        QCOMPARE(rows(tree), stored);
        QVERIFY(!button(&page, "saveButton")->isEnabled());

        clickBox(libraryBox);
        // Waits through the event loop, since the rows and buttons need not change within the
        // click itself.
        QTRY_VERIFY(!button(&page, "selectPushButton")->isEnabled());
        QCOMPARE(rows(tree),
                 (QStringList {"[ ] My Publications (off)", "[ ] Alpha (off)", "[ ] beta (off)",
                               "[ ] gamma (off)"}));
        QVERIFY(!button(&page, "unselectPushButton")->isEnabled());
        QTRY_VERIFY(button(&page, "saveButton")->isEnabled());

        clickBox(libraryBox);
        QTRY_VERIFY(button(&page, "selectPushButton")->isEnabled());
        QCOMPARE(rows(tree), stored);
        QVERIFY(button(&page, "unselectPushButton")->isEnabled());
        // Compares the whole set of flags, so a row that came back merely enabled, without its
        // other abilities, would fail.
        QCOMPARE(int(tree->topLevelItem(1)->flags()), 61);
        QTest::qWait(20);
        // The choices equal the stored ones again, yet Save stays on: it follows that something
        // was clicked, not whether anything differs.
        QVERIFY(button(&page, "saveButton")->isEnabled());
    }

    void aRowClickedBackKeepsSaveEnabled()
    {
        SyncPagesFixture f;
        f.addFolder(QStringLiteral("beta"), SyncedFilter::SyncAllFiles);
        AllDocSettingsWidget page(nullptr, nullptr);
        page.show();
        // clickRow() needs the real position of the row, so the window has to be on screen and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestTime::scaled(5000)));
        QVERIFY(loaded(page, f.library));
        auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        QPushButton *save = button(&page, "saveButton");
        QVERIFY(!save->isEnabled());

        clickRow(tree, QStringLiteral("beta"));
        QCOMPARE(rows(tree), (QStringList {"[ ] My Publications", "[ ] beta"}));
        QTRY_VERIFY(save->isEnabled());
        clickRow(tree, QStringLiteral("beta"));
        QCOMPARE(rows(tree), (QStringList {"[ ] My Publications", "[x] beta"}));
        // Leaves time for a queued reaction that might switch Save off again.
        QTest::qWait(20);
        QVERIFY(save->isEnabled());
    }

    // One save has two targets: Alpha's choice goes to the store, while the My Publications choice
    // goes into the profile and from there to the web service.
    void saveAndSyncWritesFoldersAndProfile()
    {
        SyncPagesFixture f;
        f.addFolder(QStringLiteral("Alpha"), SyncedFilter::SyncNoFiles);
        f.addFolder(QStringLiteral("beta"), SyncedFilter::SyncNoFiles);
        f.addFolder(QStringLiteral("gamma"), SyncedFilter::SyncFilesInSelectedCollections);
        AllDocSettingsWidget page(nullptr, nullptr);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestTime::scaled(5000)));
        QVERIFY(loaded(page, f.library));
        auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        QCOMPARE(rows(tree),
                 (QStringList {"[ ] My Publications", "[ ] Alpha", "[ ] beta", "[x] gamma"}));

        // The sync the window starts carries the profile to the service.
        QSignalSpy syncs(&page, &AllDocSettingsWidget::synchronizeSettings);
        QSignalSpy closes(&page, &AllDocSettingsWidget::onClickedSaveCancelButtons);
        // Takes the place of the window that normally answers this signal. Without it the changed
        // profile would stay local and the service's copy would not change.
        connect(&page, &AllDocSettingsWidget::synchronizeSettings, f.profiles.data(),
                &IProfileService::sync);
        clickRow(tree, QStringLiteral("Alpha"));
        clickRow(tree, QStringLiteral("My Publications"));
        QTRY_VERIFY(button(&page, "saveButton")->isEnabled());
        QTest::mouseClick(button(&page, "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(syncs.count(), 1);
        QTRY_COMPARE(closes.count(), 1);
        // Only the second word changes, from nosync to sync, because the library's own switch was
        // not touched.
        QTRY_COMPARE_WITH_TIMEOUT(
                f.service.selfProfile.value(QStringLiteral("client_data")).toString(),
                SyncedFilter::serialize(QStringLiteral("sync"), QStringLiteral("sync")), 15000);
        // Gives an unwanted second sync time to show up before the signals are counted.
        QTest::qWait(50);
        QCOMPARE(syncs.count(), 1);

        // Removes the global reference to the database before the store is closed and opened
        // again.
        IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer());
        // Reading through a reopened store shows what was written to the database, not what the
        // folder objects held in memory.
        f.store.reopen();
        QCOMPARE(f.storedPolicy(QStringLiteral("Alpha")), SyncedFilter::SyncAllFiles);
        QCOMPARE(f.storedPolicy(QStringLiteral("beta")), SyncedFilter::SyncNoFiles);
        // gamma was not clicked, yet its selected collections policy became all files: on this
        // page a checked row is saved as SyncAllFiles.
        QCOMPARE(f.storedPolicy(QStringLiteral("gamma")), SyncedFilter::SyncAllFiles);
    }

    void pagesAreDisabledWhileFetchingOrSyncing_data()
    {
        QTest::addColumn<bool>("libraryPage");
        QTest::newRow("library page") << true;
        QTest::newRow("folder page") << false;
    }

    void pagesAreDisabledWhileFetchingOrSyncing()
    {
        QFETCH(bool, libraryPage);
        SyncPagesFixture f;
        Folder *folder = f.addFolder(QStringLiteral("Alpha"), SyncedFilter::SyncAllFiles);
        AllDocSettingsWidget library(nullptr, nullptr);
        FolderSettingsWidget folderPage(nullptr, nullptr);
        // The cast gives both branches a common type, since pointers to two different page classes
        // cannot be mixed in one conditional expression.
        QWidget *page = libraryPage ? static_cast<QWidget *>(&library) : &folderPage;
        const auto load = [&] {
            if (libraryPage)
                library.loadSettings(f.library);
            else
                folderPage.loadSettings(folder);
        };
        // The flag is set first and takes effect through updateUI(). Both pages are refreshed, but
        // only the one chosen by the data row is checked.
        const auto refresh = [&](bool syncing) {
            library.setIsSyncing(syncing);
            folderPage.setIsSyncing(syncing);
            library.updateUI();
            folderPage.updateUI();
        };

        load();
        QVERIFY(!page->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled(), 15000);

        refresh(true);
        QVERIFY(!page->isEnabled());
        // A profile that arrives during the sync leaves the page disabled.
        const int requests = f.service.api.server.requestCount();
        // Loads again while the sync is on. The wait after it lets the answer arrive, which would
        // enable the page if the sync were not taken into account.
        load();
        QTest::qWait(300);
        QVERIFY(!page->isEnabled());
        QVERIFY(f.service.api.server.requestCount() >= requests);

        refresh(false);
        // The end of the sync is enough to enable the page; no further load is needed.
        QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled(), 15000);
    }

    // Save without a change closes the page and leaves the policy, the profile and the web service
    // alone. A real change through the same button then does start a sync.
    void anUnchangedFolderPageSavesNothing()
    {
        SyncPagesFixture f;
        Folder *folder = f.addFolder(QStringLiteral("Alpha"),
                                     SyncedFilter::SyncFilesInSelectedCollections);
        FolderSettingsWidget page(nullptr, nullptr);
        page.show();
        QVERIFY(loaded(page, folder));
        auto *box = page.findChild<QCheckBox *>(QStringLiteral("syncCheckBox"));
        QVERIFY(box->isChecked());
        QVERIFY(box->isEnabled());
        QSignalSpy syncs(&page, &FolderSettingsWidget::synchronizeSettings);
        QSignalSpy closes(&page, &FolderSettingsWidget::closeSettingsView);
        connect(&page, &FolderSettingsWidget::synchronizeSettings, f.profiles.data(),
                &IProfileService::sync);
        const int requests = f.service.api.server.requestCount();

        // Enabled by hand, because the test needs a click on Save without any edit before it.
        button(&page, "saveButton")->setEnabled(true);
        QTest::mouseClick(button(&page, "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(closes.count(), 1);
        // Leaves time for a late request, so that the two counts after it mean something.
        QTest::qWait(300);
        QCOMPARE(syncs.count(), 0);
        QCOMPARE(f.service.api.server.requestCount(), requests);
        // The box only knows on and off, so writing it back would have turned the selected
        // collections policy into another one.
        QCOMPARE(folder->syncPolicy(), SyncedFilter::SyncFilesInSelectedCollections);

        clickBox(box);
        QTRY_VERIFY(button(&page, "saveButton")->isEnabled());
        QTest::mouseClick(button(&page, "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(syncs.count(), 1);
        // Two in total: one from the unchanged save and one from this save.
        QCOMPARE(closes.count(), 2);
        QCOMPARE(folder->syncPolicy(), SyncedFilter::SyncNoFiles);
    }

    // The library's choice in the profile outranks the folder's own. The folder is set to sync all
    // files, but its box is shown unchecked and cannot be changed.
    void aLibraryWithoutFileSyncDisablesTheFolderPage()
    {
        SyncPagesFixture f(QStringLiteral("nosync"), QStringLiteral("sync"));
        Folder *folder = f.addFolder(QStringLiteral("Alpha"), SyncedFilter::SyncAllFiles);
        FolderSettingsWidget page(nullptr, nullptr);
        QVERIFY(loaded(page, folder));
        auto *box = page.findChild<QCheckBox *>(QStringLiteral("syncCheckBox"));
        QVERIFY(!box->isChecked());
        QVERIFY(!box->isEnabled());
    }

    // The folder page also accepts the My Publications filter, but then it reads and writes the
    // user's profile instead of a folder.
    void myPublicationsSavesIntoTheProfile()
    {
        SyncPagesFixture f;
        MyPublicationsFilter *publications = f.library->myPublicationsFilter();
        // Remembered so that the end of the test can show that the filter's own policy was left
        // alone.
        const SyncedFilter::SyncPolicy filterPolicy = publications->syncPolicy();
        FolderSettingsWidget page(nullptr, nullptr);
        page.show();
        QVERIFY(loaded(page, publications));
        auto *box = page.findChild<QCheckBox *>(QStringLiteral("syncCheckBox"));
        // Unchecked because the fixture's profile says nosync for My Publications by default.
        QVERIFY(!box->isChecked());

        QSignalSpy syncs(&page, &FolderSettingsWidget::synchronizeSettings);
        clickBox(box);
        QTRY_VERIFY(button(&page, "saveButton")->isEnabled());
        QTest::mouseClick(button(&page, "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(syncs.count(), 1);
        QCOMPARE(f.profiles->getLocalSelfProfile()->myPublicationsSyncPolicy(),
                 SyncedFilter::SyncAllFiles);
        // Read through a new mapper, so the value comes from the stored profile and not from the
        // copy the service keeps.
        const CorvantaWebProfile::Pointer stored
                = ProfileMapper::create()->readProfile(f.profiles->selfUuid());
        QVERIFY(stored);
        QCOMPARE(stored->myPublicationsSyncPolicy(), SyncedFilter::SyncAllFiles);
        // The choice lives in the profile alone; code that asks the filter for its policy does not
        // see the change.
        QCOMPARE(publications->syncPolicy(), filterPolicy);
    }
};

CORVANTA_TEST_CLASS(SyncOptionPagesTest)
#include "tst_SyncOptionPages.moc"
