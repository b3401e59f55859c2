/*
 * Compares the current thread with the application object's; false while there is no such object.
 */
#include "shared/utils/ThreadUtils.h"

#include <QCoreApplication>
#include <QThread>

bool isMainAppThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
