#include "TestTime.h"

#include <QThread>
#include <QtGlobal>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

namespace {

bool builtWithSanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The cores this process may run on: fewer than the machine has when it is
// confined to some (taskset, a container's CPU set).
int usableCores()
{
    int cores = QThread::idealThreadCount();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        cores = cores > 0 ? std::min(cores, CPU_COUNT(&set)) : CPU_COUNT(&set);
    return cores;
}

// Runnable processes per usable core over the last minute; 0 when unknown.
double loadPerCore()
{
    double load[1] = {0};
    const int cores = usableCores();
    if (cores < 1 || getloadavg(load, 1) != 1)
        return 0;
    return load[0] / cores;
}

double measuredFactor()
{
    bool valid = false;
    const double set = qEnvironmentVariable("CORVANTA_TEST_TIME_FACTOR").toDouble(&valid);
    if (valid && set > 0)
        return std::max(1.0, set);
    double result = builtWithSanitizer() ? 3.0 : 1.0;
    // Capped: a machine so busy needs more than a longer wait.
    result *= std::min(8.0, std::max(1.0, loadPerCore()));
    return result;
}

} // namespace

double TestTime::factor()
{
    // Read once, so the limits of one run stay alike while the load changes.
    static const double value = measuredFactor();
    return value;
}

int TestTime::scaled(int milliseconds)
{
    return int(std::min(std::ceil(milliseconds * factor()), double(INT_MAX / 2)));
}
