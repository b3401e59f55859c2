#pragma once

#include <QList>
#include <QObject>

#include "shared/eventloop/SlotCall.h"

// Replays recorded slot calls when a signal connected to invoke() arrives,
// each on its own target. The calls are kept and run again on the next signal.
class SlotCallInvoker : public QObject
{
    Q_OBJECT

public:
    explicit SlotCallInvoker(QObject *parent = nullptr);

    void addCall(const SlotCall &call);

public slots:
    void invoke();

private:
    QList<SlotCall> m_calls;
};
