#pragma once

#include <functional>
#include <vector>

// Runs its actions when the scope ends, the last added first, so that a
// reply handler ends its job's wait whichever way the handler is left.
class GoLikeDefer
{
public:
    explicit GoLikeDefer(std::function<void()> &&action);
    ~GoLikeDefer();

    GoLikeDefer(const GoLikeDefer &) = delete;
    GoLikeDefer &operator=(const GoLikeDefer &) = delete;

private:
    std::vector<std::function<void()>> m_actions;
};
