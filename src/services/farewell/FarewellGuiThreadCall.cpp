#include "services/farewell/FarewellGuiThreadCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <mutex>

#include "shared/jobs/HandOverOrder.h"

namespace {

// The hand-over between the asking thread and the GUI thread.
struct FarewellGuiThreadAnswer
{
    std::mutex mutex;
    std::shared_ptr<void> made;
    QEventLoop *waiting = nullptr;
};

} // namespace

std::shared_ptr<void> FarewellGuiThreadCall::run(std::function<std::shared_ptr<void>()> make)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    if (QThread::currentThread() == application->thread())
        return make();

    auto answer = std::make_shared<FarewellGuiThreadAnswer>();
    QEventLoop loop;
    {
        std::lock_guard<std::mutex> locker(answer->mutex);
        answer->waiting = &loop;
    }
    HandOverOrder::post(application, [&] {
        QMetaObject::invokeMethod(
                application,
                [answer, make = std::move(make)] {
                    std::shared_ptr<void> made = make();
                    std::lock_guard<std::mutex> locker(answer->mutex);
                    answer->made = std::move(made);
                    if (QEventLoop *waiting = answer->waiting) {
                        HandOverOrder::post(waiting, [waiting] {
                            QMetaObject::invokeMethod(waiting, "quit", Qt::QueuedConnection);
                        });
                    }
                },
                Qt::QueuedConnection);
    });
    // Ends with the GUI thread's answer, or at once when this thread is
    // told to quit (which ends every loop of the thread).
    loop.exec();
    std::lock_guard<std::mutex> locker(answer->mutex);
    answer->waiting = nullptr;
    return std::move(answer->made);
}
