/*
 * Gives tasks their default behaviour, with cancellation and state kept in atomics.
 */
#include "shared/jobs/Task.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

Task::Task()
{
    // Tasks are owned by their Task::Pointer, never by a thread pool.
    setAutoDelete(false);
}

Task::~Task() = default;

void Task::finish() { }

void Task::cancel()
{
    m_canceled.ref();
}

Task::State Task::setState(State state)
{
    // The swap returns the previous state, so the caller learns which transition it made.
    return static_cast<State>(m_state.fetchAndStoreOrdered(state));
}

QString Task::name() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // The demangler allocates with malloc(), hence free(), which accepts the null left by a
    // failure.
    std::free(demangled);
    return result;
}

bool taskPriorityGreaterThan(const Task::Pointer &a, const Task::Pointer &b)
{
    return a->priority() > b->priority();
}
