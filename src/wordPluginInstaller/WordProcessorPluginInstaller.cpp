#include "wordPluginInstaller/WordProcessorPluginInstaller.h"

WordProcessorPluginInstaller::WordProcessorPluginInstaller(QObject *parent)
    : QObject(parent)
{
    // Installers may work on a thread of their own: the signal then queues.
    qRegisterMetaType<WordProcessorPluginInstaller::WordProcessorsSuites>(
            "WordProcessorPluginInstaller::WordProcessorsSuites");
}

WordProcessorPluginInstaller::~WordProcessorPluginInstaller() = default;

QList<WordProcessorPluginInstaller::WordProcessorsSuites>
WordProcessorPluginInstaller::allSupportedSuites() const
{
    return {Unknown};
}

#include "moc_WordProcessorPluginInstaller.cpp"
