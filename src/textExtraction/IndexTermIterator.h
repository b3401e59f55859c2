#pragma once

#include <QString>

// A cursor over the sorted vocabulary of a full-text index, from a given term
// upwards, with the number of rows (documents or pages) that hold each term.
// The caller owns it.
class IndexTermIterator
{
public:
    virtual ~IndexTermIterator() = default;
    // The next next() yields the first term not less than the given one.
    virtual void find(const QString &term) = 0;
    virtual bool next() = 0;
    virtual QString currentTerm() const = 0;
    virtual int frequency() const = 0;
};
