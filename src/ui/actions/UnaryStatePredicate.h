#pragma once

#include "ui/actions/StatePredicate.h"

// Tests the flags against a mask: all of, any of or none of its flags set.
template<class StateFlags>
class UnaryStatePredicate : public StatePredicate<StateFlags>
{
public:
    enum Mode { AllOf = 0, AnyOf = 1, NoneOf = 2 };

    UnaryStatePredicate(Mode mode, StateFlags mask)
        : m_mode(mode)
        , m_mask(mask)
    { }

    bool match(StateFlags state) const override
    {
        switch (m_mode) {
        case AllOf:
            return (state & m_mask) == m_mask;
        case AnyOf:
            return bool(state & m_mask);
        default:
            return !(state & m_mask);
        }
    }

    Mode mode() const { return m_mode; }
    StateFlags mask() const { return m_mask; }

private:
    Mode m_mode;
    StateFlags m_mask;
};
