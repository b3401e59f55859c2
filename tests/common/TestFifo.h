#pragma once

#include "common/ThreadGate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO for tests of code that must never wait on one. Code that opens it
// for reading and waits for a writer is let go once the limit has passed (a
// writer opens and closes it, so the reader sees an empty stream), and
// wasWaitedOn() says so: a test of today's code fails in bounded time
// instead of hanging. Reads after the limit are let go again and again.
class TestFifo
{
public:
    TestFifo(const QString &path, int limitMs)
        : m_path(path)
        , m_made(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
        , m_thread([this, limitMs] {
            if (m_stop.wait(limitMs))
                return;
            const QByteArray native = QFile::encodeName(m_path);
            do {
                // Opening for writing without blocking works only while a
                // reader holds the FIFO open, waiting for a writer.
                const int descriptor = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
                if (descriptor >= 0) {
                    m_waitedOn = true;
                    ::close(descriptor);
                }
            } while (!m_stop.wait(20));
        })
    { }

    ~TestFifo()
    {
        m_stop.open();
        m_thread.join();
        QFile::remove(m_path);
    }

    TestFifo(const TestFifo &) = delete;
    TestFifo &operator=(const TestFifo &) = delete;

    bool isMade() const { return m_made; }
    bool wasWaitedOn() const { return m_waitedOn; }
    QString path() const { return m_path; }
    // A link to the FIFO under that name in its folder; empty when it
    // cannot be made.
    QString linkBeside(const QString &name) const
    {
        const QString link = QFileInfo(m_path).dir().filePath(name);
        return QFile::link(m_path, link) ? link : QString();
    }

private:
    QString m_path;
    bool m_made;
    std::atomic<bool> m_waitedOn {false};
    ThreadGate m_stop;
    std::thread m_thread;
};
