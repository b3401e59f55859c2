#pragma once

#include "network/NetworkReply.h"

// Shortens the limits every download starts with for the life of the
// object, so a test of a stall ends in a moment.
class ShortDownloadLimits
{
public:
    ShortDownloadLimits(qint64 sizeBytes, int stallMs, qint64 stallMinBytes)
        : m_saved(NetworkReply::downloadLimits())
    {
        NetworkReply::DownloadLimits limits;
        limits.sizeBytes = sizeBytes;
        limits.stallMs = stallMs;
        limits.stallMinBytes = stallMinBytes;
        NetworkReply::setDownloadLimits(limits);
    }
    ~ShortDownloadLimits() { NetworkReply::setDownloadLimits(m_saved); }

    ShortDownloadLimits(const ShortDownloadLimits &) = delete;
    ShortDownloadLimits &operator=(const ShortDownloadLimits &) = delete;

private:
    NetworkReply::DownloadLimits m_saved;
};
