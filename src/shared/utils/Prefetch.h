#pragma once

// A walk over all the records of a large library waits for each record's
// memory in turn: the records do not fit in the caches. Asking for what a
// walk reads a few steps ahead lets those waits overlap.
namespace Prefetch {

// How far ahead a walk asks: far enough to cover a wait for memory, near
// enough that what it asked for is still in the caches when it gets there.
constexpr int Distance = 8;

// Memory the walk will write: a record whose reference it counts, whose
// lock it takes.
inline void forWriting(const void *address)
{
    if (address)
        __builtin_prefetch(address, 1);
}

// Memory the walk will only read.
inline void forReading(const void *address)
{
    if (address)
        __builtin_prefetch(address, 0);
}

} // namespace Prefetch
