/*
 * Gives the four optional requests empty bodies, so a controller that implements just the pure
 * virtual methods still compiles and ignores these.
 */
#include "ui/mainWindow/BaseMainWindowController.h"

BaseMainWindowController::BaseMainWindowController(QObject *parent)
    : QObject(parent)
{ }

BaseMainWindowController::~BaseMainWindowController() = default;

void BaseMainWindowController::selectTagsAndNotesTab() { }

void BaseMainWindowController::selectFolderById(const QString &) { }

void BaseMainWindowController::useStyleId(const QString &) { }

void BaseMainWindowController::raiseWindow() { }

#include "moc_BaseMainWindowController.cpp"
