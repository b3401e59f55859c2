#include "services/farewell/GoLikeDefer.h"

#include <QtGlobal>

GoLikeDefer::GoLikeDefer(std::function<void()> &&action)
{
    // A guard without an action is a mistake in the caller's code.
    if (!action)
        qFatal("GoLikeDefer needs an action");
    m_actions.push_back(std::move(action));
}

GoLikeDefer::~GoLikeDefer()
{
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
        (*it)();
    m_actions.clear();
}
