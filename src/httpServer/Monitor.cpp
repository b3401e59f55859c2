#include "httpServer/Monitor.h"

Monitor::Monitor(QObject *parent)
    : QObject(parent)
{ }
