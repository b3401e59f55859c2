/*
 * Follows the file-sync page of a shared group from the edit button to saving or cancelling.
 * Opening the page sends a request for the user's own profile and leaves the page disabled until
 * an answer or a failure comes back through the event loop. The box is then set from two policies:
 * the library's, from the profile, decides whether it can be changed, and the group's decides
 * whether it is checked. Nothing is written to the group before the save button is clicked. Tests
 * therefore set the group's policy first, open the page next and click last.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/FormField.h"
#include "ui/GroupHeaderFixture.h"

#include "ui/groups/SharedGroupSettingsWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

// The shared group's file-sync page as the collection header shows it on
// the window's stack, over a real library with a shared group and the
// profile service's substitute, whose answers the tests choose.
class SharedGroupSettingsWidgetTest : public QObject
{
    Q_OBJECT

    static CorvantaWebProfile::Pointer ownProfile(SyncedFilter::SyncPolicy library)
    {
        // The library policy is the one thing set; the rest of the profile stays as create() made
        // it.
        CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        profile->setLibrarySyncPolicy(library);
        return profile;
    }

    static QCheckBox *box(QWidget *page)
    {
        return formField<QCheckBox>(page, "syncStatusCheckBox");
    }

    // Clicks the box's indicator, where the user clicks it.
    static void clickBox(QCheckBox *box)
    {
        // The style knows where it draws the indicator, so its rectangle is asked for with an
        // option filled from this box. A click at the widget's centre could miss when the box is
        // stretched wider than its label.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator
                = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }

    // Opens the shared group's settings with the edit button; the profile
    // service answers with the own profile of that library policy.
    static SharedGroupSettingsWidget *openSettings(HeaderFixture &f,
                                                   SyncedFilter::SyncPolicy library)
    {
        // The answer has to be chosen before the click, because the click sends the request. The
        // group's policy must also be set by then, as the page reads it while loading.
        f.profileService()->selfProfile = ownProfile(library);
        f.profileService()->selfAnswer = ProfileServiceSubstitute::AnswerSelfProfile;
        f.header->setFilter(f.collections.shared.data());
        f.window.show();
        if (!QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)))
            return nullptr;
        QTest::mouseClick(f.header->editSettingsButton(), Qt::LeftButton);
        SharedGroupSettingsWidget *page = f.header->sharedGroupSettings();
        // Right after the click the page must be in front and still disabled, since the answer
        // arrives later. A page that is enabled at once counts as a failure. Callers check for
        // nullptr, because a QVERIFY cannot be used in a function that returns a value.
        if (f.stack->currentWidget() != page || page->isEnabled())
            return nullptr;
        if (!TestTime::waitFor([page] { return page->isEnabled(); }, 5000))
            return nullptr;
        return page;
    }

private slots:
    void editSettingsWaitsForTheProfile()
    {
        // This test does not use openSettings(): it chooses no answer, so the page stays waiting
        // until the test emits the signal itself.
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncAllFiles);
        f.header->setFilter(f.collections.shared.data());
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        QPushButton *edit = f.header->editSettingsButton();
        QVERIFY(edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        SharedGroupSettingsWidget *page = f.header->sharedGroupSettings();
        QCOMPARE(f.stack->currentWidget(), static_cast<QWidget *>(page));
        QCOMPARE(edit->text(), QStringLiteral("Hide Settings"));
        QCOMPARE(f.profileService()->selfRequests, 1);
        // Shows that the page does not enable itself after a while without an answer.
        QTest::qWait(50);
        QVERIFY(!page->isEnabled());

        // A null profile is passed over without ending the wait: the real profile emitted next is
        // still taken.
        emit f.profileService()->gotSelfProfile(CorvantaWebProfile::Pointer());
        QTest::qWait(20);
        QVERIFY(!page->isEnabled());
        emit f.profileService()->gotSelfProfile(ownProfile(SyncedFilter::SyncAllFiles));
        QTRY_VERIFY(page->isEnabled());
        QVERIFY(box(page)->isEnabled());
        QVERIFY(box(page)->isChecked());
        // Loading the box is not an edit, so there is nothing to save yet.
        QVERIFY(!formField<QPushButton>(page, "saveButton")->isEnabled());
        // The answer is taken once: a later one finds the page no longer
        // listening.
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncNoFiles);
        emit f.profileService()->gotSelfProfile(ownProfile(SyncedFilter::SyncAllFiles));
        QTest::qWait(20);
        QVERIFY(box(page)->isChecked());
    }

    void theBoxFollowsTheProfileAndTheGroup_data()
    {
        // Policies travel as int, which QTest can store without registering the enum, and are cast
        // back in the test.
        QTest::addColumn<int>("library");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        QTest::newRow("library syncs, group all")
                << int(SyncedFilter::SyncAllFiles) << int(SyncedFilter::SyncAllFiles) << true
                << true;
        QTest::newRow("library syncs, group none")
                << int(SyncedFilter::SyncAllFiles) << int(SyncedFilter::SyncNoFiles) << true
                << false;
        // Syncing selected collections counts as on for both: the library's value keeps the box
        // enabled and the group's keeps it checked.
        QTest::newRow("library selected, group selected")
                << int(SyncedFilter::SyncFilesInSelectedCollections)
                << int(SyncedFilter::SyncFilesInSelectedCollections) << true << true;
        QTest::newRow("library off, group all") << int(SyncedFilter::SyncNoFiles)
                                                << int(SyncedFilter::SyncAllFiles) << false << true;
        QTest::newRow("library off, group none")
                << int(SyncedFilter::SyncNoFiles) << int(SyncedFilter::SyncNoFiles) << false
                << false;
        // A group without a policy shows as checked; SyncNoFiles is the group value that unchecks
        // the box in these rows.
        QTest::newRow("library off, group not set")
                << int(SyncedFilter::SyncNoFiles) << int(SyncedFilter::SyncPolicyNotSet) << false
                << true;
    }

    void theBoxFollowsTheProfileAndTheGroup()
    {
        QFETCH(int, library);
        QFETCH(int, group);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncPolicy(group));
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncPolicy(library));
        QVERIFY(page);
        QCOMPARE(box(page)->isEnabled(), enabled);
        QCOMPARE(box(page)->isChecked(), checked);
        QVERIFY(!formField<QPushButton>(page, "saveButton")->isEnabled());
        // The header locks its button for unsaved edits, and a page that was just loaded has none.
        QVERIFY(f.header->editSettingsButton()->isEnabled());
    }

    void checkingAndUncheckingKeepsSaveEnabled()
    {
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncNoFiles);
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncAllFiles);
        QVERIFY(page);
        // Created after the page was opened, so it counts the signals caused by clicks and not
        // those from loading.
        QSignalSpy changes(page, &SharedGroupSettingsWidget::settingsChanged);
        auto *save = formField<QPushButton>(page, "saveButton");
        clickBox(box(page));
        QVERIFY(box(page)->isChecked());
        QVERIFY(save->isEnabled());
        // The header keeps the user on the page while it holds an edit.
        QTRY_VERIFY(!f.header->editSettingsButton()->isEnabled());
        // The second click returns the box to the stored value, yet the page still counts as
        // edited. It goes by whether the box was touched, not by a comparison with the group.
        clickBox(box(page));
        QVERIFY(!box(page)->isChecked());
        QTest::qWait(20);
        QVERIFY(save->isEnabled());
        // Two clicks give one signal with true: the page reports the step from unedited to edited,
        // not each change.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toBool(), true);
        // Clicks alone leave the group as it was.
        QCOMPARE(f.collections.shared->syncPolicy(), SyncedFilter::SyncNoFiles);
    }

    void aProfileDuringASyncLeavesThePageDisabled()
    {
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncAllFiles);
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncAllFiles);
        QVERIFY(page);
        // The opening has already made requests, so later counts are compared with this number
        // instead of with zero.
        const int requests = f.profileService()->selfRequests;

        f.header->updateUIonSync(true);
        QVERIFY(!page->isEnabled());
        // The start of a sync disables the page but asks for no profile.
        QCOMPARE(f.profileService()->selfRequests, requests);
        // The answer of the opening's request, late, during the sync.
        emit f.profileService()->gotSelfProfile(ownProfile(SyncedFilter::SyncAllFiles));
        QTest::qWait(20);
        QVERIFY(!page->isEnabled());

        // The end of the sync asks again and the answer enables it.
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncNoFiles);
        f.header->updateUIonSync(false);
        // The request goes out before updateUIonSync() returns; its answer comes later, hence the
        // waiting check after it.
        QCOMPARE(f.profileService()->selfRequests, requests + 1);
        QTRY_VERIFY(page->isEnabled());
        QVERIFY(!box(page)->isChecked());
    }

    void aFailedProfileRequestEnablesThePage()
    {
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncAllFiles);
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncNoFiles);
        QVERIFY(page);
        QVERIFY(box(page)->isChecked());
        QVERIFY(!box(page)->isEnabled());

        // During a sync the failure enables the page too.
        f.profileService()->selfAnswer = ProfileServiceSubstitute::FailSelfProfile;
        // The box is checked from the first load. If the failure path read the group again, this
        // policy would uncheck it.
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncNoFiles);
        f.header->updateUIonSync(true);
        // Called directly, because updateUIonSync(true) sends no request that could fail.
        page->loadSettings(f.collections.shared.data());
        QVERIFY(!page->isEnabled());
        QTRY_VERIFY(page->isEnabled());
        // A failure enables the page as a whole but leaves the box as the last successful load set
        // it: checked, and disabled because the library does not sync.
        QVERIFY(box(page)->isChecked());
        QVERIFY(!box(page)->isEnabled());
    }

    void saveAndSyncSetsTheGroupsPolicy_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("saved");
        // What is saved follows the final state of the box: checked gives SyncAllFiles and
        // unchecked gives SyncNoFiles.
        QTest::newRow("none, checked")
                << int(SyncedFilter::SyncNoFiles) << 1 << int(SyncedFilter::SyncAllFiles);
        QTest::newRow("all, unchecked")
                << int(SyncedFilter::SyncAllFiles) << 1 << int(SyncedFilter::SyncNoFiles);
        QTest::newRow("selected, unchecked") << int(SyncedFilter::SyncFilesInSelectedCollections)
                                             << 1 << int(SyncedFilter::SyncNoFiles);
        // The box has two states for three policies, so selected collections cannot be restored by
        // clicking. One click gives none, and the second gives all instead of selected.
        QTest::newRow("selected, unchecked and checked again")
                << int(SyncedFilter::SyncFilesInSelectedCollections) << 2
                << int(SyncedFilter::SyncAllFiles);
        // A policy that is not set starts out checked, so a single click unchecks it.
        QTest::newRow("not set, unchecked")
                << int(SyncedFilter::SyncPolicyNotSet) << 1 << int(SyncedFilter::SyncNoFiles);
    }

    void saveAndSyncSetsTheGroupsPolicy()
    {
        QFETCH(int, stored);
        QFETCH(int, clicks);
        QFETCH(int, saved);
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncPolicy(stored));
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncAllFiles);
        QVERIFY(page);
        for (int i = 0; i < clicks; ++i)
            clickBox(box(page));
        QSignalSpy pageSyncs(page, &SharedGroupSettingsWidget::synchronizeSettings);
        QSignalSpy windowSyncs(f.header, &GroupSettingsWidget::synchronizeSettings);
        auto *save = formField<QPushButton>(page, "saveButton");
        // The doubled ampersand is Qt's way to show a plain one; a single one would mark a
        // shortcut key.
        QCOMPARE(save->text(), QStringLiteral("Save && Sync"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // The policy is stored by the time the click returns, while the header's signal and the
        // closing of the page may need the event loop.
        QCOMPARE(int(f.collections.shared->syncPolicy()), saved);
        QCOMPARE(pageSyncs.count(), 1);
        QTRY_COMPARE(windowSyncs.count(), 1);
        // The settings close and the collection's views come back.
        QTRY_COMPARE(f.stack->currentWidget(), f.viewsPage);
        QCOMPARE(f.header->editSettingsButton()->text(), QStringLiteral("Edit Settings"));
        QVERIFY(f.header->editSettingsButton()->isEnabled());
    }

    void cancelClosesWithoutSaving()
    {
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncNoFiles);
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncAllFiles);
        QVERIFY(page);
        // Makes an edit first, so that cancelling has something to drop and the edit button has
        // been locked.
        clickBox(box(page));
        QSignalSpy windowSyncs(f.header, &GroupSettingsWidget::synchronizeSettings);
        QTest::mouseClick(formField<QPushButton>(page, "cancelButton"), Qt::LeftButton);
        QTRY_COMPARE(f.stack->currentWidget(), f.viewsPage);
        QCOMPARE(f.collections.shared->syncPolicy(), SyncedFilter::SyncNoFiles);
        // Lets a queued sync signal arrive before the count is compared with zero.
        QTest::qWait(20);
        QCOMPARE(windowSyncs.count(), 0);
        QVERIFY(f.header->editSettingsButton()->isEnabled());
    }

    void grabThePage()
    {
        HeaderFixture f;
        f.collections.shared->setSyncPolicy(SyncedFilter::SyncAllFiles);
        SharedGroupSettingsWidget *page = openSettings(f, SyncedFilter::SyncAllFiles);
        QVERIFY(page);
        // An edit puts the enabled save button into the picture.
        clickBox(box(page));
        // The picture is written when the variable names a folder. Without it the test still
        // checks that the page opens.
        const QString folder = qEnvironmentVariable("CORVANTA_BUILD_DIR");
        if (!folder.isEmpty())
            QVERIFY(f.window.grab().save(folder + QStringLiteral("/shared-group-page.png")));
    }
};

CORVANTA_TEST_CLASS(SharedGroupSettingsWidgetTest)
#include "tst_SharedGroupSettingsWidget.moc"
