#pragma once

#include "network/NetworkReply.h"

// Shortens the limits every request starts with for the life of the
// object, so a test of a stall ends in a moment.
class ShortDownloadLimits
{
public:
    ShortDownloadLimits(qint64 sizeBytes, int stallMs, qint64 stallMinBytes)
        : m_saved(NetworkReply::requestLimits())
    {
        NetworkReply::RequestLimits limits;
        limits.fileBytes = sizeBytes;
        limits.stallMs = stallMs;
        limits.firstByteMs = stallMs;
        limits.stallMinBytes = stallMinBytes;
        NetworkReply::setRequestLimits(limits);
    }
    explicit ShortDownloadLimits(const NetworkReply::RequestLimits &limits)
        : m_saved(NetworkReply::requestLimits())
    {
        NetworkReply::setRequestLimits(limits);
    }
    ~ShortDownloadLimits() { NetworkReply::setRequestLimits(m_saved); }

    ShortDownloadLimits(const ShortDownloadLimits &) = delete;
    ShortDownloadLimits &operator=(const ShortDownloadLimits &) = delete;

private:
    NetworkReply::RequestLimits m_saved;
};
