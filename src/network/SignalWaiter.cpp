/*
 * Collects the chosen signal from a set of replies and emits finished() when the last one has
 * answered or the timer fires. Each answer removes its sender from m_pending, so what is left at a
 * time-out is the list of late replies.
 */
#include "network/SignalWaiter.h"

#include <QTimerEvent>

SignalWaiter::SignalWaiter(QObject *parent)
    : QObject(parent)
{ }

void SignalWaiter::awaitAll(const QList<NetworkReply::Pointer> &replies, const char *signal)
{
    m_pending = replies;
    for (const NetworkReply::Pointer &reply : replies)
        connect(reply.data(), signal, this, SLOT(triggered()));
    // The default of -1 starts no timer, so set the time-out before this call.
    if (m_timeout > 0)
        m_timer.start(m_timeout, this);
}

void SignalWaiter::triggered()
{
    auto *reply = qobject_cast<NetworkReply *>(sender());
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [reply](const NetworkReply::Pointer &pending) {
                                       return pending.data() == reply;
                                   }),
                    m_pending.end());
    if (m_pending.isEmpty()) {
        m_timer.stop();
        emit finished();
    }
}

void SignalWaiter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Late replies must not reach triggered() and emit finished() again; they stay in m_pending
    // for remaining().
    for (const NetworkReply::Pointer &reply : qAsConst(m_pending))
        disconnect(reply.data(), nullptr, this, nullptr);
    // A QBasicTimer repeats until it is stopped.
    m_timer.stop();
    emit finished();
}

#include "moc_SignalWaiter.cpp"
