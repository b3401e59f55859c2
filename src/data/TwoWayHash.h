#pragma once

#include <QHash>
#include <QList>

// A one-to-one map that looks up in both directions: the stores number
// their documents, folders and groups with it.
template<class Key, class Value>
class TwoWayHash
{
public:
    void insert(const Key &key, const Value &value)
    {
        // Either side may have been paired before; keep the pairs one to one.
        // Each side is hashed once: its slot serves whether it was paired
        // before or not (a library opening pairs a hundred thousand).
        const int valuesBefore = m_values.size();
        Value &pairedValue = m_values[key];
        if (m_values.size() == valuesBefore) {
            if (pairedValue == value)
                return;
            m_keys.remove(pairedValue);
        }
        pairedValue = value;
        const int keysBefore = m_keys.size();
        Key &pairedKey = m_keys[value];
        // The value's partner before is another key: the key's own pair
        // was dropped above.
        if (m_keys.size() == keysBefore)
            m_values.remove(pairedKey);
        pairedKey = key;
    }

    void removeKey(const Key &key)
    {
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return;
        m_keys.remove(it.value());
        m_values.erase(it);
    }

    void removeValue(const Value &value)
    {
        const auto it = m_keys.find(value);
        if (it == m_keys.end())
            return;
        m_values.remove(it.value());
        m_keys.erase(it);
    }

    void reserve(int size)
    {
        m_values.reserve(size);
        m_keys.reserve(size);
    }

    bool containsKey(const Key &key) const { return m_values.contains(key); }
    bool containsValue(const Value &value) const { return m_keys.contains(value); }
    Value value(const Key &key, const Value &defaultValue = Value()) const
    {
        return m_values.value(key, defaultValue);
    }
    Key key(const Value &value, const Key &defaultKey = Key()) const
    {
        return m_keys.value(value, defaultKey);
    }
    QList<Value> values() const { return m_values.values(); }
    QList<Key> keys() const { return m_values.keys(); }
    int size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    void clear()
    {
        m_values.clear();
        m_keys.clear();
    }

private:
    QHash<Key, Value> m_values;
    QHash<Value, Key> m_keys;
};
