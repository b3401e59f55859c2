#pragma once

#include <QString>

// A piece of an author field: text (flags 0) or a separator whose flags say
// which separators it holds.
struct HmmToken
{
    QString text;
    int flags = 0;

    void AddToken(const HmmToken &other)
    {
        text += other.text;
        flags |= other.flags;
    }
};
