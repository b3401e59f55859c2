#pragma once

#include <functional>
#include <memory>

// Makes something on the GUI thread for the export thread, which must not
// read the open library, its settings or its folders while the user works
// with them: at once when called there, otherwise by a queued call while
// the calling thread goes on with its own events. The GUI thread may be
// waiting for the export thread to end (a quit during an export): a quit
// of the calling thread ends the wait instead of blocking on the GUI
// thread. The work may still run after its caller stopped waiting, so it
// must hold all it reads and makes.
class FarewellGuiThreadCall
{
public:
    // What make made; null without an application, or when the calling
    // thread was told to quit before the answer came.
    template<class T>
    static std::shared_ptr<T> make(std::function<std::shared_ptr<T>()> make)
    {
        return std::static_pointer_cast<T>(
                run([make = std::move(make)]() -> std::shared_ptr<void> { return make(); }));
    }

private:
    static std::shared_ptr<void> run(std::function<std::shared_ptr<void>()> make);
};
