/*
 * Runs a CitationStylesMenuController on a plain QMenu and compares the menu's entries, check
 * marks and signals with the state of the shared style catalogue. The tests that need known styles
 * write style files, have the catalogue read them, put their ids in the recently used list, and
 * then select a style so that the menu is refilled. Clicks go the other way, from a menu entry
 * through the controller to the catalogue or to the dialog signal. Catalogue and settings outlive
 * each test, so the order of calls matters: files before reading, reading before selecting, and
 * cleanup after every test.
 */
#include "common/TestRegistry.h"

#include "common/TestTime.h"
#include "ui/MenuClicks.h"
#include "citationFormat/CslEngine.h"
#include "citationFormat/StyleFixtures.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "ui/menus/CitationStylesMenuController.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using MenuClicks::entryTexts;
using StyleFixtures::fixtureId;
using StyleFixtures::Style;

// The menu over the real style catalogue, with Debian's styles and styles
// written to the user's folder.
class CitationStylesMenuControllerTest : public QObject
{
    Q_OBJECT

    static CslStyles::Pointer catalogue() { return CslStyles::instance(); }

    // The checked entries' texts.
    static QStringList checkedTitles(const QMenu &menu)
    {
        // A list rather than one text, so that a missing check mark or a second one fails the
        // comparison too.
        QStringList titles;
        for (const QAction *action : menu.actions()) {
            if (action->isChecked())
                titles << action->text();
        }
        return titles;
    }

    // Being checkable is what tells a style entry from the two dialog entries and the separator.
    // The pointers are good only until the next refill, which deletes the actions, so fetch them
    // again after any selection or click.
    static QList<QAction *> styleEntries(const QMenu &menu)
    {
        QList<QAction *> entries;
        for (QAction *action : menu.actions()) {
            if (action->isCheckable())
                entries << action;
        }
        return entries;
    }

    // Makes the recently used list exactly these styles, oldest first.
    static void useRecently(const QStringList &ids)
    {
        // Added one at a time, so the last id ends up as the most recently used.
        for (const QString &id : ids)
            catalogue()->addToRecentlyUsed(id);
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // QSignalSpy stores signal arguments as QVariants, which needs both types registered
        // before a spy is used; the tests read them back with value<>().
        qRegisterMetaType<CitationStyleDialog::Tab>("CitationStyleDialog::Tab");
        qRegisterMetaType<CslStyles::StyleConfig>("CslStyles::StyleConfig");
        StyleFixtures::clearUserStyles();
        // A failure here stops the whole class, since Qt Test runs no test function after a failed
        // initTestCase.
        QVERIFY2(QFile::exists(StyleFixtures::systemStylePath(QStringLiteral("apa"))),
                 "Debian's styles are missing");
    }

    // The catalogue's processor page loads in the background, and once
    // loaded announces the selected style again, which refills every menu.
    // Arriving between a menu's fill and a click, that refill would take away
    // an entry a test meant to be stale: a slow build loads the page late.
    void init()
    {
        const CslEngine *engine = catalogue()->getSelectedStyle();
        QVERIFY(engine);
        // Any status other than Loading ends the wait, so a page that failed to load does not hold
        // the tests up.
        QVERIFY2(TestTime::waitFor(
                         [engine] { return engine->engineLoadedStatus() != CslEngine::Loading; },
                         30000),
                 "the citation processor's page is still loading");
        // Whatever the load still has queued is delivered now, before the test builds its menu.
        QCoreApplication::sendPostedEvents();
    }

    // Runs after failed tests as well, so neither style files nor the stored selection and access
    // setting reach the next test.
    void cleanup()
    {
        StyleFixtures::clearUserStyles();
        Settings::global()->remove(Settings::View_CitationStyleShowAccess);
        Settings::global()->remove(Settings::View_CitationStyle);
    }

    void withoutRecentStylesOnlyTheDialogEntriesRemain()
    {
        QMenu menu;
        CitationStylesMenuController controller(&menu, nullptr);
        QVERIFY(!styleEntries(menu).isEmpty()); // the defaults fill the list at first

        // Ten styles that are not installed push every installed one out.
        QStringList gone;
        // The ids have no style file behind them: they take up places in the recently used list
        // but give no menu entry.
        for (int i = 0; i < CslStyles::RECENTLY_USED_COUNT; ++i)
            gone << fixtureId(QStringLiteral("gone-%1").arg(i));
        useRecently(gone);
        // Emitted by hand because the menu is refilled on this signal; a real selection would need
        // an installed style.
        emit catalogue()->styleChanged(StyleFixtures::config(gone.last()));
        QCOMPARE(entryTexts(&menu),
                 QStringList({QStringLiteral("More Styles..."), QStringLiteral("-"),
                              QStringLiteral("Journal Abbreviations...")}));

        // Both entries share one signal and differ only in the tab it carries, so the spy's two
        // records are checked in click order.
        QSignalSpy dialog(&controller, &CitationStylesMenuController::showCitationStyleDialog);
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("More Styles...")));
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("Journal Abbreviations...")));
        QCOMPARE(dialog.count(), 2);
        QCOMPARE(dialog.at(0).at(0).value<CitationStyleDialog::Tab>(),
                 CitationStyleDialog::InstalledTab);
        QCOMPARE(dialog.at(1).at(0).value<CitationStyleDialog::Tab>(),
                 CitationStyleDialog::AbbreviationsTab);
    }

    void recentStylesByTitleWithTheCurrentOneChecked()
    {
        // Listed, written and used out of title order, so the expected menu can only come from
        // sorting. The twins share a title and can be told apart only by id.
        const Style zeta {fixtureId(QStringLiteral("zeta")), QStringLiteral("Zeta Journal")};
        const Style twinA {fixtureId(QStringLiteral("twin-a")), QStringLiteral("Twin Style")};
        const Style twinB {fixtureId(QStringLiteral("twin-b")), QStringLiteral("Twin Style")};
        const Style alpha {fixtureId(QStringLiteral("alpha")), QStringLiteral("Alpha Letters")};
        StyleFixtures::writeUserStyle(QStringLiteral("zeta.csl"), zeta);
        StyleFixtures::writeUserStyle(QStringLiteral("twin-a.csl"), twinA);
        StyleFixtures::writeUserStyle(QStringLiteral("twin-b.csl"), twinB);
        StyleFixtures::writeUserStyle(QStringLiteral("alpha.csl"), alpha);
        catalogue()->readLocalStyles();

        QMenu menu;
        CitationStylesMenuController controller(&menu, nullptr);
        QStringList recent;
        // Fills the places the four real styles leave free: with a list of ten, six missing ids
        // and then the four. That pushes out whatever was there before, so the whole menu can be
        // compared.
        for (int i = 0; i < CslStyles::RECENTLY_USED_COUNT - 4; ++i)
            recent << fixtureId(QStringLiteral("gone-%1").arg(i));
        recent << zeta.id << twinB.id << alpha.id << twinA.id;
        useRecently(recent);
        // The first twin in the menu is the one selected (a preview keeps the
        // recently used order); the title decides the check mark.
        QVERIFY(catalogue()->setSelectedStyle(StyleFixtures::config(twinB.id),
                                              CslStyles::PreviewSelection));

        QCOMPARE(entryTexts(&menu),
                 QStringList({QStringLiteral("Alpha Letters"), QStringLiteral("Twin Style"),
                              QStringLiteral("Twin Style"), QStringLiteral("Zeta Journal"),
                              QStringLiteral("More Styles..."), QStringLiteral("-"),
                              QStringLiteral("Journal Abbreviations...")}));
        const QList<QAction *> entries = styleEntries(menu);
        QCOMPARE(checkedTitles(menu), QStringList {QStringLiteral("Twin Style")});
        // Of two equal titles the last in the menu keeps the check mark.
        QVERIFY(!entries.at(1)->isChecked());
        QVERIFY(entries.at(2)->isChecked());
        // The ids show which twin is which: twinB, used before twinA, comes first, and the checked
        // entry carries twinA's id although twinB is the selected style.
        QCOMPARE(entries.at(1)->data().toString(), twinB.id);
        QCOMPARE(entries.at(2)->data().toString(), twinA.id);
        QCOMPARE(entries.at(0)->data().toString(), alpha.id);
    }

    // Clicking an entry whose style is no longer installed must select nothing, yet still refill
    // the menu. Qt checks a checkable action as soon as it is triggered, so without the refill the
    // mark would stay on the removed style.
    void aStyleGoneSinceTheMenuWasFilledKeepsTheCheckMarkTrue()
    {
        const Style kept {fixtureId(QStringLiteral("kept")), QStringLiteral("Kept Style")};
        const Style removed {fixtureId(QStringLiteral("removed")), QStringLiteral("Removed Style")};
        StyleFixtures::writeUserStyle(QStringLiteral("kept.csl"), kept);
        const QString removedPath
                = StyleFixtures::writeUserStyle(QStringLiteral("removed.csl"), removed);
        catalogue()->readLocalStyles();

        QMenu menu;
        CitationStylesMenuController controller(&menu, nullptr);
        useRecently({removed.id, kept.id});
        // This selection fills the menu with both styles, so it has to come before the file is
        // removed.
        QVERIFY(catalogue()->setSelectedStyle(StyleFixtures::config(kept.id)));
        // Uninstalled behind the menu's back: the entry is still there.
        QVERIFY(QFile::remove(removedPath));
        catalogue()->readLocalStyles();
        QVERIFY(MenuClicks::entry(&menu, QStringLiteral("Removed Style")));

        // Created after the selection above, so only signals caused by the click are counted.
        QSignalSpy changed(catalogue().data(), &CslStyles::styleChanged);
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("Removed Style")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(catalogue()->selectedStyleId(), kept.id);
        QCOMPARE(checkedTitles(menu), QStringList {QStringLiteral("Kept Style")});
        QVERIFY(!MenuClicks::entry(&menu, QStringLiteral("Removed Style")));
    }

    void choosingAStyleSelectsItAndRebuilds_data()
    {
        // Each row pairs the boolean setting with the number expected in the chosen
        // configuration's showAccess: true gives 1, false gives 0.
        QTest::addColumn<bool>("showAccess");
        QTest::addColumn<int>("accessMode");
        QTest::newRow("access shown") << true << 1;
        QTest::newRow("access hidden") << false << 0;
    }

    void choosingAStyleSelectsItAndRebuilds()
    {
        QFETCH(bool, showAccess);
        QFETCH(int, accessMode);
        const Style first {fixtureId(QStringLiteral("first")), QStringLiteral("First Choice")};
        const Style second {fixtureId(QStringLiteral("second")), QStringLiteral("Second Choice")};
        StyleFixtures::writeUserStyle(QStringLiteral("first.csl"), first);
        StyleFixtures::writeUserStyle(QStringLiteral("second.csl"), second);
        catalogue()->readLocalStyles();

        QMenu menu;
        CitationStylesMenuController controller(&menu, nullptr);
        useRecently({first.id, second.id});
        QVERIFY(catalogue()->setSelectedStyle(StyleFixtures::config(first.id)));
        // After that selection, which stores its own access mode.
        Settings::global()->setValue(Settings::View_CitationStyleShowAccess, showAccess);

        QSignalSpy changed(catalogue().data(), &CslStyles::styleChanged);
        // A QPointer turns null when its action is deleted, which proves that the entry was
        // replaced and not just checked again. A plain pointer would be left dangling.
        QPointer<QAction> before = MenuClicks::entry(&menu, QStringLiteral("Second Choice"));
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("Second Choice")));
        QCOMPARE(changed.count(), 1);
        const auto chosen = changed.at(0).at(0).value<CslStyles::StyleConfig>();
        QCOMPARE(chosen.styleId, second.id);
        QCOMPARE(chosen.showAccess, accessMode);
        // A choice from the menu carries no locale of its own.
        QVERIFY(!chosen.locale);
        QCOMPARE(catalogue()->selectedStyleId(), second.id);
        // The choice is also written to the settings, not only held by the catalogue.
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyle).toString(), second.id);
        QVERIFY(before.isNull()); // rebuilt
        QCOMPARE(checkedTitles(menu), QStringList {QStringLiteral("Second Choice")});

        // The selected style once more: selected again, and rebuilt again.
        before = MenuClicks::entry(&menu, QStringLiteral("Second Choice"));
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("Second Choice")));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<CslStyles::StyleConfig>().styleId, second.id);
        QVERIFY(before.isNull());
        QCOMPARE(checkedTitles(menu), QStringList {QStringLiteral("Second Choice")});
    }

    void aChoiceMadeElsewhereShowsInTitleOrder()
    {
        const Style middle {fixtureId(QStringLiteral("middle")), QStringLiteral("Middle Way")};
        StyleFixtures::writeUserStyle(QStringLiteral("middle.csl"), middle);
        catalogue()->readLocalStyles();

        QMenu menu;
        CitationStylesMenuController controller(&menu, nullptr);
        // Installed but not recently used, so it has no entry yet; the selection below is what
        // brings it in.
        QVERIFY(!entryTexts(&menu).contains(QStringLiteral("Middle Way")));

        // As the citation style dialog or a word processor selects a style.
        QVERIFY(catalogue()->setSelectedStyle(StyleFixtures::config(middle.id)));
        const QList<QAction *> entries = styleEntries(menu);
        // Other recently used styles may be listed as well, so the test checks for the new title
        // and the order instead of a fixed list.
        QStringList titles;
        for (const QAction *action : entries)
            titles << action->text();
        QVERIFY(titles.contains(QStringLiteral("Middle Way")));
        QStringList sorted = titles;
        // Uses QString's own comparison, by character code and without regard to locale, so upper
        // case sorts before lower case.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(titles, sorted);
        QCOMPARE(checkedTitles(menu), QStringList {QStringLiteral("Middle Way")});
    }
};

// The class has Q_OBJECT in a source file, so the generated moc code is included below, after the
// full definition.
CORVANTA_TEST_CLASS(CitationStylesMenuControllerTest)
#include "tst_CitationStylesMenuController.moc"
