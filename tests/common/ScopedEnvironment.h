#pragma once

#include <QByteArray>
#include <QHash>

// Sets environment variables for one test (for the child processes it
// starts) and puts the old values back when it ends. An empty value unsets.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();

    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const char *name, const QByteArray &value);

private:
    QHash<QByteArray, QByteArray> m_saved; // unset variables are saved as null
};
