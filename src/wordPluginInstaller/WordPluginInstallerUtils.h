#pragma once

#include <QObject>

#include "wordPluginInstaller/WordPluginInstaller.h"

class QWidget;

// Picks the Word plug-in installer that fits the installed Word. No Word
// runs on Linux, so there is never one here and the Word entries of the
// Tools menu stay hidden.
class WordPluginInstallerUtils : public QObject
{
    Q_OBJECT

public:
    // Owned by the caller; null when no supported Word is installed.
    static WordPluginInstaller *createPluginInstaller(QWidget *parentWidget);
};
