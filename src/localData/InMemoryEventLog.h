#pragma once

#include "localData/EventLog.h"

// Keeps events until a real log exists (onboarding runs before sign-in),
// then hands them over with transferTo().
class InMemoryEventLog : public EventLog
{
    Q_OBJECT

public:
    explicit InMemoryEventLog(QObject *parent = nullptr);

    void recordEvent(const Event &event) override;
    int count() const override;
    Event fetchEvent(int index) const override;

    // Records every held event into target, oldest first, then empties.
    void transferTo(EventLog *target);

private:
    QVector<Event> m_events;
};
