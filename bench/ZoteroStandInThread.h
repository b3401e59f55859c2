#pragma once

#include "common/ZoteroWebLibrary.h"

#include <QObject>
#include <QThread>

// The tests' stand-in Zotero library, made, read and released on a thread of
// its own, so that its serving does not count as the client's work.
class ZoteroStandInThread
{
public:
    explicit ZoteroStandInThread(bool publishedSchema = false)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        call([this, publishedSchema] {
            library = new ZoteroWebLibrary;
            if (publishedSchema)
                library->servePublishedSchema();
        });
    }
    ~ZoteroStandInThread()
    {
        call([this] { delete library; });
        m_thread.quit();
        m_thread.wait();
    }
    ZoteroStandInThread(const ZoteroStandInThread &) = delete;
    ZoteroStandInThread &operator=(const ZoteroStandInThread &) = delete;

    template<typename Function>
    void call(Function function)
    {
        QMetaObject::invokeMethod(&m_context, function, Qt::BlockingQueuedConnection);
    }

    ZoteroWebLibrary *library = nullptr;

private:
    QThread m_thread;
    QObject m_context;
};
