#pragma once

#include <QCoreApplication>

// The one object of a class for the whole process: made on first use without
// parent, deleted when the application object goes (after the objects made
// later, so it can still use them while it is torn down).
template<typename T>
class Singleton
{
public:
    static T *instance()
    {
        static T *const made = [] {
            slot() = new T;
            qAddPostRoutine(&Singleton::destroy);
            return slot();
        }();
        Q_UNUSED(made)
        return slot();
    }

private:
    static T *&slot()
    {
        static T *object = nullptr;
        return object;
    }

    static void destroy()
    {
        delete slot();
        slot() = nullptr;
    }
};
