#pragma once

#include <QString>

// Shows a status text for as long as it lives (pushes it on the status stack
// and pops it again). Long operations may StatusHandler::replace() the text.
class StatusMessage
{
public:
    explicit StatusMessage(const QString &message);
    ~StatusMessage();

    StatusMessage(const StatusMessage &) = delete;
    StatusMessage &operator=(const StatusMessage &) = delete;
};
