#pragma once

#include "network/NetworkReply.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>

// Waits for one signal of each of a set of replies, or for a time-out; the
// replies that did not answer in time stay in remaining().
class SignalWaiter : public QObject
{
    Q_OBJECT

public:
    explicit SignalWaiter(QObject *parent = nullptr);

    void setTimeout(int ms) { m_timeout = ms; }
    // signal: a SIGNAL() signature, such as SIGNAL(finished()).
    void awaitAll(const QList<NetworkReply::Pointer> &replies, const char *signal);
    QList<NetworkReply::Pointer> remaining() const { return m_pending; }

signals:
    void finished();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void triggered();

private:
    QList<NetworkReply::Pointer> m_pending;
    int m_timeout = -1;
    QBasicTimer m_timer;
};
