/*
 * Queues observer calls to the context's thread and decides there, at delivery, whether they still
 * apply.
 */
#include "data/QueuedObserverHandOver.h"

#include <QThread>

#include "shared/jobs/HandOverOrder.h"

// m_ownContext is declared before m_context and so initialised first; swapping the two
// declarations would make m_context read it too early.
QueuedObserverHandOver::QueuedObserverHandOver(DocumentObserver *observer, QObject *context)
    : m_observer(observer)
    , m_ownContext(context ? nullptr : new QObject)
    , m_context(context ? context : m_ownContext.data())
{ }

QueuedObserverHandOver::~QueuedObserverHandOver() = default;

bool QueuedObserverHandOver::handsOver() const
{
    return QThread::currentThread() != m_context->thread();
}

void QueuedObserverHandOver::post(const Document::Pointer &document, std::function<void()> call,
                                  bool whileObserved)
{
    // A local copy keeps this out of the queued lambda, which may run after the hand-over is gone.
    DocumentObserver *observer = m_observer;
    HandOverOrder::post(m_context, [&] {
        QMetaObject::invokeMethod(
                m_context,
                [observer, document, call, whileObserved] {
                    if (!whileObserved || observer->observes(document.data()))
                        call();
                },
                Qt::QueuedConnection);
    });
}
