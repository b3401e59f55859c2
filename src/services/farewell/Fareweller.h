#pragma once

#include <QPointer>

#include <memory>

class FarewellNotifier;
class FarewellNotifierInternal;
class FarewellThread;

// One export of the whole library to a Zotero web library. Owned through a
// shared pointer; once started, its export thread keeps it alive until the
// run has ended.
class Fareweller : public std::enable_shared_from_this<Fareweller>
{
public:
    struct Data
    {
        Data();
        ~Data();

        // The export emits through notifier, on its own thread; what it
        // says is repeated on userNotifier, on the thread that made the
        // worker, where the user interface listens.
        FarewellNotifierInternal *notifier;
        FarewellNotifier *userNotifier;
        QPointer<FarewellThread> thread;
    };

    Fareweller();
    ~Fareweller();

    Fareweller(const Fareweller &) = delete;
    Fareweller &operator=(const Fareweller &) = delete;

    // Lives on the thread that made the worker and emits there, in the
    // order the export said it.
    FarewellNotifier *notifier() const;
    // What the export emits through, on the export thread.
    FarewellNotifierInternal *internalNotifier() const;
    // Runs the export on a thread of its own; throws std::bad_weak_ptr when
    // the worker is not owned by a shared pointer.
    void start();
    // Stops a running export at once; it reports the cancel and says done.
    void cancel();

private:
    std::unique_ptr<Data> m_data;
};
