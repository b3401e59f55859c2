#pragma once

#include <QSharedPointer>

// Makes new objects of one kind on demand, for code that needs its own
// instance (for example a worker thread that may not share the caller's).
template<typename T>
class Factory
{
public:
    virtual ~Factory() = default;
    virtual QSharedPointer<T> create() = 0;
};
