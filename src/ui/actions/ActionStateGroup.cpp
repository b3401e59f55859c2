/*
 * Turns a set of state flags into output bits for one group of actions; the actions themselves are
 * not touched here, as ActionStateManager writes the result to them.
 */
#include "ui/actions/ActionStateGroup.h"

ActionStateGroup::ActionStateGroup(const QList<QAction *> &actions)
    : m_actions(actions)
{ }

ActionStateGroup::~ActionStateGroup()
{
    for (const OutputStatePredicate &pair : qAsConst(m_predicates))
        delete pair.predicate;
}

void ActionStateGroup::addPredicate(ActionStateManager::OutputStates outputs, Predicate *predicate)
{
    m_predicates.append(OutputStatePredicate {outputs, predicate});
    // The mask also counts outputs whose predicate does not match, so the manager can tell an
    // output that is off here from one this group does not decide.
    m_outputStateMask |= outputs;
}

void ActionStateGroup::addVisiblePredicate(Predicate *predicate)
{
    addPredicate(ActionStateManager::Visible, predicate);
}

void ActionStateGroup::addEnabledPredicate(Predicate *predicate)
{
    addPredicate(ActionStateManager::Enabled, predicate);
}

ActionStateManager::OutputStates ActionStateGroup::apply(ActionStateManager::States state) const
{
    ActionStateManager::OutputStates bits;
    for (const OutputStatePredicate &pair : m_predicates) {
        // Matches add up. A null predicate counts as no match, yet its outputs stay in the mask.
        if (pair.predicate && pair.predicate->match(state))
            bits |= pair.outputs;
    }
    return bits;
}
