#pragma once

// A test of a set of state flags.
template<class StateFlags>
class StatePredicate
{
public:
    virtual ~StatePredicate() = default;
    virtual bool match(StateFlags state) const = 0;
};
