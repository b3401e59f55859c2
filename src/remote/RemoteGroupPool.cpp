#include "remote/RemoteGroupPool.h"

#include <QCoreApplication>

#include "data/Group.h"

RemoteGroupPool *RemoteGroupPool::m_instance = nullptr;

RemoteGroupPool *RemoteGroupPool::instance()
{
    if (!m_instance) {
        m_instance = new RemoteGroupPool;
        qAddPostRoutine(&RemoteGroupPool::deleteInstance);
    }
    return m_instance;
}

void RemoteGroupPool::deleteInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

void RemoteGroupPool::insert(const QString &key, Group *group)
{
    group->setParent(this);
    m_groups.insert(key, group);
}

bool RemoteGroupPool::exists(const QString &key) const
{
    return m_groups.contains(key);
}

Group *RemoteGroupPool::fetch(const QString &key) const
{
    Group *group = m_groups.value(key);
    if (!group || group->parent() != this)
        return nullptr;
    return group;
}

#include "moc_RemoteGroupPool.cpp"
