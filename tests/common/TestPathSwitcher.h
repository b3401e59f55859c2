#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <thread>

#include <unistd.h>

// While it lives, a name that a thread switches between two files again and
// again (a link replaced in one step), for tests of code that checks a file
// and then reads it: the file read must be the file checked.
class TestPathSwitcher
{
public:
    TestPathSwitcher(const QString &path, const QString &first, const QString &second)
        : m_target(QFile::encodeName(path))
        , m_staged(QFile::encodeName(path + QStringLiteral(".staged")))
        , m_first(QFile::encodeName(first))
        , m_second(QFile::encodeName(second))
        , m_made(::symlink(m_first.constData(), m_target.constData()) == 0)
        , m_thread([this] {
            for (bool second = true; !m_stop; second = !second) {
                ::unlink(m_staged.constData());
                if (::symlink((second ? m_second : m_first).constData(), m_staged.constData()) == 0)
                    ::rename(m_staged.constData(), m_target.constData());
            }
        })
    { }

    ~TestPathSwitcher()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(m_staged.constData());
        ::unlink(m_target.constData());
    }

    TestPathSwitcher(const TestPathSwitcher &) = delete;
    TestPathSwitcher &operator=(const TestPathSwitcher &) = delete;

    bool isMade() const { return m_made; }

private:
    QByteArray m_target;
    QByteArray m_staged;
    QByteArray m_first;
    QByteArray m_second;
    bool m_made;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};
