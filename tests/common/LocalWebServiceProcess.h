/*
 * Runs the service as a child process and speaks HTTP to it over a plain socket. start() reads the
 * port from the address the service prints, and that number is all the request functions need from
 * the process object. localWebServiceRequest() writes one request and gathers its answer. The
 * sign-in and token functions are built on it, and localWebServiceBearer() turns a token into a
 * header for further requests.
 */
#pragma once

#include "common/TestTime.h"
#include "libCorvanta/JsonUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

// The local web service program as a child process, its data folder under
// the given data home.
class LocalWebServiceProcess
{
public:
    explicit LocalWebServiceProcess(const QString &dataHome)
        : m_dataHome(dataHome)
    { }
    ~LocalWebServiceProcess() { kill(); }

    static QString program()
    {
        // The service program has to lie in the same folder as the running test program, and a
        // QCoreApplication must exist before this is called.
        return QCoreApplication::applicationDirPath()
                + QStringLiteral("/corvanta_local_web_service");
    }

    // The folder the service keeps its state in.
    QString folder() const { return m_dataHome + QStringLiteral("/Corvanta/local-web-service"); }
    QString databasePath() const { return folder() + QStringLiteral("/service.sqlite"); }

    // Starts on the port (0: any free one), with any further options; true
    // once it listens.
    bool start(quint16 port = 0, const QStringList &options = QStringList())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the test's whole environment except for this variable, which has to
        // be set before the process starts to have any effect on it.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program());
        m_process.setArguments(QStringList {QStringLiteral("--port"), QString::number(port)}
                               + options);
        // An address left over from an earlier start() would otherwise be found at once and give
        // the old port.
        m_output.clear();
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const bool listening = TestTime::waitFor(
                [&] {
                    // The line can arrive in pieces, so they are joined until a newline shows up.
                    // An exit ends the wait too, so a service that stops at once does not use up
                    // the whole limit.
                    m_output += m_process.readAllStandardOutput();
                    return m_output.contains('\n') || m_process.state() == QProcess::NotRunning;
                },
                20000);
        const int at = m_output.indexOf("http://127.0.0.1:");
        if (!listening || at < 0)
            return false;
        m_port = quint16(m_output.mid(at + 17).split('/').value(0).toUInt());
        return m_port != 0;
    }

    // Runs to its end; the exit status and what it wrote to stderr.
    int runToEnd(quint16 port, QByteArray *errorOutput)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
        m_process.setProcessEnvironment(environment);
        m_process.start(program(), {QStringLiteral("--port"), QString::number(port)});
        // Without an end in time the result is -1 and *errorOutput stays as it was; what the
        // service wrote to stderr is then kept by kill() for errorOutput().
        if (!m_process.waitForFinished(20000)) {
            kill();
            return -1;
        }
        *errorOutput = m_process.readAllStandardError();
        // A crash has no exit code of its own, so it gives -1 as well, but with *errorOutput
        // filled.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // The resident memory of the running service, in bytes; 0 when unknown.
    qint64 residentBytes() const
    {
        // The id is 0 while no process runs; /proc has no such entry, so the open fails and the
        // result is 0.
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The kernel gives the figure in kB: "VmRSS:  5120 kB" yields 5120, times 1024 is
            // 5242880 bytes.
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

    // SIGKILL: nothing of the service runs after it.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_errors += m_process.readAllStandardError();
        m_process.kill();
        m_process.waitForFinished(10000);
        // Takes what the service still wrote between the first read and its end.
        m_errors += m_process.readAllStandardError();
    }

    QByteArray errorOutput()
    {
        // Adds to what was read before, so each call returns the whole text so far. start() does
        // not clear it, so it spans restarts.
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

    quint16 port() const { return m_port; }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    QProcess &process() { return m_process; }

private:
    QString m_dataHome;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
    // Stays 0 until a start() has read an address.
    quint16 m_port = 0;
};

struct LocalWebServiceAnswer
{
    // Stays 0 when the connection failed or no whole answer came in time.
    int status = 0;
    QByteArray head; // the status line and headers
    QByteArray body;
    QVariantMap json() const { return JsonUtils::parseObject(body); }
    // A header's value (the first of that name, ignoring case); empty when
    // there is none.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
};

// One request written as the test gives it, so that headers a client would
// never send can be tried too.
inline LocalWebServiceAnswer
localWebServiceRequest(quint16 port, const QByteArray &method, const QByteArray &target,
                       const QList<QPair<QByteArray, QByteArray>> &headers,
                       const QByteArray &body = QByteArray(), bool withHost = true)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    if (withHost)
        request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const auto &header : headers)
        request += header.first + ": " + header.second + "\r\n";
    // Written after the caller's headers without looking at them, so a Content-Length given there
    // is sent as a second one.
    request += "Content-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n";
    socket.write(request);
    socket.write(body);
    QByteArray answer;
    const bool whole = TestTime::waitFor(
            [&] {
                // Lets the socket receive without an event loop; the short wait brings control
                // back to waitFor() often enough to notice its limit.
                socket.waitForReadyRead(50);
                answer += socket.readAll();
                const int end = answer.indexOf("\r\n\r\n");
                if (end < 0)
                    return socket.state() == QAbstractSocket::UnconnectedState;
                const int lengthAt = answer.toLower().indexOf("content-length:");
                // An answer without a length has no other mark of its end than the closed
                // connection.
                if (lengthAt < 0)
                    return socket.state() == QAbstractSocket::UnconnectedState;
                // The name with its colon is 15 characters long: in "Content-Length: 42\r" the
                // text between it and the '\r' is " 42", which gives 42.
                const int length
                        = answer.mid(lengthAt + 15, answer.indexOf('\r', lengthAt) - lengthAt - 15)
                                  .trimmed()
                                  .toInt();
                // The head, the four bytes of the blank line's "\r\n\r\n", then the body.
                return answer.size() >= end + 4 + length;
            },
            20000);
    LocalWebServiceAnswer result;
    if (!whole)
        return result;
    // In "HTTP/1.1 200 OK" the code is the three characters from offset 9.
    result.status = answer.mid(9, 3).toInt();
    const int end = answer.indexOf("\r\n\r\n");
    // When the connection closed before a blank line came, all that arrived counts as head and the
    // body is empty.
    result.head = end < 0 ? answer : answer.left(end);
    result.body = end < 0 ? QByteArray() : answer.mid(end + 4);
    return result;
}

inline QByteArray localWebServiceForm(const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a '+' as it is, and a form's reader takes that
    // for a space: "a+b" goes in as "a%2Bb". Names are added as given, so they must need no
    // encoding.
    for (const auto &item : items)
        query.addQueryItem(item.first, QString::fromUtf8(QUrl::toPercentEncoding(item.second)));
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

inline LocalWebServiceAnswer localWebServiceSignIn(quint16 port, const QString &email,
                                                   const QString &password)
{
    return localWebServiceRequest(
            port, "POST", "/oauth/token/", {{"Content-Type", "application/x-www-form-urlencoded"}},
            localWebServiceForm({{QStringLiteral("grant_type"), QStringLiteral("password")},
                                 {QStringLiteral("username"), email},
                                 {QStringLiteral("password"), password}}));
}

// The access token of an account, made at its first sign-in.
inline QString localWebServiceAccessToken(quint16 port, const QString &email,
                                          const QString &password = QStringLiteral("pw"))
{
    // An answer without an access_token, such as a refused sign-in, gives an empty string.
    return localWebServiceSignIn(port, email, password)
            .json()
            .value(QStringLiteral("access_token"))
            .toString();
}

inline QPair<QByteArray, QByteArray> localWebServiceBearer(const QString &token)
{
    return {"Authorization", "Bearer " + token.toLatin1()};
}
