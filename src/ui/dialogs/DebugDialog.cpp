#include "DebugDialog.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/dialogs/DebugDialogShortcut.h"

DebugDialog::DebugDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(tr("Corvanta Dorazer Debug Console"));
    resize(512, 384);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

QShortcut *DebugDialog::createShortcut(QWidget *widget)
{
    return new DebugDialogShortcut(widget);
}

#include "moc_DebugDialog.cpp"
