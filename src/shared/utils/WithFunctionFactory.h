#pragma once

#include "shared/utils/Factory.h"

#include <utility>

// A factory over a function (or any callable) that returns either a new T*
// the caller owns or a shared pointer to one. A bare object is handed out in
// a shared pointer, which for a QObject also lets QWeakPointer follow it.
template<typename T, typename F>
class WithFunctionFactory : public Factory<T>
{
public:
    explicit WithFunctionFactory(F function)
        : m_function(std::move(function))
    { }

    QSharedPointer<T> create() override { return adopt(m_function()); }

private:
    static QSharedPointer<T> adopt(T *object) { return QSharedPointer<T>(object); }
    static QSharedPointer<T> adopt(const QSharedPointer<T> &object) { return object; }

    F m_function;
};
