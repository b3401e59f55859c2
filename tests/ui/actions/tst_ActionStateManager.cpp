/*
 * Checks how a set of state flags decides which actions are visible and enabled. A predicate turns
 * the flags into yes or no, a group ties predicates to actions, and the manager holds the flags
 * and applies the groups when they change. The tests start with predicates alone, then drive a
 * manager and read the result from plain actions. Several of them look at what must not happen: no
 * evaluation without a change of state, and no signal without a change of output. In each test the
 * actions are declared before the manager, so they outlive it.
 */
#include "common/TestRegistry.h"

#include "ui/actions/ActionStateGroup.h"
#include "ui/actions/ActionStateManager.h"
#include "ui/actions/UnaryStatePredicate.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using ActionStatePredicate = UnaryStatePredicate<ActionStateManager::States>;

// Counts how often the manager asks it, so a test sees whether a change was applied.
class CountingStatePredicate : public StatePredicate<ActionStateManager::States>
{
public:
    // The counter belongs to the test and must outlive the predicate, which writes to it at each
    // match().
    explicit CountingStatePredicate(int *calls)
        : m_calls(calls)
    { }
    // Being const does not prevent the counting, as the number lies behind the pointer and not in
    // the object. The answer follows the LibraryView flag alone.
    bool match(ActionStateManager::States state) const override
    {
        ++*m_calls;
        return state.testFlag(ActionStateManager::LibraryView);
    }

private:
    int *m_calls;
};

// Makes a predicate that holds when all flags of the mask are set. The tests hand the result to a
// group and never delete it themselves.
ActionStatePredicate *actionStateAllOf(ActionStateManager::States mask)
{
    return new ActionStatePredicate(ActionStatePredicate::AllOf, mask);
}

} // namespace

class ActionStateManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void predicateModes_data()
    {
        // Modes are given as numbers, 0 for all of, 1 for any of and 2 for none of, which also
        // fixes the order of the enum. Flags travel as int and are cast back in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("matches");

        using S = ActionStateManager;
        // The state has TrashView on top of the two flags asked for; flags outside the mask must
        // not spoil a match.
        QTest::newRow("all of, all set")
                << 0 << int(S::LibraryView | S::DocumentsSelected)
                << int(S::LibraryView | S::DocumentsSelected | S::TrashView) << true;
        QTest::newRow("all of, one missing")
                << 0 << int(S::LibraryView | S::DocumentsSelected) << int(S::LibraryView) << false;
        QTest::newRow("any of, one set")
                << 1 << int(S::LibraryView | S::TrashView) << int(S::TrashView) << true;
        QTest::newRow("any of, none set")
                << 1 << int(S::LibraryView | S::TrashView) << int(S::DocumentsSelected) << false;
        // Two flags are set but neither is in the mask, so none of still holds.
        QTest::newRow("none of, neither view shown")
                << 2 << int(S::LibraryView | S::WebContentView)
                << int(S::PdfViewerView | S::DocumentsSelected) << true;
        QTest::newRow("none of, library shown")
                << 2 << int(S::LibraryView | S::WebContentView) << int(S::LibraryView) << false;
        QTest::newRow("none of, web content shown")
                << 2 << int(S::LibraryView | S::WebContentView) << int(S::WebContentView) << false;
        // With no flags to look for, all of and none of hold and any of does not, whatever the
        // state is.
        QTest::newRow("empty mask, all of") << 0 << 0 << int(S::TrashView) << true;
        QTest::newRow("empty mask, any of") << 1 << 0 << int(S::TrashView) << false;
        QTest::newRow("empty mask, none of") << 2 << 0 << int(S::TrashView) << true;
    }

    void predicateModes()
    {
        QFETCH(int, mode);
        QFETCH(int, mask);
        QFETCH(int, state);
        QFETCH(bool, matches);
        const ActionStatePredicate predicate {ActionStatePredicate::Mode(mode),
                                              ActionStateManager::States(mask)};
        QCOMPARE(predicate.match(ActionStateManager::States(state)), matches);
    }

    // A NoneOf group over the library and web content views shows its
    // action exactly while neither is shown.
    void noneOfFollowsTheViews()
    {
        QAction action(nullptr);
        ActionStateManager manager;
        auto *group = new ActionStateGroup({&action});
        group->addVisiblePredicate(new ActionStatePredicate(
                ActionStatePredicate::NoneOf,
                ActionStateManager::LibraryView | ActionStateManager::WebContentView));
        manager.addStateGroup(group);

        // The PDF view lies outside the mask, so the action stays visible; clearing it again
        // leaves WebContentView as the only flag for the next check.
        manager.setStateEnabled(ActionStateManager::PdfViewerView, true);
        QVERIFY(action.isVisible());
        manager.setStateEnabled(ActionStateManager::PdfViewerView, false);
        manager.setStateEnabled(ActionStateManager::WebContentView, true);
        QVERIFY(!action.isVisible());
        // Once this flag is cleared the state is empty for a moment; TrashView then gives a
        // non-empty state that still has neither view of the mask.
        manager.setStateEnabled(ActionStateManager::WebContentView, false);
        manager.setStateEnabled(ActionStateManager::TrashView, true);
        QVERIFY(action.isVisible());
        QVERIFY(manager.stateEnabled(ActionStateManager::TrashView));
        QVERIFY(!manager.stateEnabled(ActionStateManager::WebContentView));
    }

    // Setting a flag that is already set, clearing one that is clear, and
    // update() with no flag apply nothing: no predicate is asked and an
    // action changed by hand stays as it is.
    void unchangedStateAppliesNothing()
    {
        QAction action(nullptr);
        int calls = 0;
        ActionStateManager manager;
        auto *group = new ActionStateGroup({&action});
        group->addVisiblePredicate(new CountingStatePredicate(&calls));
        manager.addStateGroup(group);

        // No flag has been set yet, and update() on the empty state must not even ask the
        // predicate.
        manager.update();
        QCOMPARE(calls, 0);
        manager.setStateEnabled(ActionStateManager::TrashView, false);
        QCOMPARE(calls, 0);
        // Still visible although the predicate would say no to this state, because it was never
        // applied.
        QVERIFY(action.isVisible());

        // One group with one predicate, so one applied change is exactly one call.
        manager.setStateEnabled(ActionStateManager::LibraryView, true);
        QCOMPARE(calls, 1);
        QVERIFY(action.isVisible());
        // A marker: applying the state again would show the action, so it stays hidden only if the
        // next two calls do nothing.
        action.setVisible(false);
        manager.setStateEnabled(ActionStateManager::LibraryView, true);
        manager.setCurrentState(ActionStateManager::LibraryView);
        QCOMPARE(calls, 1);
        QVERIFY(!action.isVisible());

        // update() applies the same state again.
        manager.update();
        QCOMPARE(calls, 2);
        QVERIFY(action.isVisible());
        QCOMPARE(manager.currentState(),
                 ActionStateManager::States(ActionStateManager::LibraryView));
    }

    void groupsCombineByAndPredicatesByOr()
    {
        QAction inTwoGroups(nullptr);
        QAction inOneGroup(nullptr);
        ActionStateManager manager;
        // The same action sits in two groups with different conditions, while the other action has
        // both conditions in one group. The same state can thus give the two opposite results.
        auto *showsInLibrary = new ActionStateGroup({&inTwoGroups});
        showsInLibrary->addVisiblePredicate(actionStateAllOf(ActionStateManager::LibraryView));
        auto *showsInTrash = new ActionStateGroup({&inTwoGroups});
        showsInTrash->addVisiblePredicate(actionStateAllOf(ActionStateManager::TrashView));
        auto *either = new ActionStateGroup({&inOneGroup});
        either->addVisiblePredicate(actionStateAllOf(ActionStateManager::LibraryView));
        either->addVisiblePredicate(actionStateAllOf(ActionStateManager::TrashView));
        manager.addStateGroup(showsInLibrary);
        manager.addStateGroup(showsInTrash);
        manager.addStateGroup(either);

        // For the first action one group says yes and the other no, which hides it; for the
        // second, one matching predicate is enough.
        manager.setCurrentState(ActionStateManager::LibraryView);
        QVERIFY(!inTwoGroups.isVisible());
        QVERIFY(inOneGroup.isVisible());
        // Both groups agree now, so the action they share is shown.
        manager.setCurrentState(ActionStateManager::LibraryView | ActionStateManager::TrashView);
        QVERIFY(inTwoGroups.isVisible());
        manager.setCurrentState(ActionStateManager::DocumentsSelected);
        QVERIFY(!inTwoGroups.isVisible());
        QVERIFY(!inOneGroup.isVisible());
    }

    void enabledGroupLeavesVisibilityAlone()
    {
        QAction action(nullptr);
        // Hidden by hand, so any write to the visibility would show in the checks below.
        action.setVisible(false);
        ActionStateManager manager;
        auto *group = new ActionStateGroup({&action});
        group->addEnabledPredicate(actionStateAllOf(ActionStateManager::DocumentsSelected));
        manager.addStateGroup(group);
        // The mask names just the outputs the group has predicates for, here Enabled and not the
        // visibility.
        QCOMPARE(group->outputStateMask(),
                 ActionStateManager::OutputStates(ActionStateManager::Enabled));

        // The predicate does not look at this flag, but setting it changes the state, so the group
        // is applied and finds no selection.
        manager.setStateEnabled(ActionStateManager::LibraryView, true);
        QVERIFY(!action.isEnabled());
        QVERIFY(!action.isVisible());
        manager.setStateEnabled(ActionStateManager::DocumentsSelected, true);
        QVERIFY(!action.isVisible());

        // Qt reports a hidden action disabled; shown by hand it follows the group.
        action.setVisible(true);
        manager.setStateEnabled(ActionStateManager::DocumentsSelected, false);
        QVERIFY(!action.isEnabled());
        QVERIFY(action.isVisible());
        manager.setStateEnabled(ActionStateManager::DocumentsSelected, true);
        QVERIFY(action.isEnabled());
        QVERIFY(action.isVisible());
    }

    // Qt disables an action it hides and enables it again when shown: an
    // action shown in a state that keeps it disabled must end disabled
    // whichever output the manager reaches first. Many actions, so that
    // some meet their outputs in each order.
    void shownActionKeepsTheGroupsDisabledState()
    {
        // The vector owns the actions; the list of bare pointers is what the group takes.
        std::vector<std::unique_ptr<QAction>> actions;
        QList<QAction *> pointers;
        for (int i = 0; i < 64; ++i) {
            actions.push_back(std::make_unique<QAction>(nullptr));
            pointers.append(actions.back().get());
        }
        ActionStateManager manager;
        auto *group = new ActionStateGroup(pointers);
        group->addVisiblePredicate(actionStateAllOf(ActionStateManager::LibraryView));
        group->addEnabledPredicate(actionStateAllOf(ActionStateManager::DocumentsSelected));
        manager.addStateGroup(group);

        // Hides all actions first, so the next call has to show them while it keeps them disabled.
        manager.setCurrentState(ActionStateManager::TrashView);
        manager.setCurrentState(ActionStateManager::LibraryView);
        for (QAction *action : qAsConst(pointers)) {
            QVERIFY(action->isVisible());
            QVERIFY(!action->isEnabled());
        }
        manager.setCurrentState(ActionStateManager::LibraryView
                                | ActionStateManager::DocumentsSelected);
        for (QAction *action : qAsConst(pointers))
            QVERIFY(action->isEnabled());
        // Hidden while enabled, then shown without the selection.
        manager.setCurrentState(ActionStateManager::DocumentsSelected);
        // Both outputs flip in one change: the actions are shown and lose their enabled state
        // together. If showing came last and nothing corrected it, Qt would leave them enabled.
        manager.setCurrentState(ActionStateManager::LibraryView);
        for (QAction *action : qAsConst(pointers)) {
            QVERIFY(action->isVisible());
            QVERIFY(!action->isEnabled());
        }
    }

    // An output that keeps its value is not written: the action stays quiet.
    void unchangedOutputEmitsNoChange()
    {
        QAction action(nullptr);
        ActionStateManager manager;
        auto *group = new ActionStateGroup({&action});
        group->addVisiblePredicate(actionStateAllOf(ActionStateManager::LibraryView));
        group->addEnabledPredicate(actionStateAllOf(ActionStateManager::DocumentsSelected));
        manager.addStateGroup(group);
        // Settles both outputs as on before the spy is connected, so it counts only what the steps
        // below cause.
        manager.setCurrentState(ActionStateManager::LibraryView
                                | ActionStateManager::DocumentsSelected);

        QSignalSpy changed(&action, &QAction::changed);
        // The state does change here, but neither predicate looks at this flag, so both outputs
        // come out as they were.
        manager.setStateEnabled(ActionStateManager::CollectionNotEmpty, true);
        QCOMPARE(changed.count(), 0);
        // Only the enabled output changes, and it must reach the action in a single write: one
        // signal, not one per output.
        manager.setStateEnabled(ActionStateManager::DocumentsSelected, false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!action.isEnabled());
        QVERIFY(action.isVisible());
    }
};

CORVANTA_TEST_CLASS(ActionStateManagerTest)
#include "tst_ActionStateManager.moc"
