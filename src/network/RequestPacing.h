#pragma once

#include <QByteArray>
#include <QString>

// When a service next accepts a call made with a given key (an API key):
// the waits its answers asked for (Backoff, Retry-After), shared by every
// request and download of the process, since the service paces per key.
// Keys are held as hashes only.
class RequestPacing
{
public:
    // Milliseconds to wait before a call with this key may go out.
    static qint64 waitFor(const QString &key);
    // No call with this key goes out for the next milliseconds.
    static void holdOff(const QString &key, qint64 milliseconds);
    // Whole seconds of a Backoff or Retry-After value; -1 when it is no
    // number of seconds.
    static qint64 waitSeconds(const QByteArray &value);
};
