#include "ui/actions/ActionStateManager.h"

#include <QAction>
#include <QHash>
#include <QPair>

#include "ui/actions/ActionStateGroup.h"

ActionStateManager::ActionStateManager() = default;

ActionStateManager::~ActionStateManager()
{
    qDeleteAll(m_groups);
}

void ActionStateManager::addStateGroup(ActionStateGroup *group)
{
    m_groups.append(group);
}

void ActionStateManager::setCurrentState(States state)
{
    if (state == m_currentState)
        return;
    m_currentState = state;

    // Across groups an output is on only when every group deciding it says so.
    QHash<QPair<QAction *, int>, bool> pending;
    for (const ActionStateGroup *group : qAsConst(m_groups)) {
        const OutputStates bits = group->apply(state);
        const QList<QAction *> actions = group->actions();
        for (QAction *action : actions) {
            for (OutputState output : {Visible, Enabled}) {
                if (!group->outputStateMask().testFlag(output))
                    continue;
                const QPair<QAction *, int> key(action, output);
                const bool on = bits.testFlag(output);
                auto found = pending.find(key);
                if (found == pending.end())
                    pending.insert(key, on);
                else
                    *found = *found && on;
            }
        }
    }

    // Unchanged values are not written again, so the actions emit no changed().
    // Visibility goes first: Qt disables an action it hides and enables it
    // when shown, which would undo an enabled state written before.
    for (OutputState output : {Visible, Enabled}) {
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (it.key().second != output)
                continue;
            QAction *action = it.key().first;
            const bool on = it.value();
            if (output == Visible) {
                if (action->isVisible() != on)
                    action->setVisible(on);
            } else if (action->isEnabled() != on) {
                action->setEnabled(on);
            }
        }
    }
}

void ActionStateManager::setStateEnabled(States flags, bool on)
{
    setCurrentState(on ? m_currentState | flags : m_currentState & ~flags);
}

void ActionStateManager::update()
{
    const States previous = m_currentState;
    m_currentState = States();
    setCurrentState(previous);
}
