/*
 * Anchors the abstract monitor's constructor and moc code; subclasses do the reporting.
 */
#include "httpServer/Monitor.h"

Monitor::Monitor(QObject *parent)
    : QObject(parent)
{ }

#include "moc_Monitor.cpp"
