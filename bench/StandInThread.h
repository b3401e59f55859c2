#pragma once

#include <QObject>
#include <QThread>

// A test stand-in of a server made, called and released on a thread of its
// own, so that its serving does not count as the client's work.
template<typename Server>
class StandInThread
{
public:
    template<typename Make>
    explicit StandInThread(Make make)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        call([this, &make] { server = make(); });
    }
    StandInThread()
        : StandInThread([] { return new Server; })
    { }
    ~StandInThread()
    {
        call([this] { delete server; });
        m_thread.quit();
        m_thread.wait();
    }
    StandInThread(const StandInThread &) = delete;
    StandInThread &operator=(const StandInThread &) = delete;

    // Runs on the stand-in's thread; returns when it has run.
    template<typename Function>
    void call(Function function)
    {
        QMetaObject::invokeMethod(&m_context, function, Qt::BlockingQueuedConnection);
    }

    Server *server = nullptr;

private:
    QThread m_thread;
    QObject m_context;
};
