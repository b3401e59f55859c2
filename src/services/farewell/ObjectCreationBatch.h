#pragma once

#include <cstddef>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

// One batch of objects that a single create request sends: at most
// Capacity objects, and the batches that must be created before it.
template<typename ObjectT, std::size_t Capacity>
class ObjectCreationBatch
{
public:
    static constexpr std::size_t capacity = Capacity;

    explicit ObjectCreationBatch(std::size_t number)
        : m_number(number)
    { }

    std::size_t number() const { return m_number; }
    const std::set<std::shared_ptr<ObjectT>> &objects() const { return m_objects; }
    const std::vector<std::shared_ptr<ObjectCreationBatch>> &dependencies() const
    {
        return m_dependencies;
    }

    bool isFull() const { return m_objects.size() >= Capacity; }
    void insert(const std::shared_ptr<ObjectT> &object) { m_objects.insert(object); }
    // Whether that very object is in the batch.
    bool containsObject(const std::shared_ptr<ObjectT> &object) const
    {
        return m_objects.count(object) > 0;
    }

    void dependsOn(std::shared_ptr<ObjectCreationBatch> other)
    {
        if (!other) {
            std::cout << m_number << " shall depend on invalid batch" << std::endl;
            return;
        }
        std::cout << m_number << " shall depend on " << other->number() << std::endl;
        for (const auto &dependency : m_dependencies) {
            if (dependency == other)
                return;
        }
        m_dependencies.push_back(std::move(other));
    }

private:
    std::size_t m_number;
    std::set<std::shared_ptr<ObjectT>> m_objects;
    std::vector<std::shared_ptr<ObjectCreationBatch>> m_dependencies;
};
