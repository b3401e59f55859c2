#include "services/farewell/FarewellNotifierInternal.h"

#include <QThread>

#include "shared/jobs/HandOverOrder.h"

namespace {

// Runs `emitThere` on the notifier's thread: at once when called there,
// otherwise by a call queued to the notifier. The queued call is one
// hand-over to one receiver, which the thread sanitizer sees; the notifier's
// own receivers then get a signal emitted on their thread.
template<typename Emit>
void emitOnNotifierThread(FarewellNotifier *notifier, Emit emitThere)
{
    if (QThread::currentThread() == notifier->thread()) {
        emitThere();
        return;
    }
    HandOverOrder::post(notifier, [&] {
        QMetaObject::invokeMethod(notifier, std::move(emitThere), Qt::QueuedConnection);
    });
}

// Emits `signal` of `to`, with the same values, whenever `from` emits it.
template<typename... Values>
void forwardFarewellSignal(FarewellNotifier *from, FarewellNotifier *to,
                           void (FarewellNotifier::*signal)(Values...))
{
    QObject::connect(
            from, signal, to,
            [to, signal](Values... values) {
                // The values are copied: the call may run after the emitter went on.
                emitOnNotifierThread(to, [to, signal, values...] { (to->*signal)(values...); });
            },
            Qt::DirectConnection);
}

} // namespace

FarewellNotifierInternal::~FarewellNotifierInternal() = default;

void FarewellNotifierInternal::forwardTo(FarewellNotifier *listened)
{
    forwardFarewellSignal(this, listened, &FarewellNotifier::progressRange);
    forwardFarewellSignal(this, listened, &FarewellNotifier::progressValue);
    forwardFarewellSignal(this, listened, &FarewellNotifier::error);
    forwardFarewellSignal(this, listened, &FarewellNotifier::success);
    forwardFarewellSignal(this, listened, &FarewellNotifier::done);
}

#include "moc_FarewellNotifierInternal.cpp"
