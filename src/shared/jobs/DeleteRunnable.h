#pragma once

#include <QRunnable>

// Deletes one object when run; queued to free an object on a later pass of
// the event loop, once no caller further up the stack still uses it.
template<typename T>
class DeleteRunnable : public QRunnable
{
public:
    explicit DeleteRunnable(T *object)
        : m_object(object)
    {
        setAutoDelete(true);
    }

    void run() override
    {
        delete m_object;
        m_object = nullptr;
    }

private:
    T *m_object;
};
