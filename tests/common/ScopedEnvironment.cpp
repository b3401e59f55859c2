/*
 * set() saves a variable's value before changing it, and the destructor restores from those saved
 * values.
 */
#include "ScopedEnvironment.h"

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

void ScopedEnvironment::set(const char *name, const QByteArray &value)
{
    // Only the first change saves, so setting a variable twice still restores the value from
    // before both.
    if (!m_saved.contains(name))
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}
