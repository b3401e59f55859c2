#include "wordPluginInstaller/IOpenOfficePluginInstallerThread.h"

IOpenOfficePluginInstallerThread::IOpenOfficePluginInstallerThread(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<OpenOfficeVersion::Suite>("OpenOfficeVersion::Suite");
}

IOpenOfficePluginInstallerThread::~IOpenOfficePluginInstallerThread() = default;

#include "moc_IOpenOfficePluginInstallerThread.cpp"
