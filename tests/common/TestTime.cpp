#include "TestTime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtGlobal>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace {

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

// Processes wanting a core, per usable core; 0 when unknown. The larger of
// the last minute's average and the count running right now: the average
// trails a load that has just begun (busy processes started beside the
// tests) by a minute or more.
double loadPerCore()
{
    const int cores = usableCores();
    if (cores < 1)
        return 0;
    double load[1] = {0};
    double wanting = getloadavg(load, 1) == 1 ? load[0] : 0;
    // The fourth field of /proc/loadavg is "running/total"; this process
    // is one of the running.
    QFile file(QStringLiteral("/proc/loadavg"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = file.readAll().split(' ');
        if (fields.size() >= 4)
            wanting = std::max(wanting, fields.at(3).split('/').first().toDouble() - 1);
    }
    return wanting / cores;
}

double measuredFactor()
{
    bool valid = false;
    const double set = qEnvironmentVariable("CORVANTA_TEST_TIME_FACTOR").toDouble(&valid);
    if (valid && set > 0)
        return std::max(1.0, set);
    double result = TestTime::sanitizerFactor();
    // Capped: a machine so busy needs more than a longer wait.
    result *= std::min(8.0, std::max(1.0, loadPerCore()));
    return result;
}

} // namespace

double TestTime::sanitizerFactor()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 3.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return 3.0;
#else
    return 1.0;
#endif
#else
    return 1.0;
#endif
}

double TestTime::factor()
{
    // Read again every few seconds but never lowered: a limit only says when
    // to give up, and a machine that became busy during a long run of
    // classes should stretch the later ones too.
    static std::mutex mutex;
    static double value = 0;
    static QElapsedTimer sampled;
    const std::lock_guard<std::mutex> lock(mutex);
    if (value == 0 || sampled.hasExpired(5000)) {
        value = std::max(value, measuredFactor());
        sampled.start();
    }
    return value;
}

int TestTime::scaled(int milliseconds)
{
    return int(std::min(std::ceil(milliseconds * factor()), double(INT_MAX / 2)));
}
