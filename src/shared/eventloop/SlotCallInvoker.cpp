/*
 * Runs the stored calls in the order they were added; one that fails doesn't stop the rest.
 */
#include "shared/eventloop/SlotCallInvoker.h"

SlotCallInvoker::SlotCallInvoker(QObject *parent)
    : QObject(parent)
{ }

void SlotCallInvoker::addCall(const SlotCall &call)
{
    m_calls.append(call);
}

void SlotCallInvoker::invoke()
{
    for (const SlotCall &call : qAsConst(m_calls))
        call.invoke();
}

#include "moc_SlotCallInvoker.cpp"
