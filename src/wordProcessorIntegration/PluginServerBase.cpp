/*
 * Defines the constructor and destructor and includes the generated meta-object code.
 */
#include "PluginServerBase.h"

PluginServerBase::PluginServerBase(QObject *parent)
    : QObject(parent)
{ }

PluginServerBase::~PluginServerBase() = default;

#include "moc_PluginServerBase.cpp"
