/*
 * Applies the stored pairs to a given sender and receiver; a null on either side makes both calls
 * do nothing.
 */
#include "shared/eventloop/SignalMethodConnectionList.h"

#include <QObject>

void SignalMethodConnectionList::connectAll(QObject *sender, QObject *receiver,
                                            Qt::ConnectionType type) const
{
    if (!sender || !receiver)
        return;
    // Connecting the same objects twice delivers each signal twice, unless the type includes
    // Qt::UniqueConnection.
    for (const auto &pair : *this)
        QObject::connect(sender, pair.first, receiver, pair.second, type);
}

void SignalMethodConnectionList::disconnectAll(QObject *sender, QObject *receiver) const
{
    if (!sender || !receiver)
        return;
    for (const auto &pair : *this)
        QObject::disconnect(sender, pair.first, receiver, pair.second);
}
