/*
 * Checks how requests and replies are recorded and turned into text, with secrets masked on the
 * way. The first tests fill in entries by hand and compare the text made from them, with no
 * network involved. The later ones connect a manager's replyStarted signal to the logger's track
 * slot, so that requests to a local server become entries, and the last runs the file logger from
 * request to finished log. Bodies reach the log only when the manager is told to save them.
 */
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include "common/TestHttpServer.h"
#include "libCorvanta/JsonUtils.h"
#include "network/NetworkAccess.h"
#include "network/NetworkFileLogger.h"
#include "network/NetworkLogger.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Runs the event loop until the reply ends or a scaled ten seconds pass. Callers that want only
// the log entry drop the returned wrapper.
NetworkReply::Pointer loggedReply(QNetworkReply *reply)
{
    NetworkReply::Pointer wrapper = NetworkReply::create(reply);
    QSignalSpy finished(wrapper.data(), &NetworkReply::finished);
    finished.wait(TestTime::scaled(10000));
    return wrapper;
}

} // namespace

class NetworkLoggerTest : public QObject
{
    Q_OBJECT

private slots:
    void requestText()
    {
        NetworkLogger::Entry entry;
        entry.operation = QStringLiteral("GET");
        entry.request.setUrl(QUrl(QStringLiteral("https://api.example/documents?view=all")));
        // The prefix goes before each line of the head, the blank closing line included, so a
        // request without headers still ends in "// ".
        QCOMPARE(NetworkLogger::requestToString(entry, QStringLiteral("// ")),
                 QStringLiteral("// GET https://api.example/documents?view=all\n// "));

        entry.operation = QStringLiteral("POST");
        entry.request.setRawHeader("Authorization", "Bearer SECRET-1");
        entry.request.setRawHeader("Accept", "application/json");
        entry.request.setHeader(QNetworkRequest::ContentTypeHeader,
                                QStringLiteral("application/json"));
        // The body holds one secret and one plain field, so the test can tell masking of single
        // values from dropping the whole body. The header above it carries the other secret.
        entry.requestBody = QByteArray(R"({"password":"SECRET-2","name":"ann"})");
        const QString text = NetworkLogger::requestToString(entry, QStringLiteral("> "));
        QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
        QVERIFY(text.startsWith(
                QStringLiteral("> POST https://api.example/documents?view=all\n> ")));
        QVERIFY(text.contains(QStringLiteral("\n> Authorization: <hidden>")));
        QVERIFY(text.contains(QStringLiteral("\n> Accept: application/json")));
        QVERIFY(text.contains(QStringLiteral("\n\n{"))); // the body, not indented
        QVERIFY(text.contains(QStringLiteral("\"name\": \"ann\"")));
    }

    void userDataAndUploadKeysStayOutOfTheText()
    {
        NetworkLogger::Entry entry;
        entry.operation = QStringLiteral("POST");
        entry.request.setUrl(QUrl(QStringLiteral("https://storage.example/upload")));
        entry.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        // The text counts 6 + 1 + 13 + 1 + 6 = 27 bytes, the length expected below in place of the
        // content.
        entry.requestBody = QByteArray("prefix PRIVATE-NOTES suffix");
        // An uploaded file is given by its length only.
        entry.request.setAttribute(NetworkLogger::BodyByLengthOnlyAttribute, true);
        QString text = NetworkLogger::requestToString(entry, QString());
        QVERIFY2(!text.contains(QStringLiteral("PRIVATE")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\n\nBody (27 bytes)")));

        // The one-time key of a file upload is a credential too.
        entry.request.setAttribute(NetworkLogger::BodyByLengthOnlyAttribute, QVariant());
        // With the attribute gone the body is printed again. The content type now marks it as form
        // data, so values are hidden by field name: "upload" loses its value and "md5" keeps it.
        entry.request.setHeader(QNetworkRequest::ContentTypeHeader,
                                QStringLiteral("application/x-www-form-urlencoded"));
        entry.requestBody = QByteArray("upload=SECRET-U&md5=abc");
        text = NetworkLogger::requestToString(entry, QString());
        QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("md5=abc")));
        // No response headers are set on this entry, so the key must be masked without a content
        // type that announces JSON.
        entry.responseBody = QByteArray("{\"url\":\"https:\\/\\/s.example\\/\",\"uploadKey\":\"SECRET-K\"}");
        entry.status = 200;
        text = NetworkLogger::responseToString(entry, QString());
        QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
    }

    void responseText()
    {
        NetworkLogger::Entry entry;
        // An entry whose status has no value yet counts as running. Its text is fixed and holds no
        // status line.
        QCOMPARE(NetworkLogger::responseToString(entry, QString()),
                 QStringLiteral("In Progress...\n"));
        entry.status = 200;
        entry.responseHeaders = NetworkLogger::HeaderList({{"Content-Type", "application/json"}});
        entry.responseBody = QByteArray(R"({"a":1})");
        // The expected body is built with JsonUtils::prettify, so a change of its layout does not
        // break this test. Nothing follows the dash in "200 - " because the entry has no error
        // text.
        QCOMPARE(NetworkLogger::responseToString(entry, QString()),
                 QStringLiteral("200 - \nContent-Type: application/json\n\n")
                         + QString::fromUtf8(JsonUtils::prettify(R"({"a":1})")));

        entry.responseHeaders = NetworkLogger::HeaderList({{"content-type", "text/plain"}});
        // The length is passed because the literal contains a zero byte, and without it the array
        // would end after "ab". That byte makes the body count as binary, although the header says
        // text/plain.
        entry.responseBody = QByteArray("ab\0cd", 5);
        QCOMPARE(NetworkLogger::responseToString(entry, QStringLiteral("// ")),
                 QStringLiteral("// 200 - \n// content-type: text/plain\n\nBinary Data (5 bytes)"));

        NetworkLogger::Entry failed;
        // Zero is a value, unlike the unset status above, so this entry is finished and shows its
        // error in place of a reason.
        failed.status = 0;
        failed.errorString = QStringLiteral("Connection refused");
        QCOMPARE(NetworkLogger::responseToString(failed, QString()),
                 QStringLiteral("0 - Connection refused\n"));
    }

    void tracksRepliesOfItsThread()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, R"({"ok":true})", "application/json");
        });
        NetworkAccess access;
        // Has to be on before the post below, or the entry would hold no bodies to compare.
        access.setSaveRequestAndReplyBodies(true);
        NetworkLogger logger;
        connect(&access, &NetworkAccess::replyStarted, &logger, &NetworkLogger::track);

        // The signal is already connected here, so it is the logger's own switch that keeps this
        // request out.
        loggedReply(access.get(QNetworkRequest(server.url(QStringLiteral("/before")))));
        QCOMPARE(logger.entryCount(), 0); // disabled

        logger.setEnabled(true);
        QSignalSpy started(&logger, &NetworkLogger::requestStarted);
        QSignalSpy finished(&logger, &NetworkLogger::requestFinished);
        NetworkReply::Pointer reply = loggedReply(
                access.post(QNetworkRequest(server.url(QStringLiteral("/data"))), "x=1"));
        // Recording the response must not use it up: the caller still reads the whole body from
        // the start.
        QCOMPARE(reply->content()->readAll(),
                 QByteArray(R"({"ok":true})")); // still readable
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        // The signal carries the index of the entry. It is 0 because the request made while
        // logging was off took no place in the list.
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        const NetworkLogger::Entry entry = logger.entryAt(0);
        QCOMPARE(entry.operation, QStringLiteral("POST"));
        QCOMPARE(entry.status.value(), 200);
        QCOMPARE(entry.requestBody.value(), QByteArray("x=1"));
        QCOMPARE(entry.responseBody.value(), QByteArray(R"({"ok":true})"));
        // A finished entry lets go of its reply and keeps only copies, so the log does not keep
        // replies alive.
        QVERIFY(!entry.reply);
        QVERIFY(entry.startTime.isValid() && entry.endTime.isValid());

        // A reply made on a worker thread is never recorded.
        NetworkReply::Pointer fromWorker;
        // Handed back through a gate the thread sanitizer sees; QThread's
        // wait orders it too, but inside Qt, out of the tool's view.
        ThreadGate made;
        // The wrapper belongs to the thread it is created on, so it has to be made inside the
        // worker. It needs no real reply, hence the null pointer.
        QThread *worker = QThread::create([&fromWorker, &made] {
            fromWorker = NetworkReply::create(nullptr);
            made.open();
        });
        worker->start();
        QVERIFY(made.wait());
        // QThread::create leaves the thread object to the caller, and a QThread must have finished
        // before it is deleted.
        worker->wait();
        delete worker;
        // Called on the main thread with logging on, so the only thing that can keep this reply
        // out is the thread it belongs to. The count stays at the one entry from before.
        logger.track(fromWorker);
        QCOMPARE(logger.entryCount(), 1);
    }

    // Unless bodies are kept for the log, it records none, though the
    // wrapper holds the answer's body for its caller.
    void bodiesStayOutUnlessKept()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, R"({"token":"abc"})", "application/json");
        });
        NetworkAccess access;
        NetworkLogger logger;
        logger.setEnabled(true);
        connect(&access, &NetworkAccess::replyStarted, &logger, &NetworkLogger::track);
        NetworkReply::Pointer reply
                = loggedReply(access.get(QNetworkRequest(server.url(QStringLiteral("/data")))));
        QCOMPARE(reply->content()->readAll(), QByteArray(R"({"token":"abc"})"));
        QCOMPARE(logger.entryCount(), 1);
        // The response body was never recorded, which is not the same as a recorded body that is
        // empty: the field has no value at all.
        QVERIFY(!logger.entryAt(0).responseBody.hasValue());
    }

    void clearWhileRunning()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(200, "late");
            // Keeps the reply running for long enough that the log is cleared between its start
            // and its end.
            response.delayMs = 200;
            return response;
        });
        NetworkAccess access;
        NetworkLogger logger;
        logger.setEnabled(true);
        connect(&access, &NetworkAccess::replyStarted, &logger, &NetworkLogger::track);
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        QCOMPARE(logger.entryCount(), 1);
        QSignalSpy cleared(&logger, &NetworkLogger::cleared);
        QSignalSpy finished(&logger, &NetworkLogger::requestFinished);
        // Drops the entry while its reply is still on the way. The later finish must neither bring
        // the entry back nor announce an index that no longer exists.
        logger.clear();
        QCOMPARE(cleared.count(), 1);
        // Waits on the reply itself, since the logger is expected to stay silent. Without proof
        // that the reply ended, a count of 0 below would say nothing.
        QSignalSpy replyFinished(reply.data(), &NetworkReply::finished);
        QVERIFY(replyFinished.wait(TestTime::scaled(10000)));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(logger.entryCount(), 0);
    }

    void fileLoggerWritesPrivateRedactedFile()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(
                    200, R"({"access_token":"SECRET-T","expires_in":60})", "application/json");
            response.header("Set-Cookie", "id=SECRET-C");
            return response;
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("net.log"));
        NetworkAccess access;
        {
            // The inner scope destroys the logger before the file is read, so that everything it
            // wrote is in the file by then.
            NetworkFileLogger fileLogger(&access, path);
            // Nothing here sets this switch directly: creating the file logger turns it on, since
            // the log needs the bodies.
            QVERIFY(access.saveRequestAndReplyBodies());
            QNetworkRequest request(server.url(QStringLiteral("/oauth/token")));
            request.setRawHeader("Zotero-API-Key", "SECRET-K");
            loggedReply(access.get(request));
        }
        QFile file(path);
        // Looks only at the bits of group and others, and none of them may be set.
        QCOMPARE(file.permissions()
                         & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n// Request 0 started\n// GET ")
                              + server.url(QStringLiteral("/oauth/token")).toString()));
        QVERIFY(text.contains(QStringLiteral("// Zotero-API-Key: <hidden>")));
        QVERIFY(text.contains(QStringLiteral("\n// Request 0 finished\n// 200 - ")));
        QVERIFY(text.contains(QStringLiteral("\"expires_in\": 60")));

        // A link planted at the path is never followed.
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        // The first log has to go, because QFile::link does not replace an existing file. The link
        // then points to a name that does not exist yet, so the target appearing later would mean
        // that a write went through the link.
        QFile::remove(path);
        QVERIFY(QFile::link(target, path));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Failed to open log file")));
        {
            NetworkFileLogger fileLogger(&access, path);
            // The request still runs with no log file open, so a logger that failed to open its
            // file must cope with the replies it is told about.
            loggedReply(access.get(QNetworkRequest(server.url())));
        }
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QFileInfo(NetworkFileLogger::defaultLogPath()).fileName(),
                 QStringLiteral("network-log.txt"));
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in a
// source file and not in a header.
CORVANTA_TEST_CLASS(NetworkLoggerTest)
#include "tst_NetworkLogger.moc"
