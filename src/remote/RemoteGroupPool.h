#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class Group;

// The local group objects made for groups from the server, by remote uuid,
// so that one server group always maps to one Group. Owns them as children.
// Used from the thread that converts group records only.
class RemoteGroupPool : public QObject
{
    Q_OBJECT

public:
    static RemoteGroupPool *instance();
    static void deleteInstance();

    // Takes the group as a child; replaces an earlier entry of the key.
    void insert(const QString &key, Group *group);
    bool exists(const QString &key) const;
    // Null when there is no entry or the group was given another parent.
    Group *fetch(const QString &key) const;

private:
    RemoteGroupPool() = default;

    static RemoteGroupPool *m_instance;
    QHash<QString, Group *> m_groups;
};
