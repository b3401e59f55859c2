#pragma once

#include <QThread>

#include <atomic>
#include <memory>

class Fareweller;

// The thread of one Zotero export: runs the job scheduler once, says done,
// and releases itself and its worker when it has finished. Quitting the
// program stops the export and waits for the thread.
class FarewellThread : public QThread
{
    Q_OBJECT

public:
    explicit FarewellThread(std::shared_ptr<Fareweller> worker);
    ~FarewellThread() override;

    // Ends the export from any thread: the job's wait for its reply ends
    // (the reply goes with the job's request) and the scheduler reports the
    // cancel instead of the next job.
    void cancel();
    // Whether the export running on the calling thread was cancelled.
    static bool currentWasCancelled();

protected:
    void run() override;

private slots:
    void stopForQuit();

private:
    std::shared_ptr<Fareweller> m_worker;
    std::atomic<bool> m_cancelled {false};
};
