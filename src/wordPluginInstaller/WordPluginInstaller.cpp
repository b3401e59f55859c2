/*
 * Gives Word installers their common base: the parent widget they keep, MSOffice as the one
 * supported suite, and defaults for what an installer need not override.
 */
#include "wordPluginInstaller/WordPluginInstaller.h"

WordPluginInstaller::WordPluginInstaller(QWidget *parentWidget, QObject *parent)
    : WordProcessorPluginInstaller(parent)
    , m_parentWidget(parentWidget)
{ }

WordPluginInstaller::~WordPluginInstaller() = default;

const QList<WordProcessorPluginInstaller::WordProcessorsSuites>
        WordPluginInstaller::SUPPORTED_SUITES {WordProcessorPluginInstaller::MSOffice};

QList<WordProcessorPluginInstaller::WordProcessorsSuites>
WordPluginInstaller::allSupportedSuites() const
{
    return SUPPORTED_SUITES;
}

// Does nothing unless an installer overrides it.
void WordPluginInstaller::migrateWord() { }

bool WordPluginInstaller::isWordVersionSupportedByCitationAddIn()
{
    return false;
}

#include "moc_WordPluginInstaller.cpp"
