#pragma once

#include <QList>
#include <QMetaObject>

// Connections made together and broken together. Destroying the list leaves
// the connections alone.
class MetaObjectConnectionList : public QList<QMetaObject::Connection>
{
public:
    void disconnectAll();
};
