#pragma once

#include <QThread>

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

protected:
    void run() override;

private slots:
    void stopForQuit();

private:
    std::shared_ptr<Fareweller> m_worker;
};
