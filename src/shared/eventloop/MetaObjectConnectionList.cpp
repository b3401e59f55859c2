/*
 * Breaks each stored connection, then empties the list for reuse.
 */
#include "shared/eventloop/MetaObjectConnectionList.h"

#include <QObject>

void MetaObjectConnectionList::disconnectAll()
{
    for (const QMetaObject::Connection &connection : qAsConst(*this))
        QObject::disconnect(connection);
    clear();
}
