/*
 * Returns null for every call on Linux, leaving the parent widget unused.
 */
#include "wordPluginInstaller/WordPluginInstallerUtils.h"

WordPluginInstaller *WordPluginInstallerUtils::createPluginInstaller(QWidget *parentWidget)
{
    Q_UNUSED(parentWidget)
    return nullptr;
}

#include "moc_WordPluginInstallerUtils.cpp"
