/*
 * Checks two holders of Qt connections: one keeps connection handles and breaks them together, the
 * other keeps pairs of SIGNAL and SLOT strings and applies them to the sender and receiver it is
 * handed. One small QObject class, whose slots only count their calls, plays both sender and
 * receiver, so the expectations are counter values after an emit.
 */
#include "common/TestRegistry.h"

#include <QtTest>

#include "shared/eventloop/MetaObjectConnectionList.h"
#include "shared/eventloop/SignalMethodConnectionList.h"

namespace {

class ConnectionListPeer : public QObject
{
    Q_OBJECT

public:
    int pings = 0;
    int pongs = 0;

signals:
    void ping();
    void pong();

public slots:
    void onPing() { ++pings; }
    void onPong() { ++pongs; }
};

} // namespace

class ConnectionListsTest : public QObject
{
    Q_OBJECT

private slots:
    void metaObjectListBreaksAllAtOnce()
    {
        ConnectionListPeer sender;
        ConnectionListPeer receiver;
        {
            MetaObjectConnectionList kept;
            kept.append(connect(&sender, &ConnectionListPeer::ping, &receiver,
                                &ConnectionListPeer::onPing));
        }
        MetaObjectConnectionList connections;
        connections.append(connect(&sender, &ConnectionListPeer::ping, &receiver,
                                   &ConnectionListPeer::onPong));
        connections.append(connect(&sender, &ConnectionListPeer::pong, &receiver,
                                   &ConnectionListPeer::onPong));

        emit sender.ping();
        QCOMPARE(receiver.pings, 1);
        QCOMPARE(receiver.pongs, 1);

        connections.disconnectAll();
        QVERIFY(connections.isEmpty());
        // This ping still reaches onPing and takes pings from 1 to 2; pongs stays at 1, as both
        // connections to onPong are broken.
        emit sender.ping();
        emit sender.pong();
        // Only the connection whose list went out of scope stays.
        QCOMPARE(receiver.pings, 2);
        QCOMPARE(receiver.pongs, 1);
    }

    void signalMethodListMovesToANewSource()
    {
        SignalMethodConnectionList list;
        list.append(QPair<const char *, const char *>(SIGNAL(ping()), SLOT(onPing())));
        // The target here is itself a signal: pong of the source makes the receiver emit its own
        // ping. Nothing is connected to that, so pings stays 0 after the first emit.
        list.append(QPair<const char *, const char *>(SIGNAL(pong()), SIGNAL(ping())));
        ConnectionListPeer oldSource;
        ConnectionListPeer newSource;
        ConnectionListPeer receiver;

        list.connectAll(&oldSource, &receiver);
        emit oldSource.pong();
        QCOMPARE(receiver.pings, 0);
        emit oldSource.ping();
        QCOMPARE(receiver.pings, 1);

        list.disconnectAll(&oldSource, &receiver);
        list.connectAll(&newSource, &receiver, Qt::QueuedConnection);
        emit oldSource.ping();
        // A queued slot runs only once events are processed, so the count is still 1 right after
        // the emit and reaches 2 while QTRY_COMPARE waits.
        emit newSource.ping();
        QCOMPARE(receiver.pings, 1);
        QTRY_COMPARE(receiver.pings, 2);

        // A null object on either side is left alone.
        list.connectAll(nullptr, &receiver);
        list.disconnectAll(&newSource, nullptr);
        emit newSource.ping();
        QTRY_COMPARE(receiver.pings, 3);
    }
};

CORVANTA_TEST_CLASS(ConnectionListsTest)
#include "tst_ConnectionLists.moc"
