#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>

// Types keys into a program that runs on Qt's VNC platform, as a user at a
// remote screen would: the only way in from outside to answer a message box
// of a child process.
class VncKeyboard
{
public:
    // True once the protocol handshake with the program's screen is done.
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(2000))
            return false;
        const QByteArray version = readExactly(12);
        if (!version.startsWith("RFB "))
            return false;
        m_socket.write(version);
        if (version.startsWith("RFB 003.003")) {
            // The server chooses: 1 is no authentication.
            if (qFromBigEndian<quint32>(readExactly(4).constData()) != 1)
                return false;
        } else {
            const QByteArray count = readExactly(1);
            if (count.isEmpty() || !readExactly(quint8(count.at(0))).contains('\x01'))
                return false;
            m_socket.write(QByteArray(1, '\x01'));
            if (version >= QByteArray("RFB 003.008") && readExactly(4) != QByteArray(4, '\0'))
                return false;
        }
        m_socket.write(QByteArray(1, '\x01')); // shared
        const QByteArray serverInit = readExactly(24);
        if (serverInit.size() != 24)
            return false;
        readExactly(int(qFromBigEndian<quint32>(serverInit.constData() + 20)));
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // One press and release of the X11 key symbol (0xff0d: Return).
    bool type(quint32 keySymbol)
    {
        for (const char down : {'\x01', '\x00'}) {
            QByteArray event(8, '\0');
            event[0] = '\x04';
            event[1] = down;
            qToBigEndian(keySymbol, event.data() + 4);
            m_socket.write(event);
        }
        return m_socket.waitForBytesWritten(1000) || m_socket.bytesToWrite() == 0;
    }

private:
    QByteArray readExactly(int size)
    {
        QByteArray data;
        while (data.size() < size) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(2000))
                break;
            data += m_socket.read(size - data.size());
        }
        return data;
    }

    QTcpSocket m_socket;
};
