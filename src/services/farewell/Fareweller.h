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

        void emitProgress(int minimum, int maximum, int value);

        FarewellNotifierInternal *notifier;
        QPointer<FarewellThread> thread;
    };

    Fareweller();
    ~Fareweller();

    Fareweller(const Fareweller &) = delete;
    Fareweller &operator=(const Fareweller &) = delete;

    // Made on the thread that made the worker; connect queued to it.
    FarewellNotifier *notifier() const;
    FarewellNotifierInternal *internalNotifier() const;
    // Runs the export on a thread of its own; throws std::bad_weak_ptr when
    // the worker is not owned by a shared pointer.
    void start();

private:
    std::unique_ptr<Data> m_data;
};
