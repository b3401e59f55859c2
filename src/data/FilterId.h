#pragma once

#include <QHash>

// Names a group or folder of a store by its stored id, independently of
// object addresses, so background services can key by it.
class FilterId
{
public:
    enum Type { Group = 0, Folder = 1, None = 2 };

    FilterId() = default;
    FilterId(Type type, int number)
        : m_type(type)
        , m_number(number)
    { }

    Type type() const { return m_type; }
    int number() const { return m_number; }

    bool operator==(const FilterId &other) const
    {
        return m_type == other.m_type && m_number == other.m_number;
    }
    bool operator!=(const FilterId &other) const { return !(*this == other); }

private:
    Type m_type = None;
    int m_number = 0;
};

inline uint qHash(const FilterId &id, uint seed = 0)
{
    return qHash(qMakePair(int(id.type()), id.number()), seed);
}
