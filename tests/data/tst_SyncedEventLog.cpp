/*
 * Checks the life of a usage event: recorded in memory, saved to the EventLog table, sent through
 * a proxy and marked as sent, with the online state added by a connectivity check. Two local
 * helpers make the timing controllable: a proxy that leaves a send open until told how it ended,
 * and a small HTTP server that plays the connectivity endpoint. Sequence numbers tie the stages
 * together, since the same number identifies an event in the log, in a send and as its row id.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"
#include "data/TestLibraryStore.h"

#include "data/OnlineEventTracker.h"
#include "data/SyncedEventLog.h"
#include "localData/EventMapper.h"
#include "network/NetworkAccess.h"
#include "network/OnlineStatus.h"
#include "remote/FakeRemoteEventsProxy.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Holds every send until the test answers it, so a send stays under way.
class HeldEventsProxy : public RemoteEventsProxy
{
public:
    HeldEventsProxy()
        : RemoteEventsProxy(QStringLiteral("{session}"))
    { }

    // Emits no signal, which is what keeps the log in its sending state until answer() is called.
    void sendEvents(const QVector<Event> &events) override { sends.append(events); }
    // Needs at least one send that holds an event, as it reads the last event of the last send.
    // Success is reported as one sequence number: for a send of events 1 and 2 it emits 2, and
    // both rows get marked.
    void answer(bool delivered)
    {
        if (delivered)
            emit eventsSendSucceeded(qulonglong(sends.last().last().sequenceNumber()));
        else
            emit eventsSendFailed();
    }

    QList<QVector<Event>> sends;
};

// A connectivity check endpoint on 127.0.0.1 that answers every request
// with the given JSON body.
class ConnectivityServer : public QTcpServer
{
public:
    explicit ConnectivityServer(const QByteArray &body)
        : m_body(body)
    {
        // No port is given, so the system picks a free one. url() is therefore meaningful only
        // after this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            // The socket is the context object of this connection, so the handler goes away
            // together with the socket.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\nContent-Length: "
                              + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                // Closes only after the pending bytes are written, so the reply is not cut short.
                socket->disconnectFromHost();
            });
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/connectivity-check").arg(serverPort()));
    }

    int requests = 0;

private:
    QByteArray m_body;
};

// Reads the sent column in id order. In a fresh database whose ids start at 1, position 0 is event
// 1, so {1, 1, 0} means that only event 3 is unsent.
QList<int> sentFlags(const LibraryTestDatabase &library)
{
    QList<int> flags;
    SqlQuery query(library.db, nullptr);
    query.prepare(QStringLiteral("SELECT sent FROM EventLog ORDER BY id"));
    query.exec();
    while (query.next())
        flags.append(query.value(0).toInt());
    return flags;
}

} // namespace

class SyncedEventLogTest : public QObject
{
    Q_OBJECT

private slots:
    void recordsOnlyBetweenStartAndClose()
    {
        LibraryTestDatabase library;
        EventMapper mapper(library.db, nullptr);
        SyncedEventLog log(&mapper, QStringLiteral("{session}"));
        QSignalSpy added(&log, &EventLog::eventAdded);

        // Dropped, because the application has not been started yet. The same event is kept after
        // StartApplication and dropped again after CloseApplication, which gives three events out
        // of five.
        log.recordEvent(Event(Event::ViewCatalog));
        QCOMPARE(log.count(), 0);
        log.recordEvent(Event(Event::StartApplication));
        log.recordEvent(Event(Event::ViewCatalog));
        log.recordEvent(Event(Event::CloseApplication));
        log.recordEvent(Event(Event::ViewCatalog));

        QCOMPARE(log.count(), 3);
        QCOMPARE(added.count(), 3);
        QCOMPARE(log.fetchEvent(0).sequenceNumber(), 1);
        QCOMPARE(log.fetchEvent(2).type(), Event::CloseApplication);
        QCOMPARE(log.fetchEvent(2).sequenceNumber(), 3);
        // An index outside the log, past the end or negative, yields an event without a type
        // instead of failing.
        QCOMPARE(log.fetchEvent(3).type(), Event::NoTypeSet);
        QCOMPARE(log.fetchEvent(-1).type(), Event::NoTypeSet);

        // Numbers go on from the highest stored id.
        log.saveToDatabase();
        // Shares the mapper but starts with an empty list. Ids 1 to 3 are stored, so its first
        // event gets number 4 at index 0.
        SyncedEventLog next(&mapper, QStringLiteral("{session}"));
        next.recordEvent(Event(Event::StartApplication));
        QCOMPARE(next.fetchEvent(0).sequenceNumber(), 4);
        // Looks events up by sequence number, not by index, and only among those this log holds: 2
        // belongs to the earlier log, while 4 is its own first event.
        QVERIFY(!next.addAttributeToEvent(2, Event::Online, true));
        QVERIFY(next.addAttributeToEvent(4, Event::Online, true));
        QCOMPARE(next.fetchEvent(0).get(Event::Online), QVariant(true));
    }

    void focusEventsAreIgnoredForTheGivenSeconds()
    {
        LibraryTestDatabase library;
        EventMapper mapper(library.db, nullptr);
        SyncedEventLog log(&mapper, QStringLiteral("{session}"));
        log.recordEvent(Event(Event::StartApplication));
        // Only focus events are dropped during the two seconds. ViewCatalog is still recorded, so
        // the count is 2 with StartApplication.
        log.ignoreFocusEventsSeconds(2);
        log.recordEvent(Event(Event::CorvantaFocusIn));
        log.recordEvent(Event(Event::CorvantaFocusOut));
        log.recordEvent(Event(Event::ViewCatalog));
        QCOMPARE(log.count(), 2);

        // Must be longer than the two seconds above, with a margin for slow timers.
        QTest::qWait(3000);
        log.recordEvent(Event(Event::CorvantaFocusIn));
        QCOMPARE(log.count(), 3);
        QCOMPARE(log.fetchEvent(2).type(), Event::CorvantaFocusIn);
    }

    void oneSendAtATimeAndDeliveredRowsAreMarkedSent()
    {
        LibraryTestDatabase library;
        EventMapper mapper(library.db, nullptr);
        SyncedEventLog log(&mapper, QStringLiteral("{session}"));
        auto *proxy = new HeldEventsProxy;
        log.setProxy(proxy);
        log.recordEvent(Event(Event::StartApplication));
        log.recordEvent(Event(Event::ViewCatalog));

        log.sendEventLog();
        QCOMPARE(proxy->sends.size(), 1);
        QCOMPARE(proxy->sends.at(0).size(), 2);
        QVERIFY(log.isSending());
        // Recorded meanwhile, and a second send that must do nothing.
        log.recordEvent(Event(Event::ViewPrintDialog));
        log.sendEventLog();
        QCOMPARE(proxy->sends.size(), 1);

        proxy->answer(true);
        QVERIFY(!log.isSending());
        // Delivery empties the in-memory list, including event 3, which was not in the send. That
        // event is not lost: it has a row with sent = 0, although the test never calls
        // saveToDatabase().
        QCOMPARE(log.count(), 0);
        QCOMPARE(sentFlags(library), QList<int>({1, 1, 0}));

        // A failed send loses nothing: the row goes again next time.
        log.sendEventLog();
        QCOMPARE(proxy->sends.size(), 2);
        QCOMPARE(proxy->sends.at(1).size(), 1);
        // Only the unsent row is picked up, so events 1 and 2 do not go out twice.
        QCOMPARE(proxy->sends.at(1).at(0).sequenceNumber(), 3);
        proxy->answer(false);
        QCOMPARE(sentFlags(library), QList<int>({1, 1, 0}));

        log.setProxy(new FakeRemoteEventsProxy(QStringLiteral("{session}")));
        // This proxy needs no answer() call: the row is already marked when sendEventLog()
        // returns.
        log.sendEventLog();
        QCOMPARE(sentFlags(library), QList<int>({1, 1, 1}));
        // Nothing unsent: nothing goes out, and the log can send again.
        log.sendEventLog();
        QVERIFY(!log.isSending());
    }

    void trackedEventsGetTheOnlineStateOfARealCheck()
    {
        // Runs in the test's own thread, so it can answer only while the event loop turns, as it
        // does inside the QTRY macros.
        ConnectivityServer server(R"({"online": "yes"})");
        QSharedPointer<OnlineStatus> status = NetworkAccess::sharedNetworkAccess()->onlineStatus();
        // The status object is shared with the rest of the process, so its address is remembered
        // here and put back at the end.
        const QUrl previousUrl = status->url();
        status->setUrl(server.url());

        TestLibraryStore library;
        SyncedEventLog *log = library->syncedEventLog();
        log->recordEvent(Event(Event::StartApplication));
        log->recordEvent(Event(Event::OpenPdfInInternalViewer));
        log->recordEvent(Event(Event::ViewCatalog));
        QTRY_VERIFY_WITH_TIMEOUT(log->fetchEvent(1).has(Event::Online), 10000);
        QCOMPARE(log->fetchEvent(1).get(Event::Online), QVariant(true));
        // Opening a PDF triggers a check, plain viewing does not. The single request counted below
        // confirms that for all three events.
        QVERIFY(!log->fetchEvent(2).has(Event::Online));
        QCOMPARE(server.requests, 1);

        // The answer for an event saved meanwhile comes as an event of its own.
        log->recordEvent(Event(Event::SwitchToPdfInternalViewer));
        // Done before the wait below lets the server answer, so the event that asked has already
        // left the in-memory list when the result arrives.
        log->saveToDatabase();
        log->setProxy(new FakeRemoteEventsProxy(QStringLiteral("{session}")));
        log->sendEventLog();
        QTRY_COMPARE_WITH_TIMEOUT(log->count(), 1, 10000);
        QCOMPARE(log->fetchEvent(0).type(), Event::ConnectivityChecked);
        // In this separate event the online state is stored under Event::Id, not under
        // Event::Online as above.
        QCOMPARE(log->fetchEvent(0).get(Event::Id), QVariant(true));
        status->setUrl(previousUrl);
    }
};

CORVANTA_TEST_CLASS(SyncedEventLogTest)
#include "tst_SyncedEventLog.moc"
