#include "wordPluginInstaller/WordPluginInstaller.h"

WordPluginInstaller::WordPluginInstaller(QWidget *parentWidget, QObject *parent)
    : QObject(parent)
    , m_parentWidget(parentWidget)
{ }

WordPluginInstaller::~WordPluginInstaller() = default;

void WordPluginInstaller::migrateWord() { }

#include "moc_WordPluginInstaller.cpp"
