#pragma once

#include "localData/EventLog.h"

// Stands in wherever no real log is present: records nothing.
class NoOpEventLog : public EventLog
{
public:
    explicit NoOpEventLog(QObject *parent = nullptr);

    void recordEvent(const Event &event) override;
    int count() const override;
    Event fetchEvent(int index) const override;
};
