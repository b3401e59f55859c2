#pragma once

#include <QList>
#include <QPair>
#include <Qt>

class QObject;

// Pairs of a signal and a slot or signal in the encoded form of string-based
// connect ("2eventAdded(Event)", "1eventAdded(Event)"), made between one
// sender and receiver at a time: owners move the set from an old source
// object to a new one.
class SignalMethodConnectionList : public QList<QPair<const char *, const char *>>
{
public:
    void connectAll(QObject *sender, QObject *receiver,
                    Qt::ConnectionType type = Qt::AutoConnection) const;
    void disconnectAll(QObject *sender, QObject *receiver) const;
};
