#include "DebugDialogShortcut.h"

#include <QKeySequence>

#include "ui/dialogs/DebugDialog.h"

DebugDialogShortcut::DebugDialogShortcut(QWidget *parent)
    : QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), parent)
{
    connect(this, &QShortcut::activated, this, &DebugDialogShortcut::showDebugDialog);
}

DebugDialogShortcut::~DebugDialogShortcut()
{
    // The console has no parent so that it is a window of its own.
    delete m_debugDialog;
}

void DebugDialogShortcut::showDebugDialog()
{
    if (!m_debugDialog) {
        m_debugDialog = new DebugDialog(nullptr, Qt::Dialog);
        m_debugDialog->installMessageHandler();
    }
    m_debugDialog->show();
    m_debugDialog->raise();
    m_debugDialog->activateWindow();
}

#include "moc_DebugDialogShortcut.cpp"
