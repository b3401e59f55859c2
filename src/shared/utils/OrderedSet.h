#pragma once

#include <QHash>
#include <QSharedData>
#include <QSharedDataPointer>

#include <list>

// A set that keeps its elements in the order they were put in, with hashed
// lookup: moving an element to either end and removing it take constant
// time. Implicitly shared; T needs operator== and qHash.
template<typename T>
class OrderedSet
{
public:
    OrderedSet()
        : d(new Data)
    { }

    // Removes an equal element first, then puts the element at the front.
    void prepend(const T &value)
    {
        remove(value);
        d->list.push_front(value);
        d->nodes.insert(value, d->list.begin());
    }

    // Removes an equal element first, then puts the element at the back.
    void append(const T &value)
    {
        remove(value);
        d->list.push_back(value);
        d->nodes.insert(value, std::prev(d->list.end()));
    }

    void remove(const T &value)
    {
        if (!d->nodes.contains(value))
            return;
        const auto node = d->nodes.take(value);
        d->list.erase(node);
    }

    void clear()
    {
        d->list.clear();
        d->nodes.clear();
    }

    bool contains(const T &value) const { return d->nodes.contains(value); }
    int size() const { return d->nodes.size(); }
    bool isEmpty() const { return d->nodes.isEmpty(); }
    // Only for a set that is not empty.
    const T &first() const { return d->list.front(); }
    const T &last() const { return d->list.back(); }

    // In order, first to last.
    QList<T> toList() const { return QList<T>(d->list.cbegin(), d->list.cend()); }

private:
    struct Data : QSharedData
    {
        Data() = default;
        // A copy rebuilds the hash onto its own list.
        Data(const Data &other)
            : QSharedData(other)
            , list(other.list)
        {
            for (auto it = list.begin(); it != list.end(); ++it)
                nodes.insert(*it, it);
        }

        std::list<T> list;
        QHash<T, typename std::list<T>::iterator> nodes;
    };

    QSharedDataPointer<Data> d;
};
