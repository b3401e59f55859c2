/*
 * Ties a list of actions to predicates over the state flags, so that ActionStateManager can ask
 * apply() which outputs are on and outputStateMask() which ones the group decides at all.
 */
#pragma once

#include <QList>

#include "ui/actions/ActionStateManager.h"
#include "ui/actions/StatePredicate.h"

class QAction;

// Actions that share predicates over the window's state: within the group a
// matching predicate turns its outputs on.
class ActionStateGroup
{
public:
    using Predicate = StatePredicate<ActionStateManager::States>;

    struct OutputStatePredicate
    {
        ActionStateManager::OutputStates outputs;
        Predicate *predicate = nullptr;
    };

    explicit ActionStateGroup(const QList<QAction *> &actions);
    ~ActionStateGroup();
    // A copy would hold the same predicate pointers, and both destructors would delete them.
    ActionStateGroup(const ActionStateGroup &) = delete;
    ActionStateGroup &operator=(const ActionStateGroup &) = delete;

    QList<QAction *> actions() const { return m_actions; }

    // The group owns the predicates.
    void addPredicate(ActionStateManager::OutputStates outputs, Predicate *predicate);
    void addVisiblePredicate(Predicate *predicate);
    void addEnabledPredicate(Predicate *predicate);

    ActionStateManager::OutputStates apply(ActionStateManager::States state) const;
    ActionStateManager::OutputStates outputStateMask() const { return m_outputStateMask; }

private:
    // Not owned: the destructor deletes only the predicates, so the actions must stay alive for as
    // long as the manager applies the group.
    QList<QAction *> m_actions;
    QList<OutputStatePredicate> m_predicates;
    ActionStateManager::OutputStates m_outputStateMask;
};
