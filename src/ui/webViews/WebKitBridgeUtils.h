#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

// Conversions for objects handed to page JavaScript over the web channel.
namespace WebKitBridgeUtils {

// One variant per object, each holding it as QObject*, in list order.
template<typename T>
QList<QVariant> toObjectList(const QList<T *> &objects)
{
    QList<QVariant> list;
    list.reserve(objects.size());
    for (T *object : objects)
        list.append(QVariant::fromValue(static_cast<QObject *>(object)));
    return list;
}

// Sets a dynamic property per key of each enum of the object's class, to
// the key's value, so a page reads the enums as plain numbers.
void mapEnumsToProperties(QObject *object);

} // namespace WebKitBridgeUtils
